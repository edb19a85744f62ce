#include "app/onlinestate.h"

#include "model/document.h"
#include "model/tervix.h"
#include "support/hexbytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// An answer naming model code "X5" (bytes 8..9).
const QByteArray kAnswerX5 = hexBytes("000000F7 00*4 5835 00*20");

TTervix* addController(TTervixDoc& doc, const QString& address, TTervixModel model = TervixModel3)
{
    TTervix* c = doc.Tervixs().Add();
    c->SetSourceIP(address);
    c->SetModel(model);
    return c;
}

// One tick as the watch runs it, without the sends.
bool tick(TOnlineState& state, TTervixDoc& doc)
{
    state.BeginTick();
    bool changed = false;
    for (int i = 0; i < doc.Tervixs().Count(); ++i)
        changed = state.Evaluate(*doc.Tervixs().Items(i)) || changed;
    state.PollsSent(doc.Tervixs());
    return changed;
}

TEST(OnlineStateTest, OnlineFollowsTheAnswersOfThePreviousCycle)
{
    struct Case
    {
        const char* name;
        std::string answers; // per cycle after tick i: '1' the controller answered
        std::string online;  // Online after tick 0, 1, ... ('1' online)
    };
    const Case cases[] = {
        {"always answers", "1111", "11111"},
        {"stops answering: grey at the second silent tick", "1100", "11100"},
        {"one silent cycle", "1011", "11011"},
        {"never answers: grey at the first evaluation", "0000", "10000"},
        {"comes back at the tick after its first answer", "0001", "10001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTervixDoc doc;
        TTervix* controller = addController(doc, QStringLiteral("10.0.0.2"));
        TOnlineState state;
        std::string online;
        for (size_t i = 0; i <= c.answers.size(); ++i) {
            tick(state, doc);
            online += controller->Online() ? '1' : '0';
            if (i < c.answers.size() && c.answers[i] == '1')
                state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5);
        }
        EXPECT_EQ(online, c.online);
    }
}

// A cycle is evaluated a slice at a time while the answers for the next one come in: a controller that
// answered in the cycle being evaluated and again before its turn is online all the same.
TEST(OnlineStateTest, AnAnswerForTheNextCycleLeavesTheOneBeingEvaluated)
{
    TTervixDoc doc;
    TTervix* early = addController(doc, QStringLiteral("10.0.0.2"));
    TTervix* late = addController(doc, QStringLiteral("10.0.0.3"));
    TOnlineState state;
    tick(state, doc);
    for (const char* sender : {"10.0.0.2", "10.0.0.3"})
        state.Take(doc.Tervixs(), QString::fromLatin1(sender), kAnswerX5);
    state.BeginTick();
    EXPECT_FALSE(state.Evaluate(*early));
    // Only the late one answers the next cycle, before its evaluation.
    state.Take(doc.Tervixs(), QStringLiteral("10.0.0.3"), kAnswerX5);
    EXPECT_FALSE(state.Evaluate(*late));
    EXPECT_TRUE(early->Online());
    EXPECT_TRUE(late->Online());
    state.PollsSent(doc.Tervixs());
    // The next cycle holds the late one's answer alone.
    EXPECT_TRUE(tick(state, doc));
    EXPECT_FALSE(early->Online());
    EXPECT_TRUE(late->Online());
}

TEST(OnlineStateTest, ANewOrBlankAddressedControllerIsGreyAtTheFirstEvaluation)
{
    TTervixDoc doc;
    addController(doc, QStringLiteral("10.0.0.2"));
    TTervix* blank = addController(doc, QStringLiteral(" \t"));
    TOnlineState state;
    tick(state, doc);
    EXPECT_TRUE(TOnlineState::Polled(*doc.Tervixs().Items(0)));
    EXPECT_FALSE(TOnlineState::Polled(*blank));
    TTervix* added = addController(doc, QStringLiteral("10.0.0.3"));
    state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5);
    EXPECT_TRUE(tick(state, doc));
    EXPECT_TRUE(doc.Tervixs().Items(0)->Online());
    EXPECT_FALSE(blank->Online());
    EXPECT_FALSE(added->Online());
    // Nothing changes: nothing to repaint.
    state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5);
    EXPECT_FALSE(tick(state, doc));
}

TEST(OnlineStateTest, OneAnswerServesEveryControllerOfItsAddress)
{
    TTervixDoc doc;
    TTervix* first = addController(doc, QStringLiteral("10.0.0.2"), TervixModel1);
    TTervix* other = addController(doc, QStringLiteral("10.0.0.3"));
    TTervix* second = addController(doc, QStringLiteral("10.0.0.2"), TervixModel5);
    TOnlineState state;
    tick(state, doc);
    const TOnlineState::Answer answer = state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5);
    EXPECT_EQ(answer.Answered, (std::vector<TTervix*>{first, second}));
    // The second already had the model.
    EXPECT_EQ(answer.ModelChanged, (std::vector<TTervix*>{first}));
    EXPECT_EQ(first->Model(), TervixModel5);
    // A second answer adds nobody twice.
    state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5);
    EXPECT_EQ(state.OnlineList(), (std::vector<TTervix*>{first, second}));
    tick(state, doc);
    EXPECT_TRUE(first->Online());
    EXPECT_TRUE(second->Online());
    EXPECT_FALSE(other->Online());
}

TEST(OnlineStateTest, AnswersSetTheModelTheirCodeNames)
{
    struct Case
    {
        const char* name;
        QByteArray datagram;
        TTervixModel model; // starting from TervixModel3
        bool answered;
    };
    const Case cases[] = {
        {"lower-case x5", hexBytes("000000F7 00*4 7835"), TervixModel5, true},
        {"X3 is no model", hexBytes("000000F7 00*4 5833 00*20"), TervixModelUnknown, true},
        {"header is not looked at", hexBytes("FFFFFFFF 00*4 5839"), TervixModel9, true},
        {"nine bytes: an answer without a model", hexBytes("000000F7 00*4 58"), TervixModel3, true},
        {"one byte", hexBytes("01"), TervixModel3, true},
        {"empty datagram is no answer", QByteArray(), TervixModel3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTervixDoc doc;
        TTervix* controller = addController(doc, QStringLiteral("10.0.0.2"));
        TOnlineState state;
        const TOnlineState::Answer answer = state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), c.datagram);
        EXPECT_EQ(controller->Model(), c.model);
        EXPECT_EQ(answer.Answered.size(), c.answered ? 1u : 0u);
        EXPECT_EQ(answer.ModelChanged.size(), c.model != TervixModel3 ? 1u : 0u);
    }
}

TEST(OnlineStateTest, AddressesCompareAsTextIgnoringCase)
{
    TTervixDoc doc;
    TTervix* named = addController(doc, QStringLiteral("Host-A"));
    TTervix* padded = addController(doc, QStringLiteral(" 10.0.0.2"));
    TOnlineState state;
    state.Take(doc.Tervixs(), QStringLiteral("host-a"), kAnswerX5);
    state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5);
    EXPECT_EQ(state.OnlineList(), (std::vector<TTervix*>{named}));
    EXPECT_EQ(padded->Model(), TervixModel3);
}

TEST(OnlineStateTest, ForgottenAndClearedControllersLeaveTheList)
{
    TTervixDoc doc;
    TTervix* a = addController(doc, QStringLiteral("10.0.0.2"));
    TTervix* b = addController(doc, QStringLiteral("10.0.0.3"));
    TOnlineState state;
    tick(state, doc);
    state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5);
    state.Take(doc.Tervixs(), QStringLiteral("10.0.0.3"), kAnswerX5);
    state.Forget(a);
    EXPECT_EQ(state.OnlineList(), (std::vector<TTervix*>{b}));
    EXPECT_TRUE(state.PollSent());
    state.Clear();
    EXPECT_TRUE(state.OnlineList().empty());
    EXPECT_FALSE(state.PollSent());
    // After a clear the next tick polls but does not evaluate.
    EXPECT_FALSE(tick(state, doc));
    EXPECT_TRUE(a->Online());
    EXPECT_TRUE(b->Online());
}

// A controller deleted and another added before the next evaluation leave the document as many
// controllers as the index holds: the index must still not hand out the deleted one.
TEST(OnlineStateTest, AnAnswerFromADeletedControllersAddressMatchesNoneAfterAnotherIsAdded)
{
    TTervixDoc doc;
    addController(doc, QStringLiteral("10.0.0.2"));
    TTervix* kept = addController(doc, QStringLiteral("10.0.0.3"));
    TOnlineState state;
    tick(state, doc);
    state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5);
    state.Forget(doc.Tervixs().Items(0));
    doc.Tervixs().Delete(0);
    TTervix* added = addController(doc, QStringLiteral("10.0.0.4"));
    EXPECT_TRUE(state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5).Answered.empty());
    EXPECT_EQ(state.Take(doc.Tervixs(), QStringLiteral("10.0.0.4"), kAnswerX5).Answered,
              (std::vector<TTervix*>{added}));
    EXPECT_EQ(state.OnlineList(), (std::vector<TTervix*>{added}));
    EXPECT_EQ(kept->Model(), TervixModel3);
}

TEST(OnlineStateTest, ADocumentWithoutControllersNeverEvaluates)
{
    TTervixDoc doc;
    TOnlineState state;
    tick(state, doc);
    EXPECT_FALSE(state.PollSent());
    // A controller added now is not judged on a poll that never went out.
    TTervix* added = addController(doc, QStringLiteral("10.0.0.2"));
    tick(state, doc);
    EXPECT_TRUE(added->Online());
}

// Answers are matched through an index by address; an address edited after the index was built is matched
// as it is now, once the edit is told or a stale entry is met.
TEST(OnlineStateTest, AnEditedAddressIsMatchedAsItIsNow)
{
    TTervixDoc doc;
    TTervix* a = addController(doc, QStringLiteral("10.0.0.2"));
    TTervix* b = addController(doc, QStringLiteral("10.0.0.3"));
    TOnlineState state;
    EXPECT_EQ(state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5).Answered,
              (std::vector<TTervix*>{a}));

    struct Step
    {
        const char* name;
        std::function<void()> edit;
        const char* sender;
        std::vector<int> answered; // indexes in the document
    };
    const Step steps[] = {
        {"edited without a word: the old address no longer matches",
         [&] { a->SetSourceIP(QStringLiteral("10.0.0.9")); },
         "10.0.0.2",
         {}},
        {"the new address matches once a stale entry was met", [] {}, "10.0.0.9", {0}},
        {"edited and told",
         [&] {
             b->SetSourceIP(QStringLiteral("10.0.0.9"));
             state.ControllersChanged();
         },
         "10.0.0.9",
         {0, 1}},
        {"a controller added", [&] { addController(doc, QStringLiteral("10.0.0.3")); }, "10.0.0.3", {2}},
        {"edited without a word: the others of its old address match at once",
         [&] { b->SetSourceIP(QStringLiteral("10.0.0.3")); },
         "10.0.0.9",
         {0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        std::vector<TTervix*> expected;
        for (int index : step.answered)
            expected.push_back(doc.Tervixs().Items(index));
        EXPECT_EQ(state.Take(doc.Tervixs(), QString::fromLatin1(step.sender), kAnswerX5).Answered, expected);
    }
}

// The index outlives the tick; a tick still matches the answers to its polls against the addresses as
// they are when it polls, however they were edited.
TEST(OnlineStateTest, ATickMatchesItsAnswersAgainstTheAddressesItPolls)
{
    TTervixDoc doc;
    TTervix* a = addController(doc, QStringLiteral("10.0.0.2"));
    TTervix* b = addController(doc, QStringLiteral("10.0.0.3"));
    TOnlineState state;
    tick(state, doc);
    EXPECT_EQ(state.Take(doc.Tervixs(), QStringLiteral("10.0.0.3"), kAnswerX5).Answered,
              (std::vector<TTervix*>{b}));
    b->SetSourceIP(QStringLiteral("10.0.0.4"));
    tick(state, doc);
    EXPECT_EQ(state.Take(doc.Tervixs(), QStringLiteral("10.0.0.4"), kAnswerX5).Answered,
              (std::vector<TTervix*>{b}));
    EXPECT_EQ(state.Take(doc.Tervixs(), QStringLiteral("10.0.0.2"), kAnswerX5).Answered,
              (std::vector<TTervix*>{a}));
    EXPECT_EQ(state.OnlineList(), (std::vector<TTervix*>{b, a}));
}

} // namespace
