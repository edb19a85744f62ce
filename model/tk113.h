#pragma once

#include "model/persistent.h"

class TTK113 : public TPersistent
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
