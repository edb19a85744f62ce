/*
 * Tests the servers model. It checks the property listing of a new server and a new client
 * subscription, and which subscription properties are stored for each kind. It checks
 * TClientSubscrs::Lookup, which translates a source address and bit through range and map
 * subscriptions in list order. It also checks FindByIP matching and TServers::Assign, which
 * deep-copies the items together with the TargetCount counter. listProperties and lines come from
 * the test support files and turn each property into one line of text.
 */
#include "model/servers.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

TEST(Servers, PropertiesInDocumentOrderWithConstructorValues)
{
    TServers servers;
    // A new server's properties in table order with its starting values; the subscription list is
    // empty.
    EXPECT_EQ(listProperties(*servers.Add()), lines({
                                                  "IP str '0.0.0.0'",
                                                  "Port u16 10000",
                                                  "Subscrs obj <0>",
                                              }));

    // No declared defaults here: Count is written even when it is 1, unlike a subscriber's subscription.
    TClientSubscrs subscrs;
    EXPECT_EQ(listProperties(*subscrs.Add()), lines({
                                                  "StartingAddress u16 1 stored?",
                                                  "Count u16 1 stored?",
                                                  "TargetAddress u16 1 stored?",
                                                  "Kind enum CSKindRange",
                                                  "AddressMap obj <0> stored?",
                                                  "TargetLoc s32 0",
                                                  "TargetElementSize s32 0",
                                              }));
    // The last local address of name resolution lives only at run time.
    EXPECT_EQ(servers.TargetCount(), 0);
    // The counter has accessors but no entry in the property table, so it is never written out.
    EXPECT_EQ(TServers::staticClassInfo().findProperty("TargetCount"), nullptr);
}

TEST(ClientSubscr, RangeFieldsAndMapAreStoredOnlyForTheirKind)
{
    TClientSubscrs subscrs;
    TClientSubscr* s = subscrs.Add();
    const TClassInfo& info = TClientSubscr::staticClassInfo();
    const struct Case
    {
        TCSKind kind;
        QStringList stored;
    } cases[] = {
        {CSKindRange,
         {"StartingAddress", "Count", "TargetAddress", "Kind", "TargetLoc", "TargetElementSize"}},
        {CSKindMap, {"Kind", "AddressMap", "TargetLoc", "TargetElementSize"}},
    };
    // For each kind, collects in table order the names whose isStored is true. Range kind stores
    // the three range fields but not AddressMap, and map kind does the reverse. Kind, TargetLoc
    // and TargetElementSize are stored for both.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        s->SetKind(c.kind);
        QStringList stored;
        for (const TPropInfo* p : info.properties())
            if (p->isStored(*s))
                stored << p->name;
        EXPECT_EQ(stored, c.stored);
    }
}

class ClientSubscrsLookup : public ::testing::Test
{
protected:
    // Adds a subscription of the default kind, which the listing above shows as CSKindRange.
    void addRange(quint16 start, quint16 count, quint16 target)
    {
        TClientSubscr* s = subscrs.Add();
        s->SetStartingAddress(start);
        s->SetCount(count);
        s->SetTargetAddress(target);
    }
    // Returns the new subscription's map so the caller can fill it with addEntry.
    TAddressMap& addMap()
    {
        TClientSubscr* s = subscrs.Add();
        s->SetKind(CSKindMap);
        // A map subscription keeps its (unstored) range fields; they must not take part.
        s->SetStartingAddress(1);
        s->SetCount(65535);
        return s->AddressMap();
    }
    static void addEntry(TAddressMap& map, qint32 source, quint8 sourceBit, qint32 local, quint8 localBit)
    {
        TAddressMapItem* e = map.Add();
        e->SetSourceAddress(source);
        e->SetSourceBitNo(sourceBit);
        e->SetLocalAddress(local);
        e->SetLocalBitNo(localBit);
    }

    TClientSubscrs subscrs;
};

TEST_F(ClientSubscrsLookup, TranslatesThroughRangesAndMapsInOrder)
{
    // Addresses 100 to 109 map to 500 to 509 with the bit unchanged: 105.3 gives 505.3.
    addRange(100, 10, 500);
    TAddressMap& map = addMap();
    addEntry(map, 700, 3, 40, 1);
    addEntry(map, 700, 0, 41, 0);
    addEntry(map, 105, 0, 9999, 0); // shadowed by the range before it
    // 65530 plus 5 reaches 65535, which maps to 1 + 5 = 6; 65529 is below the start and is not
    // found.
    addRange(65530, 10, 1);         // reaches past 65535

    const struct Case
    {
        quint16 address;
        quint8 bit;
        bool found;
        quint16 localAddress;
        quint8 localBit;
    } cases[] = {
        {100, 0, true, 500, 0}, {105, 3, true, 505, 3}, {109, 7, true, 509, 7},
        {110, 3, false, 0, 0},  {99, 0, false, 0, 0},   {700, 3, true, 40, 1},
        {700, 5, true, 41, 5},  {65535, 2, true, 6, 2}, {65529, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.address) + "." + std::to_string(c.bit));
        quint16 localAddress = 0;
        quint8 localBit = 0;
        ASSERT_EQ(subscrs.Lookup(c.address, c.bit, localAddress, localBit), c.found);
        if (c.found) {
            EXPECT_EQ(localAddress, c.localAddress);
            EXPECT_EQ(localBit, c.localBit);
        }
    }
}

TEST_F(ClientSubscrsLookup, MapEntryMatchingOnlyTheAddressLeavesItsLocalAddress)
{
    addEntry(addMap(), 300, 2, 42, 1);
    quint16 localAddress = 0;
    quint8 localBit = 99;
    // No entry matches bit 5 of 300, so Lookup fails. Yet it has already written the entry's local
    // address 42, while the bit keeps the caller's 99.
    EXPECT_FALSE(subscrs.Lookup(300, 5, localAddress, localBit));
    EXPECT_EQ(localAddress, 42);
    EXPECT_EQ(localBit, 99);
}

TEST(Servers, FindByIPIgnoresCaseAndTakesTheFirst)
{
    TServers servers;
    // Differs from the third server only in letter case.
    servers.Add()->SetIP("Host.Local");
    servers.Add()->SetIP("10.0.0.1");
    servers.Add()->SetIP("host.local");
    // Matching ignores case and the first match wins; there is no trimming, and an empty address
    // matches nothing.
    EXPECT_EQ(servers.FindByIP("HOST.LOCAL"), servers.Items(0));
    EXPECT_EQ(servers.FindByIP("10.0.0.1"), servers.Items(1));
    EXPECT_EQ(servers.FindByIP("10.0.0.1 "), nullptr);
    EXPECT_EQ(servers.FindByIP(""), nullptr);
}

TEST(Servers, AssignCopiesTargetCountAndDeepItems)
{
    TServers source;
    for (int seed : {9, 90})
        fillWithDistinctValues(*source.Add(), seed);
    source.SetTargetCount(345);
    // Ensures the map has at least two entries, since the copy's entry at index 1 is changed
    // below.
    ASSERT_EQ(source.Items(1)->Subscrs().Items(0)->AddressMap().Count(), 2);

    TServers copy;
    copy.Assign(source);
    EXPECT_EQ(copy.TargetCount(), 345);
    EXPECT_EQ(propertyDifference(source, copy), QString());

    // Changes made deep inside the copy must not reach the source, which shows that subscriptions
    // and map entries were copied.
    copy.Items(1)->Subscrs().Items(0)->AddressMap().Items(1)->SetLocalAddress(-5);
    copy.Items(0)->Subscrs().Delete(0);
    EXPECT_NE(source.Items(1)->Subscrs().Items(0)->AddressMap().Items(1)->LocalAddress(), -5);
    EXPECT_EQ(source.Items(0)->Subscrs().Count(), 2);

    // Another kind of collection hands over only its items: the counter stays.
    TClientSubscrs other;
    // TClientSubscrs is not a TServers, so only the items are replaced, here by none, and
    // TargetCount keeps 345.
    copy.Assign(other);
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.TargetCount(), 345);
}
