#pragma once

#include "model/persistent.h"

class TTM512Device : public TCollectionItem
{
public:
    explicit TTM512Device(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TTM512Devices : public TCollectionOf<TTM512Device>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
