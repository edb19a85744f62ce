/*
 * Helpers for the Granit device page: hexadecimal framing-text edits, the two poll periods and the
 * four start-address box/spin pairs. Load functions fill controls from a TGranitClient, Check
 * functions raise an Exception for a value that cannot be stored without storing anything, and
 * Store functions write the values back. A store keeps the device's value as held wherever the
 * control still shows what it was loaded with. This lets text normalising or a spin's range leave
 * a value it cannot show unchanged.
 */
#include "pages/granitcontrols.h"

#include "editor/propertyframe.h"
#include "editor/refusedcontrol.h"
#include "editor/showntext.h"
#include "model/granit.h"
#include "model/helpers.h"
#include "model/sysutils.h"
#include "pages/intfield.h"
#include "pages/pagecontrols.h"
#include "pages/periodeditor.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QValidator>

namespace {

// The controller file counts the bytes of a framing text in one byte.
constexpr int kMaxHexDigits = 510;

// Letters typed into the edit come out in upper case.
class TUpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // Every text is accepted, only upper-cased, so text that is not hex still reaches the edit and
    // is marked red by NewHexEdit rather than blocked.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Blanks around the digits do not count, since NormalizeHex trims them as well.
bool acceptable(const QString& text)
{
    return IsHexString(Trim(text));
}

} // namespace

// An odd count of digits gets a leading zero so the text splits into whole bytes: " a1f " becomes
// "0A1F".
QString NormalizeHex(const QString& text)
{
    QString hex = Trim(text).toUpper();
    if (hex.size() % 2 != 0)
        hex.prepend(u'0');
    return hex;
}

QLineEdit* NewHexEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new TUpperCaseValidator(edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit](const QString& text) { SetRedText(edit, !acceptable(text)); });
    return edit;
}

void CheckHexField(const QLineEdit* edit, const QString& message, const QString& label)
{
    // A cut text is skipped here just as storeHexField skips it, so such an edit is neither
    // checked nor stored.
    if (ShowsTextCut(*edit))
        return;
    const QString text = edit->text();
    if (!acceptable(text)) {
        ShowRefusedControl(const_cast<QLineEdit*>(edit));
        throw Exception(Format(message, QuotedText(text)));
    }
    // The length is counted after padding: 509 typed digits become 510 and pass, while 511 become
    // 512 and are refused.
    if (NormalizeHex(text).size() > kMaxHexDigits) {
        ShowRefusedControl(const_cast<QLineEdit*>(edit));
        throw Exception(GranitHexTooLongMessage(label));
    }
}

void LoadHexField(QLineEdit* edit, const QString& text, bool empty)
{
    SetFieldText(*edit, empty ? QString() : NormalizeHex(text));
}

namespace {

// Stores what the edit shows, unless it shows what LoadHexField gave it for the field: then the field keeps
// its text as held (an odd number of digits, small letters) and its empty mark.
void storeHexField(const QLineEdit* edit, TGranitClient& client,
                   const QString& (TGranitClient::*text)() const, bool (TGranitClient::*empty)() const,
                   void (TGranitClient::*setText)(const QString&), void (TGranitClient::*setEmpty)(bool))
{
    if (!edit || ShowsTextCut(*edit))
        return;
    // This rebuilds the text LoadHexField gave the edit; a field marked empty was shown as an
    // empty edit.
    const QString shown = (client.*empty)() ? QString() : NormalizeHex((client.*text)());
    if (edit->text() == shown)
        return;
    // What is stored is normalised, and an edit cleared to nothing sets the field's empty mark.
    const QString stored = NormalizeHex(edit->text());
    (client.*setText)(stored);
    (client.*setEmpty)(stored.isEmpty());
}

} // namespace

void StoreHexFields(TGranitClient& client, const QLineEdit* meandrIn, const QLineEdit* meandrOut,
                    const QLineEdit* preamble)
{
    storeHexField(meandrIn, client, &TGranitClient::MeandrIn, &TGranitClient::MeandrInEmpty,
                  &TGranitClient::SetMeandrIn, &TGranitClient::SetMeandrInEmpty);
    storeHexField(meandrOut, client, &TGranitClient::MeandrOut, &TGranitClient::MeandrOutEmpty,
                  &TGranitClient::SetMeandrOut, &TGranitClient::SetMeandrOutEmpty);
    storeHexField(preamble, client, &TGranitClient::MessPreamble, &TGranitClient::MessPreambleEmpty,
                  &TGranitClient::SetMessPreamble, &TGranitClient::SetMessPreambleEmpty);
}

void LoadPollPeriods(TPeriodEditor& ts, TPeriodEditor& tit, const TGranitClient& client)
{
    // The editor takes an enabled flag, the inverse of the device's disable bit.
    ts.Load(client.TSPollPeriod(), !client.DisableTsPoll());
    tit.Load(client.TITPollPeriod(), !client.DisableTITPoll());
}

void StorePollPeriods(const TPeriodEditor& ts, const TPeriodEditor& tit, TGranitClient& client)
{
    // A period left as loaded goes back with its flag as loaded: a period of 0 shows the spin's 1 with the
    // box off, and a period held with its flag on shows the box off too.
    client.SetTSPollPeriod(ts.AsLoaded() ? ts.LoadedPeriod() : ts.Period());
    client.SetDisableTsPoll(ts.AsLoaded() ? !ts.LoadedFlag() : !ts.Checked());
    client.SetTITPollPeriod(tit.AsLoaded() ? tit.LoadedPeriod() : tit.Period());
    client.SetDisableTITPoll(tit.AsLoaded() ? !tit.LoadedFlag() : !tit.Checked());
}

void ConnectStartAddresses(const TGranitStartAddresses& pairs, TPropertyFrame* page)
{
    for (const TStartAddressPair& pair : {pairs.Ts, pairs.Tit, pairs.Tu, pairs.Online}) {
        // The pair is captured by value; it holds the two control pointers, so the copy stays
        // valid as long as the controls do.
        QObject::connect(pair.Check, &QCheckBox::clicked, page, [page, pair] {
            SetControlEnabled(pair.Spin, pair.Check->isChecked());
            page->SetModified(true);
        });
        QObject::connect(pair.Spin, &VclSpinEdit::changed, page, [page] { page->SetModified(true); });
        // Each spin starts disabled; LoadStartAddresses later enables it to match its box.
        SetControlEnabled(pair.Spin, false);
    }
}

void LoadStartAddresses(const TGranitStartAddresses& pairs, const TGranitClient& client)
{
    const struct
    {
        TStartAddressPair Pair;
        quint32 Address;
        int Fresh;
    } addresses[] = {{pairs.Ts, client.TSIecAddr(), kFreshStartAddress},
                     {pairs.Tit, client.TITIecAddr(), kFreshStartAddress},
                     {pairs.Tu, client.TUIecAddr(), kFreshStartAddress},
                     {pairs.Online, client.OnlineIecAddr(), kFreshOnlineAddress}};
    for (const auto& [pair, address, fresh] : addresses) {
        // An address of 0 means off. The spin then shows the fresh default, so ticking the box
        // offers a starting value: a TS address of 0 leaves the box off and the spin showing
        // kFreshStartAddress.
        pair.Check->setChecked(address > 0);
        LoadIntField(pair.Spin, address != 0 ? qint64(address) : fresh);
        SetControlEnabled(pair.Spin, pair.Check->isChecked());
    }
}

namespace {

quint32 readStartAddress(const TStartAddressPair& pair)
{
    // An unticked box stores 0, whatever the spin shows.
    if (!pair.Check->isChecked())
        return 0;
    // The box's text names the field in a read error.
    return ReadIntFieldOf<quint32>(pair.Spin, pair.Check->text());
}

} // namespace

void StoreStartAddresses(const TGranitStartAddresses& pairs, TGranitClient& client)
{
    client.SetTSIecAddr(readStartAddress(pairs.Ts));
    client.SetTITIecAddr(readStartAddress(pairs.Tit));
    client.SetTUIecAddr(readStartAddress(pairs.Tu));
    client.SetOnlineIecAddr(readStartAddress(pairs.Online));
}

void CheckStartAddresses(const TGranitStartAddresses& pairs)
{
    // The values are discarded; each ticked spin is read only so that a value that cannot be read
    // is raised before any store.
    for (const TStartAddressPair& pair : {pairs.Ts, pairs.Tit, pairs.Tu, pairs.Online})
        readStartAddress(pair);
}
