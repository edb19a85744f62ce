#pragma once

#include "model/persistent.h"

class TIcpDevice : public TCollectionItem
{
public:
    explicit TIcpDevice(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TIcpDevices : public TCollectionOf<TIcpDevice>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
