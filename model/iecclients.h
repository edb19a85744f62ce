#pragma once

#include "model/persistent.h"

class TIecClient : public TCollectionItem
{
public:
    explicit TIecClient(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TIecClients : public TCollectionOf<TIecClient>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
