/*
 * Tests the IEC address map entries: the defaults a new entry lists, and that copying a whole map
 * or a single entry carries the published properties but never the Unresolved mark, which stays
 * with whichever entry had it.
 */
#include "model/iecaddressmap.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

TEST(IecAddressMapModel, NewEntryIsAnUnconvertedTsEntry)
{
    TIECAddressMap map;
    const TIECAddressEntry* entry = map.Add();
    EXPECT_EQ(listProperties(*entry), lines({
                                          "SourceType enum IecSourceTS",
                                          "SourceAddress u16 0",
                                          "SourceBit u8 0",
                                          "IECAddress u32 0",
                                          "Conversion enum IecConversionNone",
                                          "Source str ''",
                                          "Comment str ''",
                                      }));
    EXPECT_EQ(entry->Unresolved(), 0);
}

TEST(IecAddressMapModel, AssignCopiesTheEntriesButNotTheirResolutionMark)
{
    TIECAddressMap source;
    for (int seed : {2, 20, 200})
        fillWithDistinctValues(*source.Add(), seed);
    // Only the first source entry is marked, to show that the mark is not carried into the new
    // map.
    source.Items(0)->SetUnresolved(1);

    TIECAddressMap copy;
    copy.Assign(source);
    EXPECT_EQ(propertyDifference(source, copy), QString());
    EXPECT_EQ(copy.Items(0)->Unresolved(), 0);

    TIECAddressEntry* marked = copy.Items(1);
    marked->SetUnresolved(1);
    // Assigning onto an entry that is already marked keeps its mark, while the other values, such
    // as Source, are overwritten.
    marked->Assign(*source.Items(2));
    EXPECT_EQ(marked->Unresolved(), 1) << "the mark belongs to the resolution in progress";
    EXPECT_EQ(marked->Source(), source.Items(2)->Source());

    // A change to a copied entry must not reach the source entry.
    copy.Items(2)->SetComment(QStringLiteral("другой"));
    EXPECT_NE(source.Items(2)->Comment(), QStringLiteral("другой"));
}
