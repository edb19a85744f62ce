/*
 * Tests TResolveNodes, a list of named nodes that each hold TResolveItems of name and kind pairs
 * with resolution state. Nodes are found by name regardless of letter case, and items only by
 * exact name and kind. New items start zeroed and unresolved. UnresolvedCount sums over every
 * node, ClearResolved resets the flags, and the count must not wrap at 65536.
 */
#include "model/resolvenodes.h"

#include <gtest/gtest.h>

class ResolveStore : public ::testing::Test
{
protected:
    // Two nodes: the first holds "Ток" twice with kinds 0 and 1, plus "Напряжение"; the second,
    // named by an address, holds one item. That makes four unresolved items in all.
    void SetUp() override
    {
        TResolveNode* kp1 = nodes.Add(QStringLiteral("КП1"));
        kp1->Items().Add(QStringLiteral("Ток"), 0);
        kp1->Items().Add(QStringLiteral("Напряжение"), 0);
        kp1->Items().Add(QStringLiteral("Ток"), 1);
        TResolveNode* byAddress = nodes.Add(QStringLiteral("192.168.0.10"));
        byAddress->Items().Add(QStringLiteral("ts1"), 0);
    }

    TResolveNodes nodes;
};

TEST_F(ResolveStore, NodesAreFoundIgnoringCase)
{
    const struct
    {
        const char* name;
        int index; // -1: not found
    } cases[] = {{"КП1", 0}, {"кп1", 0}, {"192.168.0.10", 1}, {"КП", -1}, {"КП1 ", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TResolveNode* found = nodes.Find(QString::fromUtf8(c.name));
        EXPECT_EQ(found, c.index < 0 ? nullptr : nodes.Items(c.index));
    }
}

TEST_F(ResolveStore, ItemsAreFoundByExactNameAndKind)
{
    const TResolveItems& items = nodes.Items(0)->Items();
    const struct
    {
        const char* name;
        quint8 kind;
        int index;
    } cases[] = {{"Ток", 0, 0}, {"Ток", 1, 2}, {"Напряжение", 0, 1}, {"ток", 0, -1}, {"Напряжение", 1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TResolveItem* found = items.Find(QString::fromUtf8(c.name), c.kind);
        EXPECT_EQ(found, c.index < 0 ? nullptr : items.Items(c.index));
    }
}

TEST_F(ResolveStore, AddedEntriesStartEmptyAndUnresolved)
{
    // Index 2 is the kind-1 "Ток".
    const TResolveItem* item = nodes.Items(0)->Items().Items(2);
    EXPECT_EQ(item->Name(), QStringLiteral("Ток"));
    EXPECT_EQ(item->Kind(), 1);
    EXPECT_EQ(item->Count(), 0);
    EXPECT_EQ(item->Address(), 0);
    EXPECT_FALSE(item->Resolved());
    EXPECT_FALSE(item->IsBit());
    EXPECT_EQ(item->Bit(), 0);
    EXPECT_EQ(nodes.Add(QStringLiteral("пустой"))->Items().Count(), 0);
}

TEST_F(ResolveStore, UnresolvedCountCoversEveryNode)
{
    EXPECT_EQ(nodes.UnresolvedCount(), 4);
    // One item resolved in each node leaves 4 - 2 = 2.
    nodes.Items(0)->Items().Items(1)->SetResolved(true);
    nodes.Items(1)->Items().Items(0)->SetResolved(true);
    EXPECT_EQ(nodes.UnresolvedCount(), 2);
    // ClearResolved puts every item back to unresolved across all nodes.
    nodes.ClearResolved();
    EXPECT_EQ(nodes.UnresolvedCount(), 4);
    // An empty store has no unresolved items.
    EXPECT_EQ(TResolveNodes().UnresolvedCount(), 0);
}

// A 16-bit counter would wrap to 0 here and report everything resolved.
TEST(ResolveStoreSize, UnresolvedCountDoesNotWrapAt65536)
{
    TResolveNodes nodes;
    TResolveItems& items = nodes.Add(QStringLiteral("big"))->Items();
    for (int i = 0; i < 65536; ++i)
        items.Add(QString(), 0);
    EXPECT_EQ(nodes.UnresolvedCount(), 65536);
}
