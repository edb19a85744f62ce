#pragma once

#include "model/persistent.h"

class TServer : public TCollectionItem
{
public:
    explicit TServer(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TServers : public TCollectionOf<TServer>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
