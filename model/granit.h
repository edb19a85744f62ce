#pragma once

#include "model/persistent.h"

class TGranitClient : public TCollectionItem
{
public:
    explicit TGranitClient(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TGranitClients : public TCollectionOf<TGranitClient>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
