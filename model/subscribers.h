#pragma once

#include "model/persistent.h"

class TSubscriber : public TCollectionItem
{
public:
    explicit TSubscriber(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TSubscribers : public TCollectionOf<TSubscriber>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};
