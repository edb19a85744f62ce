#pragma once

#include "model/persistent.h"

class TIECAddressEntry : public TCollectionItem
{
public:
    explicit TIECAddressEntry(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TIECAddressMap : public TCollectionOf<TIECAddressEntry>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
