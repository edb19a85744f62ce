#include "app/onlinestate.h"

#include "model/sysutils.h"
#include "model/tervix.h"
#include "net/deviceserver.h"

#include <algorithm>

bool TOnlineState::Evaluate(TTervixCollection& controllers)
{
    bool changed = false;
    if (m_pollSent) {
        for (int i = 0; i < controllers.Count(); ++i) {
            TTervix* controller = controllers.Items(i);
            const bool online = m_online.contains(controller);
            if (online != controller->Online()) {
                controller->SetOnline(online);
                changed = true;
            }
        }
    }
    m_onlineList.clear();
    m_online.clear();
    // Whatever changed since the last tick, the answers to this one are matched against the controllers
    // as they are now.
    m_indexValid = false;
    return changed;
}

std::vector<TTervix*> TOnlineState::PollTargets(const TTervixCollection& controllers)
{
    std::vector<TTervix*> targets;
    for (int i = 0; i < controllers.Count(); ++i) {
        if (!Trim(controllers.Items(i)->SourceIP()).isEmpty())
            targets.push_back(controllers.Items(i));
    }
    return targets;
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
    m_index.clear();
    m_index.reserve(controllers.Count());
    for (int i = 0; i < controllers.Count(); ++i)
        m_index[addressKey(controllers.Items(i)->SourceIP())].push_back(controllers.Items(i));
    m_indexed = &controllers;
    m_indexedCount = controllers.Count();
    m_indexValid = true;
}

const std::vector<TTervix*>* TOnlineState::lookUp(const TTervixCollection& controllers, const QString& sender)
{
    if (!m_indexValid || m_indexed != &controllers || m_indexedCount != controllers.Count())
        buildIndex(controllers);
    const QString key = addressKey(sender);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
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
        if (m_online.insert(controller).second)
            m_onlineList.push_back(controller);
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
    m_online.erase(controller);
    m_indexValid = false;
}

void TOnlineState::Clear()
{
    m_index.clear();
    m_indexed = nullptr;
    m_indexValid = false;
    m_onlineList.clear();
    m_online.clear();
    m_pollSent = false;
}
