/*
 * Turns poll answers into each controller's Online and Model by keeping per-controller answer
 * cycles and an index by address. BeginTick hands the cycle just finished to Evaluate and opens a
 * new one for Take. Take finds the sender's controllers through lookUp, which rebuilds the index
 * when it is invalid, belongs to another collection or the count changed.
 */
#include "app/onlinestate.h"

#include "model/sysutils.h"
#include "model/tervix.h"
#include "net/deviceserver.h"

#include <algorithm>

void TOnlineState::BeginTick()
{
    // Evaluation runs only when the previous tick sent polls; m_pollSent stays set until Clear.
    m_evaluating = m_pollSent;
    m_evaluatedCycle = m_cycle;
    // Example: with m_cycle 5, the answers taken so far carry cycle 5, which is now evaluated, and
    // later ones carry 6.
    ++m_cycle;
    m_onlineList.clear();
}

bool TOnlineState::Evaluate(TTervix& controller)
{
    const auto known = m_known.constFind(&controller);
    // Added or edited since the index was built: the answers to this tick are matched against the
    // controllers as they are now.
    if (known == m_known.constEnd() || known->Address != controller.SourceIP())
        m_indexValid = false;
    if (!m_evaluating)
        return false;
    // If an answer for cycle 6 came before this controller's turn, cycle 5 was moved to
    // AnsweredBefore and still counts.
    const bool online = known != m_known.constEnd() && known->AnsweredIn(m_evaluatedCycle);
    if (online == controller.Online())
        return false;
    controller.SetOnline(online);
    return true;
}

bool TOnlineState::Polled(const TTervix& controller)
{
    // Blank as the trimmed text is blank, without building it.
    const QString& address = controller.SourceIP();
    // The address counts as polled when any character has a code of 33 or more, past space.
    return std::any_of(address.begin(), address.end(), [](QChar c) { return c.unicode() >= 33; });
}

void TOnlineState::PollsSent(const TTervixCollection& controllers)
{
    m_pollSent = controllers.Count() > 0;
}

QString TOnlineState::addressKey(const QString& address)
{
    // Digits and dots have no other letter case: a dotted address is its own key.
    const bool dotted = std::all_of(address.begin(), address.end(),
                                    [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
    return dotted ? address : address.toCaseFolded();
}

void TOnlineState::buildIndex(const TTervixCollection& controllers)
{
    QHash<const TTervix*, Known> known;
    known.reserve(controllers.Count());
    m_index.clear();
    m_index.reserve(controllers.Count());
    for (int i = 0; i < controllers.Count(); ++i) {
        TTervix* controller = controllers.Items(i);
        m_index[addressKey(controller->SourceIP())].push_back(controller);
        // A known controller keeps its answer cycles, a new one starts at zero, and controllers no
        // longer in the collection drop out with the old hash.
        Known kept = m_known.value(controller);
        kept.Address = controller->SourceIP();
        known.insert(controller, kept);
    }
    m_known = std::move(known);
    m_indexed = &controllers;
    m_indexedCount = controllers.Count();
    m_indexValid = true;
    ++m_indexBuilds;
}

const std::vector<TTervix*>* TOnlineState::lookUp(const TTervixCollection& controllers, const QString& sender)
{
    if (!m_indexValid || m_indexed != &controllers || m_indexedCount != controllers.Count())
        buildIndex(controllers);
    const QString key = addressKey(sender);
    // A stale bucket rebuilds the index once and looks again; stale a second time gives nullptr.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
        // The bucket is current only when every controller in it still has the sender's address
        // under SameText.
        const bool current = std::all_of(it->begin(), it->end(),
                                         [&](const TTervix* c) { return SameText(c->SourceIP(), sender); });
        if (current)
            return &*it;
        // An address was edited since the index was built.
        buildIndex(controllers);
    }
    return nullptr;
}

TOnlineState::Answer TOnlineState::Take(TTervixCollection& controllers, const QString& sender,
                                        const QByteArray& datagram)
{
    Answer answer;
    if (datagram.isEmpty())
        return answer;
    const std::vector<TTervix*>* found = lookUp(controllers, sender);
    if (!found)
        return answer;
    const std::optional<TTervixModel> model = ReplyModel(datagram);
    for (TTervix* controller : *found) {
        answer.Answered.push_back(controller);
        Known& known = m_known[controller];
        // A repeated answer in one cycle changes nothing and adds no second entry to the online
        // list.
        if (known.AnsweredCycle != m_cycle) {
            known.AnsweredBefore = known.AnsweredCycle;
            known.AnsweredCycle = m_cycle;
            m_onlineList.push_back(controller);
        }
        if (model && controller->Model() != *model) {
            controller->SetModel(*model);
            answer.ModelChanged.push_back(controller);
        }
    }
    return answer;
}

void TOnlineState::Forget(TTervix* controller)
{
    m_onlineList.erase(std::remove(m_onlineList.begin(), m_onlineList.end(), controller), m_onlineList.end());
    m_known.remove(controller);
    m_indexValid = false;
}

void TOnlineState::Clear()
{
    m_index.clear();
    m_known.clear();
    m_indexed = nullptr;
    m_indexValid = false;
    m_onlineList.clear();
    // The cycle counters survive Clear; with m_known empty, no controller reads as answered.
    m_pollSent = false;
    m_evaluating = false;
}
