#pragma once

#include "model/tervixmodel.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <unordered_set>
#include <vector>

class TTervix;
class TTervixCollection;

// What the online watch remembers between its ticks, and the rules that turn answers into each
// controller's Online and Model. Knows no sockets: the watch (TOnlineWatch) sends and receives.
class TOnlineState
{
public:
    // The tick's evaluation of the last cycle, when one was polled: each controller is online when it
    // answered since. Empties the list. Returns whether any controller's Online changed.
    bool Evaluate(TTervixCollection& controllers);
    // The controllers a tick polls: those whose address is not blank.
    static std::vector<TTervix*> PollTargets(const TTervixCollection& controllers);
    // After the polls: the next tick evaluates when the document had a controller.
    void PollsSent(const TTervixCollection& controllers);

    struct Answer
    {
        std::vector<TTervix*> Answered;     // every controller of the sender's address
        std::vector<TTervix*> ModelChanged; // those whose model the answer changed
    };
    // A datagram from sender (dotted address text). An empty one is no answer; one too short to name a
    // model counts as an answer and leaves the model alone. The sender's controllers are found through an
    // index by address, built on first use after the controllers changed.
    Answer Take(TTervixCollection& controllers, const QString& sender, const QByteArray& datagram);

    // Controllers were added, deleted or edited: the index by address is built again when next needed.
    // Evaluate, Forget and Clear say so themselves.
    void ControllersChanged() { m_indexValid = false; }
    // A controller that is being deleted.
    void Forget(TTervix* controller);
    // A new or opened document: nothing answered, nothing polled.
    void Clear();

    const std::vector<TTervix*>& OnlineList() const { return m_onlineList; }
    bool PollSent() const { return m_pollSent; }

private:
    // The key of an address in the index: addresses compare as text ignoring case.
    static QString addressKey(const QString& address);
    void buildIndex(const TTervixCollection& controllers);
    // The controllers whose address is sender, in document order.
    const std::vector<TTervix*>* lookUp(const TTervixCollection& controllers, const QString& sender);

    // Every controller by its address; a controller whose address changed since it was built is found
    // under the old one and passed over.
    QHash<QString, std::vector<TTervix*>> m_index; // not owned
    const TTervixCollection* m_indexed = nullptr;
    int m_indexedCount = 0;
    bool m_indexValid = false;

    std::vector<TTervix*> m_onlineList; // not owned; each controller at most once, in order of answers
    std::unordered_set<const TTervix*> m_online;
    bool m_pollSent = false;
};
