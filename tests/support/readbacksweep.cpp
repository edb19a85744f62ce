#include "support/readbacksweep.h"

#include "app/trxkinds.h"
#include "editor/configframe.h"
#include "editor/propertyframe.h"
#include "model/granit.h"
#include "model/kompas.h"
#include "model/modbus.h"
#include "model/servers.h"
#include "model/streaming.h"
#include "model/tervix.h"
#include "support/modelfill.h"
#include "support/pagefields.h"
#include "support/pageharness.h"
#include "pages/vclspinedit.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString filesFault(const TParamFiles& files, TTervix& t)
{
    try {
        const QStringList differing = differingFiles(files, writeParamFiles(t));
        return differing.isEmpty() ? QString() : QStringLiteral("files differ: ") + differing.join(u"; ");
    } catch (const Exception& e) {
        return QStringLiteral("files refused: ") + e.Message();
    }
}

// The checks every outcome shares: the files and the document's text as read back.
void checkUnchanged(QStringList& faults, const TParamFiles& files, ReadBackDocument& doc,
                    const QByteArray& textBefore)
{
    if (const QString fault = filesFault(files, *doc.t); !fault.isEmpty())
        faults << fault;
    if (const QStringList lines = differingLines(textBefore, doc.text()); !lines.isEmpty())
        faults << QStringLiteral("document text differs: ") + lines.join(u"; ");
}

// Whether the message refuses what was typed, naming the field: it quotes the text typed and names the
// field by one of its captions (or by the caption's words before a parenthesis or comma), or, where the
// page calls the field otherwise than the label beside it says, by a quoted name of its own.
bool refusesTyped(const QString& message, const QString& typed, const QStringList& captions)
{
    if (!message.contains(typed))
        return false;
    for (const QString& caption : captions) {
        const QString head = caption.section(u'(', 0, 0).section(u',', 0, 0).trimmed();
        if (message.contains(caption, Qt::CaseInsensitive) ||
            (!head.isEmpty() && message.contains(head, Qt::CaseInsensitive)))
            return true;
    }
    static const QRegularExpression namedField(QStringLiteral("пол[ея] \"[^\"]+\""));
    return captions.isEmpty() || namedField.match(message).hasMatch();
}

// Where the field may hold the number typed (a float), the refusal may come from what the number makes of
// the rest of its grid row, now that the row is edited and checked (a range whose ends no longer rise),
// naming the row; or the page asked about the change and the user declined it.
bool refusesRowOrAsked(const QString& message, bool asked)
{
    return asked || message.contains(QStringLiteral("строке 1"));
}

// The first Granit device of a side, as the tree shows it with the KP page (a device read from grankp.dat)
// or with the device page; null where the controller holds none.
TPersistent* granitDevice(TTervix& t, bool slave)
{
    for (int i = 0; i < t.GranitClients().Count(); ++i)
        if (t.GranitClients().Items(i)->Slave() == slave)
            return t.GranitClients().Items(i);
    return nullptr;
}

} // namespace

ReadBackDocument::ReadBackDocument() : t(controllers.Add())
{
    TTervix& supplier = *controllers.Add();
    supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
    TKompasDevice& device = *supplier.Kompas().Devices().Add();
    device.SetName(QStringLiteral("D1"));
    device.SetStartingAddressTS(2000);
}

QByteArray ReadBackDocument::text() const
{
    return ComponentToText(doc);
}

void fillFilesOfEveryPage(TTervix& t)
{
    fillEveryParamBlock(t);
    t.GranitClients().Add()->SetSlave(true);
    t.Modbus().Devices().Items(0)->Subscrs().Add();
}

const std::vector<SweepPage>& sweepPages()
{
    static const std::vector<SweepPage> pages = {
        {"Controller", TrxKind::Tervix},
        {"SerialPort", TrxKind::CommPort},
        {"Modem", TrxKind::Modem},
        {"Subscriber", TrxKind::Subscriber},
        {"Subscription", TrxKind::Subscription},
        {"Server", TrxKind::Server},
        {"ServersList", TrxKind::ServersList},
        {"ClientSubscription", TrxKind::ClientSubscr},
        {"ClientSubscriptionMap", TrxKind::ClientSubscr,
         [](TTervix& t) -> TPersistent* { return t.Servers().Items(0)->Subscrs().Items(1); }},
        {"Kompas", TrxKind::KompasRoot},
        {"KompasDevice", TrxKind::KompasDevice},
        {"ModbusDevice", TrxKind::ModbusDevice},
        {"ModbusSubscription", TrxKind::ModbusSubscription},
        {"ModbusTcp", TrxKind::ModbusTCPDevice},
        {"ServersConversion", TrxKind::ServerConv},
        {"Aist", TrxKind::Aist},
        {"Granit", TrxKind::GranitRoot},
        // A set may hold no device of one side: the tree then shows no such page.
        {"GranitPu", TrxKind::GranitPU, [](TTervix& t) { return granitDevice(t, false); }},
        {"GranitKp", TrxKind::GranitKP, [](TTervix& t) { return granitDevice(t, true); }},
        {"Iec", TrxKind::IecRoot},
        {"IecDevice", TrxKind::IecDevice},
        {"IecDeviceSecond", TrxKind::IecDevice,
         [](TTervix& t) -> TPersistent* { return t.IecClients().Items(1); }},
        {"Tk113", TrxKind::TK113},
        {"Konus", TrxKind::KonusRoot},
        {"KonusPu", TrxKind::KonusPu},
        {"KonusPuPu", TrxKind::KonusPuPu},
        {"TM800A", TrxKind::TM800ADevice},
        {"TM512", TrxKind::TM512Device},
        {"Icp", TrxKind::IcpDevice},
    };
    return pages;
}

const char* sweepCheckName(SweepCheck check)
{
    switch (check) {
    case SweepCheck::Unedited:
        return "applied without an edit";
    case SweepCheck::DoNothingEdit:
        return "do-nothing edit";
    case SweepCheck::Refusal:
        return "refused value";
    }
    return "?";
}

TParamFiles sweepFiles(quint64 seed)
{
    ReadBackDocument start;
    fillFilesOfEveryPage(*start.t);
    return randomParamFiles(*start.t, seed);
}

PageSweep::PageSweep() : m_harness(std::make_unique<PageHarness>()) {}

PageSweep::~PageSweep() = default;

QStringList PageSweep::faults(const TParamFiles& files, const SweepPage& page, SweepCheck check, quint64 seed)
{
    QStringList faults;
    ReadBackDocument& doc = m_documents.emplace_back();
    if (const QStringList log = importParamFiles(*doc.t, files); !log.isEmpty())
        return {QStringLiteral("the files do not import: ") + log.join(u"; ")};
    // A set whose counts took every object of the kind away has nothing to show on its page.
    TPersistent* object = nullptr;
    try {
        object = page.object ? page.object(*doc.t) : PageObject(*doc.t, page.kind);
    } catch (const Exception&) {
        return {};
    }
    if (!object)
        return {};
    const QByteArray textBefore = doc.text();
    PageHarness& h = *m_harness;
    // What the check before left pending stays with its own document.
    h.frame()->SetPageModified(false);
    if (!h.Bind<TPropertyFrame>(page.kind, object))
        return {QStringLiteral("no page")};
    const qsizetype errorsBefore = h.errors().size();
    const qsizetype asksBefore = h.boxes().texts().size();
    const auto newErrors = [&] { return h.errors().mid(errorsBefore); };
    const QList<QWidget*> controls = inputControls(h.page());

    if (check == SweepCheck::Refusal) {
        // The first control from the one the seed picks that takes a number it cannot hold.
        const qsizetype count = controls.size();
        for (qsizetype i = 0; i < count; ++i) {
            QWidget* control = controls[qsizetype((seed + quint64(i)) % quint64(count))];
            showControl(control);
            int column = 0;
            QString typed;
            if (!control->isVisible() || !typeRefusedNumber(control, &column, &typed))
                continue;
            const QStringList captions = fieldCaptions(control, column);
            const QString field = QStringLiteral("%1 \"%2\"").arg(controlName(control), captions.join(u'/'));
            // A grid may refuse the cell as the edit ends; the apply then stores what the grid kept.
            const QStringList refusedAtEntry = newErrors();
            const bool pageModified = h.frame()->PageModified();
            const bool documentModified = h.frame()->Modified();
            const bool applied = h.Apply();
            const QStringList errors = newErrors();
            if (errors.isEmpty()) {
                // No field a spin edits holds such a number; one typed into a line edit or a cell may be
                // what the field takes (a float).
                if (qobject_cast<VclSpinEdit*>(control))
                    faults << QStringLiteral("%1: %2 was taken").arg(field, typed);
                else
                    return faults;
            } else if (errors.size() != 1 ||
                       !(refusesTyped(errors.first(), typed, captions) ||
                         (!qobject_cast<VclSpinEdit*>(control) &&
                          refusesRowOrAsked(errors.first(), h.boxes().texts().size() > asksBefore)))) {
                faults << QStringLiteral("%1: %2 refused with %3").arg(field, typed, errors.join(u" | "));
            } else if (refusedAtEntry.isEmpty() && (applied || h.frame()->PageModified() != pageModified ||
                                                    h.frame()->Modified() != documentModified)) {
                faults << QStringLiteral("%1: changed flags %2/%3 became %4/%5")
                              .arg(field)
                              .arg(pageModified)
                              .arg(documentModified)
                              .arg(h.frame()->PageModified())
                              .arg(h.frame()->Modified());
            }
            QStringList unchanged;
            checkUnchanged(unchanged, files, doc, textBefore);
            for (const QString& fault : unchanged)
                faults << field + QStringLiteral(": ") + fault;
            return faults;
        }
        return faults;
    }

    if (check == SweepCheck::DoNothingEdit) {
        for (QWidget* control : controls) {
            showControl(control);
            if (control->isVisible())
                changeAndChangeBack(control);
        }
    }
    h.frame()->SetPageModified(true);
    const bool applied = h.Apply();
    if (!applied || !newErrors().isEmpty())
        faults << QStringLiteral("refused: ") + newErrors().join(u" | ");
    if (const QStringList asked = h.boxes().texts().mid(asksBefore); !asked.isEmpty())
        faults << QStringLiteral("asked: ") + asked.join(u" | ");
    QStringList changed;
    checkUnchanged(changed, files, doc, textBefore);
    if (check == SweepCheck::DoNothingEdit && faults.isEmpty() && !changed.isEmpty()) {
        // A choice the user makes is stored as the page shows it, also the one already shown. Where the page
        // shows a held value only in part (two bits that exclude each other, a number beyond its list), a
        // choice moved away and back is the user choosing what is shown: the edits must then give what
        // choosing each shown choice alone gives, and nothing more.
        try {
            const std::optional<std::pair<TParamFiles, QByteArray>> chosen = choicesAsShown(files, page);
            if (chosen && writeParamFiles(*doc.t) == chosen->first && doc.text() == chosen->second)
                changed.clear();
        } catch (const Exception&) {
        }
    }
    return faults + changed;
}

std::optional<std::pair<TParamFiles, QByteArray>> PageSweep::choicesAsShown(const TParamFiles& files,
                                                                            const SweepPage& page)
{
    ReadBackDocument& doc = m_documents.emplace_back();
    if (!importParamFiles(*doc.t, files).isEmpty())
        return std::nullopt;
    TPersistent* object = page.object ? page.object(*doc.t) : PageObject(*doc.t, page.kind);
    PageHarness& h = *m_harness;
    h.frame()->SetPageModified(false);
    if (!object || !h.Bind<TPropertyFrame>(page.kind, object))
        return std::nullopt;
    const qsizetype errorsBefore = h.errors().size();
    for (QWidget* control : inputControls(h.page())) {
        showControl(control);
        if (control->isVisible())
            chooseShown(control);
    }
    h.frame()->SetPageModified(true);
    if (!h.Apply() || h.errors().size() != errorsBefore)
        return std::nullopt;
    return std::make_pair(writeParamFiles(*doc.t), doc.text());
}

void expectKeptThroughPage(const TParamFiles& files, int kind,
                           const std::function<TPersistent*(TTervix&)>& objectOf,
                           const std::function<void(TPropertyFrame& page, PageHarness& h)>& edit)
{
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "changed and changed back" : "no edit");
        ReadBackDocument doc;
        ASSERT_EQ(importParamFiles(*doc.t, files), QStringList{});
        const QByteArray text = doc.text();
        PageHarness h;
        TPropertyFrame* page = h.Bind<TPropertyFrame>(kind, objectOf(*doc.t));
        ASSERT_NE(page, nullptr);
        if (edited)
            edit(*page, h);
        else
            h.frame()->SetPageModified(true);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(h.errors(), QStringList{});
        EXPECT_EQ(h.boxes().texts(), QStringList{});
        EXPECT_EQ(differingFiles(files, writeParamFiles(*doc.t)), QStringList{});
        EXPECT_EQ(differingLines(text, doc.text()), QStringList{});
    }
}

QStringList differingLines(const QByteArray& before, const QByteArray& after, int limit)
{
    const QList<QByteArray> a = before.split('\n');
    const QList<QByteArray> b = after.split('\n');
    QStringList lines;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()) && lines.size() < limit; ++i) {
        const QByteArray x = a.value(i).trimmed();
        const QByteArray y = b.value(i).trimmed();
        if (a.value(i) != b.value(i))
            lines << QStringLiteral("line %1: %2 / %3")
                         .arg(i + 1)
                         .arg(QString::fromLatin1(x.left(120)), QString::fromLatin1(y.left(120)));
    }
    // Texts apart only in a line break at the end.
    if (lines.isEmpty() && before != after)
        lines << QStringLiteral("line breaks at the end: %1 / %2")
                     .arg(before.count('\n'))
                     .arg(after.count('\n'));
    return lines;
}
