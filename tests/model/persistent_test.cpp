/*
 * Tests the collection and property-table layer through three small local classes: Sample and its
 * subclass DerivedSample, held in the Samples collection, and the standalone Pauses. The
 * collection tests cover keeping item identity across Move, Delete and Insert, IDs that keep
 * growing, bounds errors, deep Assign and propertyDifference reports. The TClassInfo tests cover
 * range checks on integers by field width, and name lookup that ignores letter case and lets a
 * subclass hide an inherited name. They also cover a lookup that carries a position through a
 * document's property order, copied tables that must point into their own arrays, and concurrent
 * first lookups.
 */
#include "model/proptable.h"
#include "model/sysutils.h"
#include "support/modelfill.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The table order matters to the lookup tests below: ownProperties[0] is "Value" and
// ownProperties[1] is "Mode", and they are reached by those indices.
class Sample : public TCollectionItem
{
public:
    explicit Sample(TCollection* c) : TCollectionItem(c) {}
    static const TClassInfo& staticClassInfo()
    {
        // A function-local static, so the table is built once, on first call, and every caller
        // gets the same object; the lookup tests compare TPropInfo addresses taken from it.
        static const TClassInfo info = TClassInfoBuilder<Sample>("Sample", TCollectionItem::staticClassInfo())
                                           .integer("Value", &Sample::value)
                                           .integer("Mode", &Sample::mode)
                                           .itemFactory()
                                           .build();
        return info;
    }
    // Returning the static table lets code that holds only a base reference reach Sample's
    // properties.
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
    qint32 value = 0;
    quint8 mode = 0;
};

class Samples : public TCollectionOf<Sample>
{
};

// Declares "Mode" again, in other letters, and adds a name of its own.
class DerivedSample : public Sample
{
public:
    explicit DerivedSample(TCollection* c) : Sample(c) {}
    // Chained to Sample's table, so properties() lists Value and Mode from Sample, then MODE and
    // Extra. "MODE" is ownProperties[0] here and "Extra" is ownProperties[1].
    static const TClassInfo& staticClassInfo()
    {
        static const TClassInfo info =
            TClassInfoBuilder<DerivedSample>("DerivedSample", Sample::staticClassInfo())
                .integer("MODE", &DerivedSample::mode)
                .string("Extra", &DerivedSample::extra)
                .build();
        return info;
    }
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
    // This qint16 field hides Sample::mode, so "MODE" writes here while Sample's "Mode" entry
    // still writes the base quint8.
    qint16 mode = 0;
    QString extra;
};

// Two names of one length that share their last eight bytes.
class Pauses : public TPersistent
{
public:
    static const TClassInfo& staticClassInfo()
    {
        static const TClassInfo info = TClassInfoBuilder<Pauses>("Pauses", TPersistent::staticClassInfo())
                                           .integer("MainPauseTime", &Pauses::main)
                                           .integer("ResvPauseTime", &Pauses::reserve)
                                           .build();
        return info;
    }
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
    qint32 main = 0;
    qint32 reserve = 0;
};

// Item values in index order, so order changes can be checked with one list comparison.
QList<int> values(const Samples& s)
{
    QList<int> v;
    for (int i = 0; i < s.Count(); ++i)
        v << s.Items(i)->value;
    return v;
}

// Appends one item per value, in order, and returns the same collection.
Samples& filled(Samples& s, std::initializer_list<int> v)
{
    for (int x : v)
        s.Add()->value = x;
    return s;
}

} // namespace

TEST(Collection, ItemsKnowTheirIndexAndKeepTheirIdentity)
{
    Samples s;
    filled(s, {10, 20, 30});
    Sample* last = s.Items(2);
    EXPECT_EQ(last->Index(), 2);
    EXPECT_EQ(last->Collection(), &s);

    // Move(2, 0) takes the item at 2 to the front and shifts the others up: {10, 20, 30} becomes
    // {30, 10, 20}.
    s.Move(2, 0);
    EXPECT_EQ(values(s), (QList<int>{30, 10, 20}));
    EXPECT_EQ(last->Index(), 0) << "moving keeps the same object";
    // The item at index 1 holds 10; SetIndex(2) moves it to the end, giving {30, 20, 10}.
    s.Items(1)->SetIndex(2);
    EXPECT_EQ(values(s), (QList<int>{30, 20, 10}));

    s.Delete(1);
    EXPECT_EQ(values(s), (QList<int>{30, 10}));
    // Insert places a new item at the given index and returns it, so the count goes back to 3.
    EXPECT_EQ(s.Insert(1)->Index(), 1);
    EXPECT_EQ(s.Count(), 3);
}

TEST(Collection, IdsAreNeverReused)
{
    Samples s;
    filled(s, {1, 2});
    const int secondId = s.Items(1)->ID();
    // The deleted item had the highest ID, so the next ID cannot come from the count or from a
    // freed slot.
    s.Delete(1);
    EXPECT_GT(s.Add()->ID(), secondId);
}

TEST(Collection, IndexOutsideTheListRaisesListError)
{
    Samples s;
    filled(s, {1});
    // Covers a negative index, an index equal to the count and one well past it; the message
    // carries the bad index.
    for (int index : {-1, 1, 5}) {
        SCOPED_TRACE(index);
        try {
            s.Items(index);
            FAIL() << "no error";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(index));
        }
    }
    // With one item, index 1 is out of range for Delete and as a Move target too.
    EXPECT_THROW(s.Delete(1), EListError);
    EXPECT_THROW(s.Move(0, 1), EListError);
}

TEST(Collection, AssignReplacesTheItemsWithCopies)
{
    Samples a, b;
    filled(a, {1, 2, 3});
    filled(b, {9});
    // b's own item 9 is dropped rather than kept in front of the copies.
    b.Assign(a);
    EXPECT_EQ(values(b), (QList<int>{1, 2, 3}));
    // Changing the copy leaves the source alone, so Assign made new items rather than sharing
    // them.
    b.Items(0)->value = 100;
    EXPECT_EQ(a.Items(0)->value, 1);
    b.Assign(b);
    EXPECT_EQ(values(b), (QList<int>{100, 2, 3})) << "assigning to itself keeps the items";
}

// The read-back and copy tests hand the comparison a collection itself as often as an object that owns one:
// either way it names the first item and property that differ.
TEST(Collection, ComparisonNamesTheItemAndPropertyThatDiffer)
{
    Samples a, b;
    filled(a, {1, 2, 3});
    filled(b, {1, 2, 3});
    EXPECT_EQ(propertyDifference(a, b), "");
    b.Items(1)->mode = 7;
    // The report names the item index in brackets, the property, then the left and right values.
    EXPECT_EQ(propertyDifference(a, b), "[1].Mode: 0 != 7");
    b.Items(1)->mode = 0;
    b.Delete(2);
    // A count mismatch is reported as a Count difference.
    EXPECT_EQ(propertyDifference(a, b), "Count: 3 != 2");
}

TEST(PropertyTable, IntegerValuesAreCheckedAgainstTheFieldWidth)
{
    // "fits" is what toIntegerProperty returns and "stored" is what out then holds; every failing
    // case expects 0 there.
    const struct
    {
        TIntType type;
        qint64 value;
        bool fits;
        qint64 stored;
    } cases[] = {
        {TIntType::U8, 255, true, 255},
        {TIntType::U8, 256, false, 0},
        {TIntType::U8, -1, false, 0},
        {TIntType::S8, -128, true, -128},
        {TIntType::S16, 32768, false, 0},
        {TIntType::U16, 65535, true, 65535},
        {TIntType::S32, 2147483648LL, false, 0},
        // unsigned 32-bit values above 2^31 come back from their negative text form
        {TIntType::U32, -1, true, 4294967295LL},
        {TIntType::U32, 4294967295LL, true, 4294967295LL},
        {TIntType::U32, 4294967296LL, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        qint64 out = 0;
        EXPECT_EQ(toIntegerProperty(c.type, c.value, out), c.fits);
        EXPECT_EQ(out, c.stored);
    }
}

TEST(PropertyTable, LookupIgnoresLetterCaseAndASubclassHidesAnInheritedName)
{
    const TClassInfo& base = Sample::staticClassInfo();
    const TClassInfo& derived = DerivedSample::staticClassInfo();
    // Sample's "Mode"; it is expected from the base table but hidden in the derived one.
    const TPropInfo* baseMode = &base.ownProperties[1];
    const TPropInfo* derivedMode = &derived.ownProperties[0];
    const struct
    {
        const TClassInfo& info;
        QString name;
        const TPropInfo* expected;
    } cases[] = {
        {base, "value", &base.ownProperties[0]},
        {base, "MoDe", baseMode},
        {base, "Extra", nullptr},
        {derived, "VALUE", &base.ownProperties[0]},
        {derived, "mode", derivedMode},
        {derived, "extra", &derived.ownProperties[1]},
        {derived, "Extr", nullptr},
        {derived, "Extras", nullptr},
        {derived, "", nullptr},
        {derived, QStringLiteral("Extrа"), nullptr}, // the last letter is Cyrillic
    };
    for (const auto& c : cases) {
        // Each case runs both lookups, the QString one and the Latin-1 byte one, and they must
        // agree.
        SCOPED_TRACE((c.info.name + "." + c.name).toStdString());
        EXPECT_EQ(c.info.findProperty(c.name), c.expected);
        EXPECT_EQ(c.info.findPropertyByLatin1(c.name.toLatin1()), c.expected);
    }
    // Every property is listed, the inherited ones first.
    EXPECT_EQ(derived.properties(), (std::vector<const TPropInfo*>{&base.ownProperties[0], baseMode,
                                                                   derivedMode, &derived.ownProperties[1]}));
}

// Documents name an object's properties in table order; a lookup that looks there first still finds
// what the plain lookup finds when a name is hidden, out of order, spelt in another case or unknown.
TEST(PropertyTable, LookupInDocumentOrderFindsWhatThePlainLookupFinds)
{
    const TClassInfo& base = Sample::staticClassInfo();
    const TClassInfo& derived = DerivedSample::staticClassInfo();
    const struct
    {
        QByteArray name;
        const TPropInfo* expected;
        qsizetype positionAfter;
    } steps[] = {
        {"Value", &base.ownProperties[0], 1},
        {"Mode", &derived.ownProperties[0], 3}, // the next in order is the hidden inherited "Mode"
        {"Extra", &derived.ownProperties[1], 4},
        {"Value", &base.ownProperties[0], 1},
        {"MODE", &derived.ownProperties[0], 3},
        {"Mod", nullptr, 3},
        {"extra", &derived.ownProperties[1], 4},
    };
    // The position is an index into derived.properties() (Value, Mode, MODE, Extra) and carries
    // over from step to step. After a hit it is set to the hit's index plus one, and after a miss
    // it stays as it was. Trace: Value is found at 0, giving 1. At 1 the next entry is the hidden
    // base "Mode", so the derived MODE at 2 must be returned, giving 3. Extra gives 4. "Mod"
    // misses and leaves 3.
    qsizetype position = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name.toStdString());
        EXPECT_EQ(derived.findPropertyByLatin1(step.name, position), step.expected);
        EXPECT_EQ(position, step.positionAfter);
    }
}

// A document that leaves a property out names the one after it where the left-out one is expected: the
// guess takes the name only when it is the same, not when it merely ends alike.
TEST(PropertyTable, LookupInDocumentOrderTakesNoNameForAnotherThatEndsAlike)
{
    const TClassInfo& info = Pauses::staticClassInfo();
    const TPropInfo* main = &info.ownProperties[0];
    const TPropInfo* reserve = &info.ownProperties[1];
    const struct
    {
        QByteArray name;
        qsizetype positionBefore;
        const TPropInfo* expected;
    } cases[] = {
        {"ResvPauseTime", 0, reserve}, {"MainPauseTime", 1, main},    {"MainPauseTime", 0, main},
        {"mainpausetime", 0, main},    {"ResvPauseTime", 1, reserve}, {"XxxxPauseTime", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " at " + std::to_string(c.positionBefore));
        // Each case starts from its own position; where the position ends up is not checked here.
        qsizetype position = c.positionBefore;
        EXPECT_EQ(info.findPropertyByLatin1(c.name, position), c.expected);
    }
}

TEST(PropertyTable, ACopiedTableLooksUpItsOwnProperties)
{
    const TClassInfo& original = DerivedSample::staticClassInfo();
    original.findProperty("Extra"); // the original's lookup is built before the copy
    const TClassInfo copy = original;
    // The copy must return pointers into its own ownProperties, not into the original's, even
    // though the original's lookup already existed when it was copied.
    EXPECT_EQ(copy.findProperty("Extra"), &copy.ownProperties[1]);
    EXPECT_EQ(copy.properties().back(), &copy.ownProperties[1]);
    EXPECT_EQ(original.findProperty("Extra"), &original.ownProperties[1]);
}

TEST(PropertyTable, FirstLookupsFromSeveralThreadsAgree)
{
    // As a copy, its lookup is built on first use, so the threads below race that first build.
    const TClassInfo table = DerivedSample::staticClassInfo(); // a copy: its lookup is not built yet
    std::vector<const TPropInfo*> found(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&, i] { found[i] = table.findPropertyByLatin1("extra"); });
    for (std::thread& t : threads)
        t.join();
    for (const TPropInfo* p : found)
        EXPECT_EQ(p, &table.ownProperties[1]);
}
