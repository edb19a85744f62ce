#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class VclSpinEdit;

enum class TPeriodUnit { Seconds = 0, Minutes = 1, Hours = 2 };

// A period in milliseconds as a number and a unit: 0 ms is 0; below 2000 ms is 1 second; otherwise whole
// seconds, turned into minutes and then hours while they divide by 60.
struct TPeriodParts
{
    qint64 Number = 0;
    TPeriodUnit Unit = TPeriodUnit::Seconds;
};
TPeriodParts SplitPeriod(quint32 ms);
// number seconds, minutes or hours in milliseconds.
qint64 JoinPeriod(qint64 number, TPeriodUnit unit);
// The spin's upper limit for a unit (the lower one is 1): 60000 seconds, 1440 minutes, 72 hours.
int PeriodUnitMax(TPeriodUnit unit);
// The three unit items with the forms that go with number ("5 минут"): "секунд", "минут", "часов".
QStringList PeriodUnitTexts(qint64 number);

// A poll period edited with a check box that switches it on, a spin for the number and a combo with the
// unit. The two variants differ in how they load and what the box means:
//   - Granit: a zero period loads as 1 second with the box off; the stored flag is "disabled" (= not
//     checked); the page runs its own enable rules, and stores a period left as loaded (AsLoaded) with its
//     flag as loaded.
//   - Iec: a zero period loads as 1 second with the box off and is stored back as 0 until the box, the
//     number or the unit is changed; the stored flag is "enabled" (= checked); clicking the box (and every
//     load) enables the spin and the unit exactly when checked.
// modified() follows every user change (box, unit) and every change of the spin's text.
//
//   m_tsPeriod = new TPeriodEditor(CheckBoxEnablePoll, SpinEditPollTime, ComboBoxTimeDiv,
//                                  TPeriodEditor::Variant::Granit, this);
//   connect(m_tsPeriod, &TPeriodEditor::modified, this, [this] { SetModified(true); });
//   m_tsPeriod->Load(client.TSPollPeriod(), !client.DisableTsPoll());
//   client.SetTSPollPeriod(m_tsPeriod->Period());  client.SetDisableTsPoll(!m_tsPeriod->Checked());
class TPeriodEditor : public QObject
{
    Q_OBJECT
public:
    enum class Variant { Granit, Iec };

    TPeriodEditor(QCheckBox* check, VclSpinEdit* spin, QComboBox* unit, Variant variant, QObject* parent);

    void Load(quint32 ms, bool flag);
    // The period the controls show, in milliseconds. A number the user changed must lie within the unit's
    // limits; otherwise the field message naming the check box is raised. A number left as loaded is
    // stored back as it is.
    quint32 Period() const;
    bool Checked() const;
    TPeriodUnit Unit() const;
    // The box, the number and the unit show what Load gave them (or were put back to it): a caller that
    // keeps what the object held stores the period and the flag as loaded.
    bool AsLoaded() const;
    quint32 LoadedPeriod() const { return m_loadedPeriod; }
    bool LoadedFlag() const { return m_loadedFlag; }
    // Enables the spin and the unit exactly when the box is checked (the Iec variant's click rule).
    void UpdateEnabled();

signals:
    void modified();
    // The user clicked the box (after the Iec variant's enable rule ran).
    void checkClicked();

private:
    QString label() const;
    void setLimits();
    void unitChosen();
    void updateTexts();

    QCheckBox* m_check;
    VclSpinEdit* m_spin;
    QComboBox* m_unit;
    Variant m_variant;
    QString m_loadedText;
    TPeriodUnit m_loadedUnit = TPeriodUnit::Seconds;
    // The period as stored when it was loaded; the spin shows it in whole units only.
    std::optional<quint32> m_loadedMs;
    bool m_loadedChecked = false;
    // The unit was moved away from the loaded one with the number as loaded; the spin then showed
    // m_unitMovedText.
    bool m_unitMoved = false;
    QString m_unitMovedText;
    quint32 m_loadedPeriod = 0;
    bool m_loadedFlag = false;
};
