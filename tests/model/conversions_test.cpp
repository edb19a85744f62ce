/*
 * Tests the conversion list and the channel conversion table: which properties they list and their
 * constructor values, how an entry works out its slope and offset and flags unusable ranges, how
 * SameAs compares entries, and that Assign copies both tables item by item.
 */
#include "model/conversions.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

TEST(Conversions, PropertiesInDocumentOrderWithConstructorValues)
{
    TConversionList conversions;
    EXPECT_EQ(listProperties(*conversions.Add()), lines({
                                                      "EULow dbl 0",
                                                      "EUHigh dbl 0",
                                                      "IRLow dbl 0",
                                                      "IRHigh dbl 0",
                                                      "Caption str ''",
                                                  }));
    TChannelConvTable channels;
    EXPECT_EQ(listProperties(*channels.Add()), lines({
                                                   "StartAddress u32 0",
                                                   "ChannelCount s32 0",
                                                   "ConvIndex s32 0",
                                               }));
}

namespace {

struct Limits
{
    double euLow, euHigh, irLow, irHigh;
};

// Sets all four limits, so an entry reused across cases keeps no value from an earlier case.
void setLimits(TConversionEntry& e, const Limits& l)
{
    e.SetEULow(l.euLow);
    e.SetEUHigh(l.euHigh);
    e.SetIRLow(l.irLow);
    e.SetIRHigh(l.irHigh);
}

} // namespace

TEST(Conversions, CoefficientsAndRangeValidity)
{
    const struct Case
    {
        const char* name;
        Limits limits;
        bool euInvalid, irInvalid;
        double k, b;
    } cases[] = {
        {"4-20 to 0-100", {0, 100, 4, 20}, false, false, 6.25, -25},
        {"descending input range", {0, 100, 20, 4}, false, false, -6.25, 125},
        {"descending engineering range", {100, 0, 4, 20}, true, false, 0, 0},
        {"narrow engineering range", {0, 0.00005, 4, 20}, true, false, 0, 0},
        {"narrow input range", {0, 100, 1, 1.00005}, false, true, 0, 0},
        {"both narrow", {5, 5, 7, 7}, true, true, 0, 0},
        {"descending and narrow input", {100, 0, 3, 3}, true, true, 0, 0},
        // A width of exactly 0.0001 is still usable, whatever the doubles make of the decimals.
        {"engineering width 0.0001", {1, 1.0001, 0, 1}, false, false, 0.0001, 1},
        {"input width 0.0001", {0, 1, 100, 100.0001}, false, false, 10000, -1000000},
        {"input width just under 0.0001", {0, 1, 100, 100.000099}, false, true, 0, 0},
    };
    TConversionList list;
    // One entry serves every case; each case overwrites its limits first.
    TConversionEntry* e = list.Add();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLimits(*e, c.limits);
        // Sentinel values let the invalid branch prove that GetCoefficients leaves the slope and
        // offset alone when it returns false.
        double k = 111, b = 222;
        // Each flag starts as the opposite of the expected result, so the checks below pass only
        // if GetCoefficients writes both flags in every case.
        bool euInvalid = !c.euInvalid, irInvalid = !c.irInvalid;
        const bool valid = !c.euInvalid && !c.irInvalid;
        EXPECT_EQ(e->GetCoefficients(k, b, euInvalid, irInvalid), valid);
        EXPECT_EQ(euInvalid, c.euInvalid);
        EXPECT_EQ(irInvalid, c.irInvalid);
        if (valid) {
            // The slope gets a relative tolerance. The offset's tolerance never falls below 1e-9,
            // so an offset near zero is not held to an unreachable bound.
            EXPECT_NEAR(k, c.k, std::abs(c.k) * 1e-9);
            EXPECT_NEAR(b, c.b, std::max(1.0, std::abs(c.b)) * 1e-9);
        } else {
            EXPECT_EQ(k, 111) << "slope not written";
            EXPECT_EQ(b, 222) << "offset not written";
        }
    }
}

TEST(Conversions, SameAsAllowsTheToleranceAndIgnoresCaptionCase)
{
    // A 0.0001 difference in every limit counts as the same entry and 0.0002 in any one limit does
    // not. Captions match regardless of letter case, Cyrillic included.
    const Limits base{0, 100, 4, 20};
    const struct Case
    {
        const char* name;
        Limits other;
        const char* caption;
        bool same;
    } cases[] = {
        {"identical", base, "Давление", true},
        {"caption case differs", base, "ДАВЛЕНИЕ", true},
        {"caption differs", base, "Давление 2", false},
        {"every limit 0.0001 away", {0.0001, 100.0001, 4.0001, 19.9999}, "давление", true},
        {"one limit 0.0002 away", {0, 100, 4, 20.0002}, "Давление", false},
        {"low limit 0.0002 away", {-0.0002, 100, 4, 20}, "Давление", false},
    };
    TConversionList list;
    TConversionEntry* a = list.Add();
    TConversionEntry* b = list.Add();
    setLimits(*a, base);
    a->SetCaption("Давление");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLimits(*b, c.other);
        b->SetCaption(QString::fromUtf8(c.caption));
        // The comparison must give the same answer whichever entry it is called on.
        EXPECT_EQ(a->SameAs(*b), c.same);
        EXPECT_EQ(b->SameAs(*a), c.same);
    }
}

TEST(Conversions, AssignCopiesBothTables)
{
    TConversionList conversions;
    // Each item gets its own seed, so a copy that mixed up or dropped items would show in
    // propertyDifference.
    for (int seed : {1, 10, 100})
        fillWithDistinctValues(*conversions.Add(), seed);
    TConversionList conversionsCopy;
    conversionsCopy.Assign(conversions);
    EXPECT_EQ(propertyDifference(conversions, conversionsCopy), QString());

    TChannelConvTable channels;
    for (int seed : {2, 20, 200})
        fillWithDistinctValues(*channels.Add(), seed);
    TChannelConvTable channelsCopy;
    channelsCopy.Assign(channels);
    EXPECT_EQ(propertyDifference(channels, channelsCopy), QString());

    // Changing the copies' third items must leave the originals as they were, which shows that
    // Assign copies the items and does not share them.
    conversionsCopy.Items(2)->SetIRHigh(-1);
    channelsCopy.Items(2)->SetConvIndex(-1);
    EXPECT_NE(conversions.Items(2)->IRHigh(), -1);
    EXPECT_NE(channels.Items(2)->ConvIndex(), -1);
}
