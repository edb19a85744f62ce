#pragma once

#include "net/namequery.h"
#include "net/netsettings.h"
#include "net/transferlog.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QUdpSocket;
class TResolveNodes;
class TTervix;
class TTervixCollection;

// What a name resolution needs from the window it runs in, besides its log.
class TResolveHost : public TTransferLog
{
public:
    // Handles what is pending: the log is painted and a press of "Отмена" arrives.
    virtual void ProcessMessages() = 0;
    virtual bool CancelRequested() const = 0;
    // Around the rebuild of a controller's server list: before it, nothing shown may refer to the old
    // servers any more; after it, the window shows the new ones.
    virtual void ServersRebuilding(TTervix& controller) = 0;
    virtual void ServersRebuilt(TTervix& controller) = 0;
};

// Turns the "supplier\name" references of a controller into addresses by asking the data suppliers, and
// rebuilds the controller's server list from the answers: one server per supplier, whose subscriptions
// carry the supplier's merged address ranges into consecutive local addresses from 1. Every step is logged.
class TNameResolver
{
public:
    TNameResolver(TResolveHost& host, QUdpSocket& socket, const TNetSettings& settings);

    // The AIST address map: filled entries get local addresses, and the controller is switched to the old
    // parameter format when any was filled. Returns the number of names left unresolved.
    int ResolveAistNames(TTervix& controller);

    // The signal list: rebuilds the IEC address map from its lines and writes the supplier's own address
    // of each name into its entry. Returns the number of names left unresolved; a line it cannot read
    // raises ESignalListLine.
    int ResolveBoreikaKompasNames(TTervix& controller);
    // Signal-list entries with a supplier reference that the last ResolveBoreikaKompasNames left unfilled.
    int UnfilledSignalCount() const { return m_unfilledSignals; }

    // One query pass over the items of the store that have no answer yet. Returns the number of names that
    // got none (a name whose receive failed is not counted); returns early on a cancel.
    int ResolveAddresses(TResolveNodes& nodes);

    // Checks a reply against its request and fills answer when it is accepted; a supplier's error code is
    // logged. Replies with an empty range or one past the last address are refused like any other bad reply.
    bool IsValidResolveReply(QByteArrayView request, QByteArrayView reply, TResolveAnswer* answer = nullptr);

private:
    struct Collection;

    // The shared front part: marks the entry, finds its supplier and adds its name to the store.
    quint8 collect(Collection& names, const TTervixCollection* controllers, const QString& source);
    void raiseIfMissing(const Collection& names) const;
    // Query passes and the rebuild of the servers; false when the user cancelled.
    bool queryAndBuild(TTervix& controller, Collection& names, int& unresolved, bool signalList);
    void buildServers(TTervix& controller, TResolveNodes& nodes, bool signalList);
    bool cancelled();

    TResolveHost& m_host;
    QUdpSocket& m_socket;
    const TNetSettings& m_settings;
    int m_unfilledSignals = 0;
};
