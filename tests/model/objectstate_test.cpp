#include "model/objectstate.h"

#include "model/document.h"
#include "model/streaming.h"
#include "model/tervix.h"
#include "support/modelfill.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Whatever happened to a controller and everything it owns after its state was taken, putting the state
// back gives the same document as before, value for value.
TEST(ObjectStateTest, AControllerPutBackWritesTheDocumentItWroteBefore)
{
    TTervixDoc expected;
    fillWithDistinctValues(*expected.Tervixs().Add(), 1);
    const QString before = ComponentToString(expected);

    struct Case
    {
        const char* what;
        std::function<void(TTervix&)> change;
    };
    const Case cases[] = {
        {"every value other, every list longer", [](TTervix& t) { fillWithDistinctValues(t, 2, 3); }},
        {"every list shorter", [](TTervix& t) { fillWithDistinctValues(t, 3, 1); }},
        {"every list emptied", [](TTervix& t) { fillWithDistinctValues(t, 4, 0); }},
        {"nothing", [](TTervix&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixDoc doc;
        TTervix& t = *doc.Tervixs().Add();
        fillWithDistinctValues(t, 1);
        const TObjectState state(t);
        c.change(t);
        state.Restore(t);
        EXPECT_EQ(ComponentToString(doc), before);
        EXPECT_EQ(propertyDifference(t, *expected.Tervixs().Items(0)), QString());
    }
}

// Folders and pages point at the items of a controller's lists: an item that was there when the state was
// taken is the same object afterwards; only what was added meanwhile goes.
TEST(ObjectStateTest, ItemsThatWereThereStayTheSameObjects)
{
    TTervixDoc doc;
    TTervix& t = *doc.Tervixs().Add();
    fillWithDistinctValues(t, 1);
    const QString before = ComponentToString(doc);
    TSubscriber* first = t.Subscribers().Items(0);
    TSubscriber* second = t.Subscribers().Items(1);
    TSubscription* range = first->Subscriptions().Items(0);
    TIecClient* link = t.IecClients().Items(1);

    const TObjectState state(t);
    t.SetName(QStringLiteral("другое"));
    first->SetIP(QStringLiteral("10.9.9.9"));
    range->SetCount(range->Count() + 1);
    link->SetLan(!link->Lan());
    link->Map().Add()->SetCount(5);
    t.Subscribers().Add()->SetPort(1);
    second->Subscriptions().Add();
    state.Restore(t);

    EXPECT_EQ(ComponentToString(doc), before);
    ASSERT_EQ(t.Subscribers().Count(), 2);
    EXPECT_EQ(t.Subscribers().Items(0), first);
    EXPECT_EQ(t.Subscribers().Items(1), second);
    EXPECT_EQ(first->Subscriptions().Items(0), range);
    EXPECT_EQ(t.IecClients().Items(1), link);
}

} // namespace
