/*
 * Tests for the controller model. A controller made by TTervixCollection::Add starts with factory
 * defaults, and its declared properties come in a fixed order, with only Debug carrying a default.
 * Assign deep-copies a controller but leaves its online flag alone, and block setters copy into
 * the sub-objects the controller owns. Assigning across unrelated classes throws EConvertError,
 * and ClearDebug and the model codes behave as listed. A fixture of four controllers checks
 * FindByName and FindByIP, and a last test copies a TControllerParametersList.
 */
#include "model/controllerparameters.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "support/modelfill.h"

#include <gtest/gtest.h>

TEST(TervixModel, NewControllerHasFactoryDefaults)
{
    TTervixCollection tervixs;
    TTervix* t = tervixs.Add();
    // The default model is TervixModel3, whose code is "X2", so the code does not follow the
    // enumerator's digit (see ModelCodes).
    EXPECT_EQ(t->Model(), TervixModel3);
    EXPECT_EQ(t->GetModelCode(), "X2");
    EXPECT_TRUE(t->Online());
    EXPECT_TRUE(t->Name().isEmpty());
    EXPECT_TRUE(t->SourceIP().isEmpty());
    EXPECT_FALSE(t->Debug());
    EXPECT_EQ(t->DebugPort(), 0);
    EXPECT_FALSE(t->UseOldVersionParam());
    EXPECT_FALSE(t->IgnoreAnswerIP());

    // The comm port and modem are references to objects the controller owns, and these checks pin
    // their factory values.
    const TCommProps& port = t->CommPort();
    EXPECT_EQ(port.BaudRate(), br57600);
    EXPECT_EQ(port.BitCount(), btc8);
    EXPECT_EQ(port.StopBits(), sbOne);
    EXPECT_EQ(port.Parity(), cpNone);
    EXPECT_EQ(port.FlowCtl(), fwcNone);
    EXPECT_EQ(port.Options(), 0);
    EXPECT_FALSE(port.Redirect());

    const TModemProps& modem = t->Modem();
    EXPECT_EQ(modem.Address(), 1);
    EXPECT_EQ(modem.ReadTimeout(), 1000);
    EXPECT_EQ(modem.ActivityTimeout(), 60000);
    EXPECT_EQ(modem.ActivityTimeoutFn2(), 30000u);
    EXPECT_EQ(modem.UseTimeoutFn2(), 0);
    EXPECT_EQ(modem.IecAddrLevel(), 4001u);
    EXPECT_EQ(modem.LevelQueryPeriod(), 1);
}

TEST(TervixModel, PropertiesAreDeclaredInDocumentOrder)
{
    // Order of TTervix's property declarations in its class info; adding, removing or moving a
    // property must update this list.
    const QStringList expected = {
        "Name", "SourceIP", "Subscribers", "IecAddressMap", "CommPort", "Modem", "Kompas", "Debug", "DebugIP",
        "DebugPort", "Servers", "ServersList", "Modbus", "Model", "Aist", "IecClients", "GranitClients", "TK113",
        "KonusDevices", "KonusPuPu", "Tm800aDevices", "Tm512Devices", "IcpDevices", "ModbusTCPDevices",
        "DynSyslogConfigured", "DynDebugIP", "DynDebugPort", "ServerChannelConv", "ServerConversions",
        "UseOldVersionParam", "IgnoreAnswerIP"};
    QStringList names;
    for (const TPropInfo* p : TTervix::staticClassInfo().properties())
        names << p->name;
    EXPECT_EQ(names, expected);
    // Only Debug declares a default, so only it may be left out of a document.
    for (const TPropInfo* p : TTervix::staticClassInfo().properties())
        EXPECT_EQ(p->defaultValue.has_value(), p->name == "Debug") << p->name.toStdString();
}

// Online is not among the declared properties, so a whole-property comparison cannot cover it and
// it is checked on its own.
TEST(TervixModel, AssignMakesAnIndependentDeepCopyWithoutOnline)
{
    TTervixCollection tervixs;
    TTervix* source = tervixs.Add();
    // Seed 1 gives the source distinct values, so any property Assign skipped would show up as a
    // non-empty propertyDifference.
    fillWithDistinctValues(*source, 1);
    // The source goes offline so that the copy still being online proves Assign does not carry the
    // flag.
    source->SetOnline(false);
    // An IEC client's copy keeps its own reserve peer and queue parameters
    // (see iecclients_test); give the source the values a new client has.
    for (int i = 0; i < source->IecClients().Count(); ++i) {
        TIecClient* client = source->IecClients().Items(i);
        client->SetIPReserve(QString());
        client->SetPortReserve(0);
        client->SetUseIPReserve(false);
        client->QueueParams().Clear();
    }

    TTervix* copy = tervixs.Add();
    copy->Assign(*source);
    // An empty string from propertyDifference means no declared property differs.
    EXPECT_EQ(propertyDifference(*source, *copy), QString());
    // IgnoreAnswerIP is false on a new controller, so true here must have come from the filled
    // source; it is also the last declared property.
    EXPECT_TRUE(copy->IgnoreAnswerIP());
    EXPECT_TRUE(copy->Online()) << "the online flag belongs to the watch, not to the copy";

    // Edits to the copy's nested blocks and name must not reach the source; equal values
    // afterwards would mean the two share sub-objects.
    copy->CommPort().SetBaudRate(br300);
    copy->Modem().SetAddress(77);
    copy->SetName(QStringLiteral("другой"));
    EXPECT_NE(source->CommPort().BaudRate(), br300);
    EXPECT_NE(source->Modem().Address(), 77);
    // The edits do show up as differences, so the comparison also walks into the nested blocks.
    EXPECT_NE(propertyDifference(*source, *copy), QString());
}

TEST(TervixModel, BlockSettersCopyIntoTheOwnedObject)
{
    TTervixCollection tervixs;
    TTervix* t = tervixs.Add();
    // The address is taken before the setter, so the next checks show SetCommPort copies values
    // into the existing object rather than replacing it.
    TCommProps* ownedPort = &t->CommPort();
    TCommProps other;
    other.SetBaudRate(br9600);
    t->SetCommPort(other);
    EXPECT_EQ(&t->CommPort(), ownedPort);
    EXPECT_EQ(t->CommPort().BaudRate(), br9600);
    // Changing the argument after the call leaves the controller unchanged, so no link to it is
    // kept.
    other.SetBaudRate(br300);
    EXPECT_EQ(t->CommPort().BaudRate(), br9600);
}

TEST(TervixModel, AssignFromAnUnrelatedClassIsRefused)
{
    TCommProps port;
    TModemProps modem;
    try {
        port.Assign(modem);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The message names the source class first, then the target.
        EXPECT_EQ(e.Message(), "Cannot assign a TModemProps to a TCommProps");
    }
    TTervixCollection tervixs;
    // A controller given a port is refused the same way.
    EXPECT_THROW(tervixs.Add()->Assign(port), EConvertError);
}

TEST(TervixModel, ClearDebugResetsTheDebugTarget)
{
    TTervixCollection tervixs;
    TTervix* t = tervixs.Add();
    t->SetDebug(true);
    t->SetDebugIP("10.0.0.1");
    t->SetDebugPort(514);
    t->ClearDebug();
    EXPECT_FALSE(t->Debug());
    EXPECT_TRUE(t->DebugIP().isEmpty());
    EXPECT_EQ(t->DebugPort(), 0);
}

// A single controller is reused, and SetModel overwrites the model for each row;
// TervixModelUnknown maps to an empty code.
TEST(TervixModel, ModelCodes)
{
    const struct {
        TTervixModel model;
        const char* code;
    } cases[] = {{TervixModel1, "X1"}, {TervixModel3, "X2"}, {TervixModel5, "X5"}, {TervixModel9, "X9"},
                 {TervixModelUnknown, ""}};
    TTervixCollection tervixs;
    TTervix* t = tervixs.Add();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        t->SetModel(c.model);
        EXPECT_EQ(t->GetModelCode(), QString::fromLatin1(c.code));
    }
}

// Controllers with indices 0 to 3: named at .10, unnamed at .11, named at .10 again, and one with
// neither. The shared address gives FindByIP two hits to walk.
class TervixCollectionSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        add("КП1", "192.168.0.10");
        add("", "192.168.0.11");
        add("Гранит", "192.168.0.10");
        add("", "");
    }
    void add(const char* name, const char* ip)
    {
        TTervix* t = tervixs.Add();
        t->SetName(QString::fromUtf8(name));
        t->SetSourceIP(QString::fromUtf8(ip));
    }
    // A null result (nothing found) becomes -1, so the tables can write misses as -1.
    int indexOf(const TTervix* t) const { return t ? t->Index() : -1; }

    TTervixCollection tervixs;
};

TEST_F(TervixCollectionSearch, FindByName)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"КП1", 0},          {"кп1", 0},   // letter case is ignored, Cyrillic too
        {"ГРАНИТ", 2},                     //
        {"192.168.0.11", 1},               // an unnamed controller is found by its address
        {"192.168.0.10", -1},              // a named one is not
        {"", 3},                           // an empty text matches only an empty key
        {"КП1 ", -1},                      // no trimming
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases imply one key per controller: its name, or its SourceIP when the name is
        // empty.
        EXPECT_EQ(indexOf(tervixs.FindByName(QString::fromUtf8(c.text))), c.expected);
    }
}

// FindByIP(ip, n) returns the n-th controller with that SourceIP, counted from 0 in index order,
// whatever the names. For .10, n=0 gives 0, n=1 gives 2, and n=2 gives null.
TEST_F(TervixCollectionSearch, FindByIPWalksEveryMatch)
{
    const struct {
        const char* ip;
        int n;
        int expected;
    } cases[] = {
        {"192.168.0.10", 0, 0}, {"192.168.0.10", 1, 2}, {"192.168.0.10", 2, -1},
        {"192.168.0.11", 0, 1}, {"192.168.0.11", 1, -1}, {"10.0.0.1", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ip) + " #" + std::to_string(c.n));
        EXPECT_EQ(indexOf(tervixs.FindByIP(QString::fromLatin1(c.ip), c.n)), c.expected);
    }
}

TEST(ControllerParameters, ItemsCopyAndHaveNoWritableId)
{
    TControllerParametersList list;
    TControllerParameters* p = list.Add();
    fillWithDistinctValues(*p, 5);
    TControllerParametersList copy;
    copy.Assign(list);
    // An assert rather than an expect, so Items(0) is never read from an empty copy.
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(propertyDifference(*p, *copy.Items(0)), QString());
    // The class info has no property named ID, so no ID can be set through the property machinery.
    EXPECT_EQ(TControllerParameters::staticClassInfo().findProperty("ID"), nullptr);
}
