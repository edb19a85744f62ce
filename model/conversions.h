#pragma once

#include "model/persistent.h"

class TChannelConvEntry : public TCollectionItem
{
public:
    explicit TChannelConvEntry(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TChannelConvTable : public TCollectionOf<TChannelConvEntry>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TConversionEntry : public TCollectionItem
{
public:
    explicit TConversionEntry(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TConversionList : public TCollectionOf<TConversionEntry>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
