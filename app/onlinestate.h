#pragma once

#include "model/tervixmodel.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

class TTervix;
class TTervixCollection;

// What the online watch remembers between its ticks, and the rules that turn answers into each
// controller's Online and Model. Knows no sockets: the watch (TOnlineWatch) sends and receives.
class TOnlineState
{
public:
    // A tick begins: the answers taken from now on count for the next tick, and the list empties. The
    // answers of the last cycle are then evaluated controller by controller, when one was polled.
    void BeginTick();
    // The evaluation of one controller: it is online when it answered in the last cycle. Returns whether
    // its Online changed; nothing changes when no cycle was polled.
    bool Evaluate(TTervix& controller);
    // Whether a tick polls the controller: its address is not blank.
    static bool Polled(const TTervix& controller);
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
    // Forget and Clear say so themselves, and so does the evaluation of a controller whose address is
    // not the one indexed.
    void ControllersChanged() { m_indexValid = false; }
    // A controller that is being deleted.
    void Forget(TTervix* controller);
    // A new or opened document: nothing answered, nothing polled.
    void Clear();

    const std::vector<TTervix*>& OnlineList() const { return m_onlineList; }
    bool PollSent() const { return m_pollSent; }
    // How often the index by address was built so far: a measure of the work the answers cost.
    int IndexBuilds() const { return m_indexBuilds; }

private:
    // The key of an address in the index: addresses compare as text ignoring case.
    static QString addressKey(const QString& address);
    void buildIndex(const TTervixCollection& controllers);
    // The controllers whose address is sender, in document order.
    const std::vector<TTervix*>* lookUp(const TTervixCollection& controllers, const QString& sender);

    // What is known of each controller of the index: the address it is indexed under, and the last two
    // cycles it answered in (a cycle is evaluated a slice at a time, while the answers for the next one
    // already come in). Kept from tick to tick, so that a tick allocates nothing per controller.
    struct Known
    {
        QString Address;
        quint64 AnsweredCycle = 0;
        quint64 AnsweredBefore = 0;
        bool AnsweredIn(quint64 cycle) const { return AnsweredCycle == cycle || AnsweredBefore == cycle; }
    };

    // Every controller by its address; a controller whose address changed since it was built is found
    // under the old one and passed over.
    QHash<QString, std::vector<TTervix*>> m_index; // not owned
    QHash<const TTervix*, Known> m_known;
    const TTervixCollection* m_indexed = nullptr;
    int m_indexedCount = 0;
    bool m_indexValid = false;
    int m_indexBuilds = 0;

    // The cycle whose answers are being taken, and the one being evaluated.
    quint64 m_cycle = 1;
    quint64 m_evaluatedCycle = 0;
    bool m_evaluating = false;
    std::vector<TTervix*> m_onlineList; // not owned; each controller at most once, in order of answers
    bool m_pollSent = false;
};
