/*
 * A collection item holding one signed 32-bit value that starts at 0, and a typed collection of
 * such items. Each class answers classInfo with its own static table, so persistence sees the most
 * derived class.
 */
#pragma once

#include "model/persistent.h"

class TIntItem : public TCollectionItem
{
public:
    explicit TIntItem(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    qint32 Value() const { return m_value; }
    void SetValue(qint32 v) { m_value = v; }

private:
    qint32 m_value = 0;
};

class TIntCollection : public TCollectionOf<TIntItem>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
