#pragma once

#include "model/persistent.h"

class TModbusTCPDevice : public TCollectionItem
{
public:
    explicit TModbusTCPDevice(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TModbusTCPDevices : public TCollectionOf<TModbusTCPDevice>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
