#pragma once

#include "model/persistent.h"

#include <QString>

// A persistent object that can be the root of a stored document. Its name, when it has one, is written in
// the header line of the text form ("object Name: TClass") rather than as a property.
class TComponent : public TPersistent
{
public:
    const QString& Name() const { return m_name; }
    void SetName(const QString& v) { m_name = v; }

private:
    QString m_name;
};
