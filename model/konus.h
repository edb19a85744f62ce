#pragma once

#include "model/persistent.h"

class TKonus : public TCollectionItem
{
public:
    explicit TKonus(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TKonusDevices : public TCollectionOf<TKonus>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TKonusPuPu : public TPersistent
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
