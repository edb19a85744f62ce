// Address and framing fields whose stored text is too long to edit: shown cut and read-only, they are no
// value to check, so the page's other fields apply and the field keeps its stored text; a page that shows
// such a text and then a short one takes what the user types into the short one.

#include "app/trxkinds.h"
#include "editor/showntext.h"
#include "model/granit.h"
#include "model/iecclients.h"
#include "model/modbustcp.h"
#include "model/servers.h"
#include "model/subscribers.h"
#include "model/tervix.h"
#include "support/pageharness.h"
#include "support/qstringprint.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Case
{
    const char* what;
    int kind;
    // Adds the object the page shows to controller t, ready to show the field.
    std::function<TPersistent*(TTervix& t)> object;
    const char* field;
    const char* property;
    const char* shortText; // a text the field can edit
    const char* typed;     // typed over the short text
    // Another field of the page, edited and applied with it.
    const char* otherField;
    const char* otherProperty;
    const char* otherTyped;
};

TIecClient* addLink(TTervix& t)
{
    TIecClient* link = t.IecClients().Add();
    link->SetSlave(true);
    link->SetLan(true);
    link->SetUseIPReserve(true);
    link->SetIP(QStringLiteral("10.0.0.3"));
    link->SetIPReserve(QStringLiteral("10.0.0.4"));
    return link;
}

TGranitClient* addGranit(TTervix& t, bool kp)
{
    TGranitClient* client = t.GranitClients().Add();
    client->SetSlave(kp);
    client->SetDefaults();
    return client;
}

const Case kCases[] = {
    {"subscriber", TrxKind::Subscriber, [](TTervix& t) { return t.Subscribers().Add(); }, "IPEdit", "IP",
     "10.0.0.1", "10.0.0.7", "PortEdit", "Port", "1234"},
    {"server", TrxKind::Server, [](TTervix& t) { return t.Servers().Add(); }, "IPEdit", "IP", "10.0.0.1",
     "10.0.0.7", "PortEdit", "Port", "1234"},
    {"controller", TrxKind::Tervix, [](TTervix& t) { return &t; }, "AddressEdit", "SourceIP", "10.0.0.1",
     "10.0.0.7", "NameEdit", "Name", "ПС"},
    {"controller's debug output", TrxKind::Tervix,
     [](TTervix& t) {
         t.SetDebug(true);
         return &t;
     },
     "DebugIPEdit", "DebugIP", "10.0.0.1", "10.0.0.7", "NameEdit", "Name", "ПС"},
    {"Modbus TCP device", TrxKind::ModbusTCPDevice, [](TTervix& t) { return t.ModbusTCPDevices().Add(); },
     "edIP_Address", "IP", "10.0.0.1", "10.0.0.7", "edIP_Port", "Port", "1502"},
    {"IEC link", TrxKind::IecDevice, [](TTervix& t) { return addLink(t); }, "IPEdit", "IP", "10.0.0.1",
     "10.0.0.7", "PortEdit", "Port", "2405"},
    {"IEC link's reserve", TrxKind::IecDevice, [](TTervix& t) { return addLink(t); }, "IPEditReserve",
     "IPReserve", "10.0.0.1", "10.0.0.7", "PortEdit", "Port", "2405"},
    {"Granit device", TrxKind::GranitPU, [](TTervix& t) { return addGranit(t, false); }, "EditMeandrIn",
     "MeandrIn", "0AAA", "0BBB", "SpinEditAddr", "Address", "9"},
    {"Granit KP", TrxKind::GranitKP, [](TTervix& t) { return addGranit(t, true); }, "EditPreamble",
     "MessPreamble", "0AAA", "0BBB", "SpinEditAddr", "Address", "9"},
};

QString propertyText(const TPersistent& object, const char* name)
{
    const TPropInfo* p = object.classInfo().findProperty(QString::fromLatin1(name));
    EXPECT_NE(p, nullptr) << name;
    if (!p)
        return QString();
    return p->kind == TPropKind::String ? p->getStr(object) : QString::number(p->getOrd(object));
}

void setPropertyText(TPersistent& object, const char* name, const QString& text)
{
    const TPropInfo* p = object.classInfo().findProperty(QString::fromLatin1(name));
    ASSERT_NE(p, nullptr) << name;
    p->setStr(object, text);
}

// 40 000 characters of what the field holds: digits for an address, hex digits for a framing text.
QString tooLong(const Case& c)
{
    return QString(40000, QLatin1Char(c.shortText[1]));
}

TEST(LongFieldsTest, AFieldTooLongToEditKeepsItsTextAndTheOtherFieldsApply)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TTervixCollection controllers;
        TTervix& t = *controllers.Add();
        TPersistent* object = c.object(t);
        const QString stored = tooLong(c);
        setPropertyText(*object, c.property, stored);
        PageHarness h;
        TPropertyFrame* page = h.Bind<TPropertyFrame>(c.kind, object);
        ASSERT_TRUE(page);
        auto* field = h.find<QLineEdit>(QString::fromLatin1(c.field));
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->isReadOnly());
        retypeText(h.find<QWidget>(QString::fromLatin1(c.otherField)), QString::fromUtf8(c.otherTyped));
        EXPECT_TRUE(h.Apply()) << h.errors().join(u'|').toStdString();
        EXPECT_TRUE(propertyText(*object, c.property) == stored);
        EXPECT_EQ(propertyText(*object, c.otherProperty), QString::fromUtf8(c.otherTyped));
    }
}

// The page of the next object of a kind is the same page: a field that showed a text cut edits the next
// object's short text again.
TEST(LongFieldsTest, AFieldThatShowedATextCutTakesWhatIsTypedForTheNextObject)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TTervixCollection controllers;
        TTervix& first = *controllers.Add();
        TTervix& second = *controllers.Add();
        TPersistent* longOne = c.object(first);
        TPersistent* shortOne = c.object(second);
        setPropertyText(*longOne, c.property, tooLong(c));
        setPropertyText(*shortOne, c.property, QString::fromLatin1(c.shortText));
        PageHarness h;
        ASSERT_TRUE(h.Bind<TPropertyFrame>(c.kind, longOne));
        ASSERT_TRUE(h.Bind<TPropertyFrame>(c.kind, shortOne));
        auto* field = h.find<QLineEdit>(QString::fromLatin1(c.field));
        ASSERT_TRUE(field);
        EXPECT_FALSE(field->isReadOnly());
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shortText));
        retypeText(field, QString::fromLatin1(c.typed));
        EXPECT_TRUE(h.Apply()) << h.errors().join(u'|').toStdString();
        EXPECT_EQ(propertyText(*shortOne, c.property), QString::fromLatin1(c.typed));
        EXPECT_TRUE(propertyText(*longOne, c.property) == tooLong(c));
    }
}

} // namespace
