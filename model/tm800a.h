#pragma once

#include "model/persistent.h"

class TTM800ADevice : public TCollectionItem
{
public:
    explicit TTM800ADevice(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TTM800ADevices : public TCollectionOf<TTM800ADevice>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
