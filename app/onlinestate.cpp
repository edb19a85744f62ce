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

TOnlineState::Answer TOnlineState::Take(TTervixCollection& controllers, const QString& sender,
                                        const QByteArray& datagram)
{
    Answer answer;
    if (datagram.isEmpty())
        return answer;
    const std::optional<TTervixModel> model = ReplyModel(datagram);
    // Digits and dots have no other letter case, so for a dotted sender the plain comparison finds the
    // same controllers as one ignoring case, many times faster on a large installation.
    const bool caseless = std::all_of(sender.begin(), sender.end(),
                                      [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
    // One pass finds every controller of the address, in the order FindByIP gives them.
    for (int i = 0; i < controllers.Count(); ++i) {
        TTervix* controller = controllers.Items(i);
        if (caseless ? controller->SourceIP() != sender : !SameText(controller->SourceIP(), sender))
            continue;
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
}

void TOnlineState::Clear()
{
    m_onlineList.clear();
    m_online.clear();
    m_pollSent = false;
}
