#pragma once

#include "model/persistent.h"

// One range of signal addresses sent to a subscriber: Count addresses from StartingAddress.
class TSubscription : public TCollectionItem
{
public:
    explicit TSubscription(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    qint32 StartingAddress() const { return m_startingAddress; }
    void SetStartingAddress(qint32 v) { m_startingAddress = v; }
    qint32 Count() const { return m_count; }
    void SetCount(qint32 v) { m_count = v; }

private:
    qint32 m_startingAddress = 1;
    qint32 m_count = 1;
};

class TSubscriptions : public TCollectionOf<TSubscription>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Appends one address at the first free address from 1 on.
    TSubscription* Add();
};

// A network peer to which the controller sends ranges of its signal addresses.
class TSubscriber : public TCollectionItem
{
public:
    explicit TSubscriber(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    const QString& Name() const { return m_name; }
    void SetName(const QString& v) { m_name = v; }
    const QString& IP() const { return m_ip; }
    void SetIP(const QString& v) { m_ip = v; }
    qint32 Port() const { return m_port; }
    void SetPort(qint32 v) { m_port = v; }
    // Largest number of values sent in one message.
    quint8 MaxCount() const { return m_maxCount; }
    void SetMaxCount(quint8 v) { m_maxCount = v; }
    // Largest gap between addresses that still go out together.
    quint8 MaxMerge() const { return m_maxMerge; }
    void SetMaxMerge(quint8 v) { m_maxMerge = v; }
    TSubscriptions& Subscriptions() { return m_subscriptions; }
    const TSubscriptions& Subscriptions() const { return m_subscriptions; }
    void SetSubscriptions(const TSubscriptions& v) { m_subscriptions.Assign(v); }
    // A disabled subscriber stays in the document but is not sent to the controller.
    bool Disabled() const { return m_disabled; }
    void SetDisabled(bool v) { m_disabled = v; }
    bool SubscribeAll() const { return m_subscribeAll; }
    void SetSubscribeAll(bool v) { m_subscribeAll = v; }

private:
    QString m_name;
    QString m_ip;
    qint32 m_port = 0;
    quint8 m_maxCount = 200;
    quint8 m_maxMerge = 1;
    TSubscriptions m_subscriptions;
    bool m_disabled = false;
    bool m_subscribeAll = true;
};

class TSubscribers : public TCollectionOf<TSubscriber>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // A subscriber made here gets the address "0.0.0.0"; one read from a document keeps what the file says.
    TSubscriber* Add();
    // The subscribers that are sent to the controller.
    int EnabledCount() const;
};
