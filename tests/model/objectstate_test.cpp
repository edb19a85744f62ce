#include "model/objectstate.h"

#include "model/document.h"
#include "model/granit.h"
#include "model/iecclients.h"
#include "model/kompas.h"
#include "model/streaming.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "support/extremefiles.h"
#include "support/fightingflags.h"
#include "support/modelfill.h"
#include "support/qstringprint.h"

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

// What a controller holds besides what the document publishes (the bits of a flag word no property names,
// a field only its file carries) comes back too: a controller read back from files at their lowest, then
// given everything the highest files hold, is put back to writing the lowest files and the same document.
// Items the second import built anew get back all they held as well.
TEST(ObjectStateTest, AControllerReadBackIsPutBackToTheFilesItWrote)
{
    TTervixCollection controllers;
    TTervix& supplier = *controllers.Add();
    supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
    TKompasDevice& device = *supplier.Kompas().Devices().Add();
    device.SetName(QStringLiteral("D1"));
    device.SetStartingAddressTS(2000);
    TTervix& start = *controllers.Add();
    fillEveryParamBlock(start);
    start.GranitClients().Add()->SetSlave(true);
    const TParamFiles ends[] = {extremeParamFiles(start, false), extremeParamFiles(start, true)};

    for (const bool highestFirst : {false, true}) {
        SCOPED_TRACE(highestFirst ? "highest put back" : "lowest put back");
        const TParamFiles& held = ends[highestFirst ? 1 : 0];
        const TParamFiles& other = ends[highestFirst ? 0 : 1];
        TTervix& t = *controllers.Add();
        ASSERT_EQ(importParamFiles(t, held), QStringList{});
        const QString text = ComponentToString(t);
        const TObjectState state(t);
        ASSERT_EQ(importParamFiles(t, other), QStringList{});
        ASSERT_NE(differingFiles(held, writeParamFiles(t)), QStringList{});
        state.Restore(t);
        EXPECT_EQ(differingFiles(held, writeParamFiles(t)), QStringList{});
        EXPECT_EQ(ComponentToString(t), text);
    }
}

// Combinations no setter makes, as a controller may send them back: a link with both role bits of its flag
// word or neither, and bits no property names; a Granit device holding the retranslation bit beside another
// protocol. Whatever setters ran since, the words come back bit for bit; the protocol's setter, which also
// clears the bit put back before it, needs a second pass.
TEST(ObjectStateTest, CombinationsNoSetterMakesComeBackBitForBit)
{
    struct Case
    {
        quint16 a, b, c;
    };
    for (const Case& words : {Case{0x0003, 0xFFE0, 0xFF80}, Case{0x0000, 0x0000, 0x0000},
                              Case{0x0F0C, 0x8421, 0x0103}, Case{0xFFFF, 0xFFFF, 0xFFFF}}) {
        SCOPED_TRACE(words.a);
        TIecClients clients;
        TIecClient& link = *clients.Add();
        link.SetFlagWordA(words.a);
        link.SetFlagWordB(words.b);
        link.SetFlagWordC(words.c);
        const QString text = ComponentToString(clients);
        const TObjectState state(clients);
        link.SetSlave(!link.Slave());
        link.SetTransparentPoll(!link.TransparentPoll());
        link.SetGenerateTS(!link.GenerateTS());
        link.SetFlagWordB(quint16(~words.b));
        clients.Add()->SetSlave(true);
        state.Restore(clients);
        ASSERT_EQ(clients.Count(), 1);
        EXPECT_EQ(link.FlagWordA(), words.a);
        EXPECT_EQ(link.FlagWordB(), words.b);
        EXPECT_EQ(link.FlagWordC(), words.c);
        EXPECT_EQ(ComponentToString(clients), text);
    }

    for (const quint8 chosen : {quint8(2), TGranitClient::kRetranslationProto}) {
        SCOPED_TRACE(chosen);
        TGranitClients devices;
        TGranitClient& granit = *devices.Add();
        granit.SetProto(1);
        granit.SetFlags(granit.Flags() | TGranitClient::kRetranslation);
        devices.SetSettingsWord(0xFFF8);
        const quint32 flags = granit.Flags();
        const QString text = ComponentToString(devices);
        const TObjectState state(devices);
        granit.SetProto(chosen);
        granit.SetFlags(granit.Flags() ^ TGranitClient::kRetranslation);
        devices.SetWaitModemAck(true);
        state.Restore(devices);
        EXPECT_EQ(granit.Flags(), flags);
        EXPECT_EQ(granit.Proto(), 1);
        EXPECT_EQ(devices.SettingsWord(), 0xFFF8);
        EXPECT_EQ(ComponentToString(devices), text);
    }
}

// Two values whose setters each overwrite the other: held together, they never come back together, and
// putting them back says so, naming one of them, instead of stopping silently with one of them wrong.
TEST(ObjectStateTest, ValuesThatNeverSettleAreReported)
{
    TFightingFlags flags;
    const TObjectState state(flags);
    flags.first = false;
    flags.second = false;
    try {
        state.Restore(flags);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TFightingFlags.First"))) << e.what();
    }

    // Values that can stand together settle however often their setters overwrite each other on the way.
    flags.first = false;
    flags.second = true;
    const TObjectState settled(flags);
    flags.SetFirst(true);
    settled.Restore(flags);
    EXPECT_FALSE(flags.First());
    EXPECT_TRUE(flags.Second());
}

} // namespace
