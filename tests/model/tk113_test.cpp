/*
 * Tests for the TTK113 block: its properties with their defaults, including those of a new TS
 * group and TU record. The five boolean flags exist only as bits of the Options word, and
 * ReserveMaster and ReserveSlave exclude each other. SetDefaults empties the lists, and Assign
 * makes a deep copy that keeps the source's reserve role. listProperties renders each property as
 * name, type and value, with a nested list shown as obj and its item count.
 */
#include "model/tk113.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

#include <functional>

TEST(TK113Model, NewBlockListsItsPropertiesInDocumentOrder)
{
    TTK113 tk;
    // All four lists start empty (obj <0>), so a new block has no groups and no TU records.
    EXPECT_EQ(listProperties(tk), lines({
                                      "ReceiveTimeout u16 8000",
                                      "LinkStateIecAddr u32 2001",
                                      "LinkTimeout u32 60",
                                      "DgmCounterIecAddr u32 0",
                                      "ErrCounterIecAddr u32 0",
                                      "DisableModemProto bool False",
                                      "UseDecontTu bool False",
                                      "IgnoreDeviceTime bool False",
                                      "TsGroups obj <0>",
                                      "TITGroups obj <0>",
                                      "TIIGroups obj <0>",
                                      "TuTable obj <0>",
                                      "ReserveMaster bool False",
                                      "ReserveSlave bool False",
                                      "ReserveEnablePause u32 5000",
                                  }));
    // Every flag is false, and the flags are held only in Options, so the word is 0.
    EXPECT_EQ(tk.Options(), 0u);

    EXPECT_EQ(listProperties(*tk.TsGroups().Add()), lines({
                                                        "KPNum u8 1",
                                                        "PortNum u16 1",
                                                        "IecAddr u32 1",
                                                        "Desctription str ''",
                                                    }));
    EXPECT_EQ(listProperties(*tk.TuTable().Add()), lines({
                                                       "IecAddr u32 5001",
                                                       "RecvNum u8 1",
                                                       "SendNum u8 1",
                                                       "PortNum u16 1",
                                                       "ChannelNum u16 1",
                                                       "ExecTime u16 1000",
                                                       "Desctription str ''",
                                                       "ChannelCount u16 1",
                                                   }));
}

// Each setter sets or clears just its own mask bit: 0x01, 0x02, 0x04, 0x08 and 0x10 in table
// order.
TEST(TK113Model, FlagsAreBitsOfTheOptionsWord)
{
    const struct
    {
        const char* name;
        // std::function lets a member-function pointer be called as c.set(tk, value).
        std::function<void(TTK113&, bool)> set;
        quint32 mask;
    } cases[] = {
        {"DisableModemProto", &TTK113::SetDisableModemProto, 0x01},
        {"UseDecontTu", &TTK113::SetUseDecontTu, 0x02},
        {"IgnoreDeviceTime", &TTK113::SetIgnoreDeviceTime, 0x04},
        {"ReserveMaster", &TTK113::SetReserveMaster, 0x08},
        {"ReserveSlave", &TTK113::SetReserveSlave, 0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTK113 tk;
        tk.SetOptions(0x100); // a bit without a property stays put
        c.set(tk, true);
        // For ReserveMaster this is 0x100 | 0x08 = 0x108, and clearing it returns the word to
        // 0x100.
        EXPECT_EQ(tk.Options(), 0x100 | c.mask);
        c.set(tk, false);
        EXPECT_EQ(tk.Options(), 0x100u);
    }
}

// Sequences of setter calls (M = ReserveMaster, S = ReserveSlave, lower case
// for false) on a block whose other flags are all set.
TEST(TK113Model, ReservePairExcludesEachOther)
{
    // Setting one role true clears the other, while setting a role false leaves the other alone.
    // So "MS" ends as slave only and "Mm" as neither.
    const struct
    {
        const char* steps;
        bool master, slave;
    } cases[] = {
        {"M", true, false},  {"S", false, true},  {"MS", false, true},  {"SM", true, false},
        {"Ms", true, false}, {"Sm", false, true}, {"Mm", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        TTK113 tk;
        // Bits 0x01 to 0x04 are the three non-reserve flags, set here so their survival can be
        // checked after the reserve steps.
        tk.SetOptions(0x07);
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'M' || *s == 'm')
                tk.SetReserveMaster(*s == 'M');
            else
                tk.SetReserveSlave(*s == 'S');
        }
        EXPECT_EQ(tk.ReserveMaster(), c.master);
        EXPECT_EQ(tk.ReserveSlave(), c.slave);
        EXPECT_EQ(tk.Options() & 0x07, 0x07u) << "the other flags are untouched";
    }
}

TEST(TK113Model, SetDefaultsEmptiesTheListsAndRestoresTheFactoryValues)
{
    TTK113 tk;
    fillWithDistinctValues(tk, 3);
    // Seed 3 must add TU records, or emptying the table would go untested.
    ASSERT_GT(tk.TuTable().Count(), 0);
    tk.SetDefaults();
    // A freshly constructed block is the reference for the factory values.
    TTK113 fresh;
    EXPECT_EQ(propertyDifference(tk, fresh), QString());
    EXPECT_EQ(tk.Options(), 0u);
}

TEST(TK113Model, AssignMakesAnIndependentDeepCopy)
{
    TTK113 source;
    fillWithDistinctValues(source, 5);
    TTK113 copy;
    copy.Assign(source);
    EXPECT_EQ(propertyDifference(source, copy), QString());

    // Items(1) needs at least two TU records from seed 5; the edits prove the copy owns new items
    // rather than sharing the source's.
    copy.TsGroups().Items(0)->SetDesctription(QStringLiteral("копия"));
    copy.TuTable().Items(1)->SetExecTime(4000);
    EXPECT_NE(source.TsGroups().Items(0)->Desctription(), QStringLiteral("копия"));
    EXPECT_NE(source.TuTable().Items(1)->ExecTime(), 4000);
}

// Assign (like loading a document) goes through the setters in table order;
// whichever of the pair the source has must arrive, not the later one.
TEST(TK113Model, AssignCarriesTheReserveRoleOfTheSource)
{
    // ReserveMaster is declared before ReserveSlave. For a master source the copy gets
    // master=true, which clears slave, then slave=false, which leaves master alone. For a slave
    // source it gets master=false, then slave=true, which clears master. Either way the source's
    // role survives the opposite starting role.
    for (const bool master : {true, false}) {
        SCOPED_TRACE(master ? "master" : "slave");
        TTK113 source;
        source.SetReserveMaster(master);
        source.SetReserveSlave(!master);
        TTK113 copy;
        copy.SetReserveSlave(master);
        copy.SetReserveMaster(!master);
        copy.Assign(source);
        EXPECT_EQ(copy.ReserveMaster(), master);
        EXPECT_EQ(copy.ReserveSlave(), !master);
    }
}
