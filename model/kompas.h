#pragma once

#include "model/persistent.h"

class TKompasProps : public TPersistent
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
