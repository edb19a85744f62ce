#include "pages/periodeditor.h"

#include "editor/propertyframe.h"
#include "editor/refusedcontrol.h"
#include "model/helpers.h"
#include "model/sysutils.h"
#include "pages/intfield.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

TPeriodParts SplitPeriod(quint32 ms)
{
    TPeriodParts parts;
    if (ms == 0)
        return parts;
    parts.Number = ms < 2000 ? 1 : ms / 1000;
    if (parts.Number % 60 == 0) {
        parts.Unit = TPeriodUnit::Minutes;
        parts.Number /= 60;
        if (parts.Number % 60 == 0) {
            parts.Unit = TPeriodUnit::Hours;
            parts.Number /= 60;
        }
    }
    return parts;
}

qint64 JoinPeriod(qint64 number, TPeriodUnit unit)
{
    switch (unit) {
    case TPeriodUnit::Minutes:
        return number * 1000 * 60;
    case TPeriodUnit::Hours:
        return number * 1000 * 3600;
    case TPeriodUnit::Seconds:
        break;
    }
    return number * 1000;
}

int PeriodUnitMax(TPeriodUnit unit)
{
    switch (unit) {
    case TPeriodUnit::Minutes:
        return 1440;
    case TPeriodUnit::Hours:
        return 72;
    case TPeriodUnit::Seconds:
        break;
    }
    return 60000;
}

QStringList PeriodUnitTexts(qint64 number)
{
    const qint32 n = qint32(std::clamp<qint64>(number, INT_MIN, INT_MAX));
    return {FormatPlural(n, QStringLiteral("секунд"), QStringLiteral("секунда"), QStringLiteral("секунды")),
            FormatPlural(n, QStringLiteral("минут"), QStringLiteral("минута"), QStringLiteral("минуты")),
            FormatPlural(n, QStringLiteral("часов"), QStringLiteral("час"), QStringLiteral("часа"))};
}

TPeriodEditor::TPeriodEditor(QCheckBox* check, VclSpinEdit* spin, QComboBox* unit, Variant variant,
                             QObject* parent)
    : QObject(parent), m_check(check), m_spin(spin), m_unit(unit), m_variant(variant)
{
    if (m_unit->count() < 3) {
        m_unit->clear();
        m_unit->addItems({QStringLiteral("секунда"), QStringLiteral("минута"), QStringLiteral("час")});
        m_unit->setCurrentIndex(0);
    }
    connect(m_spin, &VclSpinEdit::changed, this, [this] {
        updateTexts();
        emit modified();
    });
    connect(m_unit, &QComboBox::activated, this, [this] { unitChosen(); });
    connect(m_check, &QCheckBox::clicked, this, [this] {
        if (m_variant == Variant::Iec)
            UpdateEnabled();
        emit checkClicked();
        emit modified();
    });
}

void TPeriodEditor::Load(quint32 ms, bool flag)
{
    m_unitMoved = false;
    m_loadedPeriod = ms;
    m_loadedFlag = flag;
    const TPeriodParts parts = SplitPeriod(ms);
    if (m_variant == Variant::Iec && parts.Number == 0) {
        // No period: the box is off over the spin's least number of seconds, never over a number of the
        // object shown before. Left so, the 0 is stored back.
        m_check->setChecked(false);
        m_unit->setCurrentIndex(int(TPeriodUnit::Seconds));
        setLimits();
        m_spin->SetValue(1);
        m_loadedText = m_spin->Text();
        m_loadedUnit = Unit();
        m_loadedMs = ms;
        m_loadedChecked = false;
        updateTexts();
        UpdateEnabled();
        return;
    }
    m_unit->setCurrentIndex(int(parts.Unit));
    m_check->setChecked(flag && parts.Number != 0);
    setLimits();
    // A stored number beyond the unit's limits is shown as it is: left untouched, it is stored back.
    if (parts.Number == 0)
        m_spin->SetValue(0);
    else
        m_spin->SetText(QString::number(parts.Number));
    m_loadedText = m_spin->Text();
    m_loadedUnit = Unit();
    m_loadedChecked = m_check->isChecked();
    // A zero period shows the spin's 1 with the box off and is stored as that; any other is kept.
    m_loadedMs = parts.Number == 0 ? std::nullopt : std::optional<quint32>(ms);
    updateTexts();
    if (m_variant == Variant::Iec)
        UpdateEnabled();
}

quint32 TPeriodEditor::Period() const
{
    const QString text = m_spin->Text();
    qint64 number = 0;
    const bool isNumber = TryStrToInt64(text, number);
    // As loaded, the number came from a 32-bit period and goes back into one.
    const bool asLoaded = isNumber && text == m_loadedText && Unit() == m_loadedUnit;
    if (!asLoaded) {
        const int high = PeriodUnitMax(Unit());
        if (!isNumber || number < 1 || number > high) {
            ShowRefusedControl(m_spin);
            throw Exception(BadFieldValueMessage(label(), text, 1, high));
        }
    } else if (m_loadedMs && (*m_loadedMs != 0 || !m_check->isChecked())) {
        // A period of 0 ticked on is the number shown.
        return *m_loadedMs;
    }
    return quint32(std::clamp<qint64>(JoinPeriod(number, Unit()), 0, 0xFFFFFFFFLL));
}

QString TPeriodEditor::label() const
{
    QString text = m_check->text();
    text.remove(u'&');
    while (text.endsWith(u':') || text.endsWith(u' '))
        text.chop(1);
    return text;
}

bool TPeriodEditor::AsLoaded() const
{
    return m_check->isChecked() == m_loadedChecked && m_spin->Text() == m_loadedText &&
           Unit() == m_loadedUnit;
}

bool TPeriodEditor::Checked() const
{
    return m_check->isChecked();
}

TPeriodUnit TPeriodEditor::Unit() const
{
    const int index = m_unit->currentIndex();
    return index == 1 ? TPeriodUnit::Minutes : index == 2 ? TPeriodUnit::Hours : TPeriodUnit::Seconds;
}

void TPeriodEditor::UpdateEnabled()
{
    SetControlEnabled(m_spin, m_check->isChecked());
    SetControlEnabled(m_unit, m_check->isChecked());
}

void TPeriodEditor::setLimits()
{
    m_spin->SetLimits(1, PeriodUnitMax(Unit()));
}

void TPeriodEditor::unitChosen()
{
    // A unit chosen brings the number into its limits. While the user only moves the unit, the number
    // loaded is not lost to that: back on the unit it was loaded with, the spin shows it as loaded again
    // (a number beyond the limits included), and left so it is stored back as held.
    const bool untouched = m_spin->Text() == (m_unitMoved ? m_unitMovedText : m_loadedText);
    setLimits();
    if (untouched && Unit() == m_loadedUnit) {
        m_spin->SetText(m_loadedText);
        m_unitMoved = false;
    } else {
        m_spin->SetValue(m_spin->Value());
        m_unitMoved = untouched;
        m_unitMovedText = m_spin->Text();
    }
    emit modified();
}

void TPeriodEditor::updateTexts()
{
    const int selected = m_unit->currentIndex();
    if (m_unit->count() < 3) {
        m_unit->clear();
        m_unit->addItems({QStringLiteral("секунда"), QStringLiteral("минута"), QStringLiteral("час")});
    }
    const QStringList texts = PeriodUnitTexts(m_spin->Value());
    for (int i = 0; i < 3; ++i)
        m_unit->setItemText(i, texts[i]);
    m_unit->setCurrentIndex(std::max(0, selected));
}
