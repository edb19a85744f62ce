/*
 * Tests the subscriber and subscription collections. It checks the properties and defaults of an
 * item, and what each collection's own Add sets beyond the plain collection Add. It also checks
 * the enabled count, the starting address proposed for a new range, and that Assign copies deeply.
 * Calls to TCollection::Add stand for items made by the document reader, which skips the
 * overriding Add.
 */
#include "model/subscribers.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

TEST(Subscribers, PropertiesInDocumentOrderWithConstructorValues)
{
    TSubscribers subscribers;
    // The document reader creates items through the plain collection Add, which leaves IP empty.
    const auto* loaded = static_cast<TSubscriber*>(subscribers.TCollection::Add());
    // The listing gives each property's name, type, value and any default in stored order. IP is
    // empty here, while the collection's own Add gives 0.0.0.0.
    EXPECT_EQ(listProperties(*loaded), lines({
                                           "Name str ''",
                                           "IP str ''",
                                           "Port s32 0",
                                           "MaxCount u8 200",
                                           "MaxMerge u8 1",
                                           "Subscriptions obj <0>",
                                           "Disabled bool False default 0",
                                           "SubscribeAll bool True",
                                       }));

    TSubscriptions subscriptions;
    const auto* plain = static_cast<TSubscription*>(subscriptions.TCollection::Add());
    EXPECT_EQ(listProperties(*plain), lines({
                                          "StartingAddress s32 1",
                                          "Count s32 1 default 1",
                                      }));
}

TEST(Subscribers, AddGivesTheAnyAddress)
{
    TSubscribers subscribers;
    TSubscriber* s = subscribers.Add();
    EXPECT_EQ(s->IP(), "0.0.0.0");
    EXPECT_EQ(s->MaxCount(), 200);
    EXPECT_EQ(s->MaxMerge(), 1);
    EXPECT_TRUE(s->SubscribeAll());
    EXPECT_EQ(s->Subscriptions().Count(), 0);
}

TEST(Subscribers, EnabledCountSkipsDisabledSubscribers)
{
    TSubscribers subscribers;
    EXPECT_EQ(subscribers.EnabledCount(), 0);
    // Five subscribers with three disabled leave two enabled.
    for (bool disabled : {false, true, false, true, true})
        subscribers.Add()->SetDisabled(disabled);
    EXPECT_EQ(subscribers.EnabledCount(), 2);
}

// In "ranges out of order", 5+2 covers 5..6 and 1+4 covers 1..4, so 7 is the first free address.
// In the top case, 1+2147483647 ends at the qint32 maximum, and the expected proposal stays at
// that maximum rather than wrapping.
TEST(Subscriptions, AddProposesTheFirstFreeAddress)
{
    struct Range
    {
        qint32 start, count;
    };
    const struct Case
    {
        const char* name;
        std::vector<Range> existing;
        qint32 expected;
    } cases[] = {
        {"empty list", {}, 1},
        {"after 1..10", {{1, 10}}, 11},
        {"gap before the first range", {{5, 3}}, 1},
        {"ranges in order", {{1, 4}, {5, 2}}, 7},
        // A single walk would stop at 5, inside the second range.
        {"ranges out of order", {{5, 2}, {1, 4}}, 7},
        {"chain stored backwards", {{7, 2}, {4, 3}, {1, 3}}, 9},
        {"first hole", {{1, 1}, {3, 1}}, 2},
        {"empty range holds nothing", {{1, 0}}, 1},
        {"range at the top of the address space", {{1, 2147483647}}, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSubscriptions list;
        for (const Range& r : c.existing) {
            // The plain Add is used so each range keeps exactly the given start and count, without
            // a proposal from the overriding Add.
            auto* s = static_cast<TSubscription*>(list.TCollection::Add());
            s->SetStartingAddress(r.start);
            s->SetCount(r.count);
        }
        TSubscription* added = list.Add();
        // The new range is appended after the existing ones, not sorted in among them.
        EXPECT_EQ(added->Index(), int(c.existing.size()));
        EXPECT_EQ(added->StartingAddress(), c.expected);
        EXPECT_EQ(added->Count(), 1);
    }
}

TEST(Subscribers, AssignMakesAnIndependentDeepCopy)
{
    TSubscribers source;
    // The two seeds give distinct values. The ASSERT makes sure the first subscriber has the
    // second range that is edited below.
    for (int seed : {3, 30})
        fillWithDistinctValues(*source.Add(), seed);
    ASSERT_EQ(source.Items(0)->Subscriptions().Count(), 2);

    TSubscribers copy;
    // The copy holds three items beforehand, so Assign must also drop the extra one, not only
    // overwrite.
    copy.Add();
    copy.Add();
    copy.Add();
    copy.Assign(source);
    EXPECT_EQ(propertyDifference(source, copy), QString());

    // These edits on the copy must leave the source as it was, which shows the subscribers and
    // their ranges are copied, not shared.
    copy.Items(0)->Subscriptions().Items(1)->SetCount(777);
    copy.Items(1)->SetDisabled(false);
    EXPECT_NE(source.Items(0)->Subscriptions().Items(1)->Count(), 777);
    EXPECT_TRUE(source.Items(1)->Disabled());
}
