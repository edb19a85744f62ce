#include "pages/granitcontrols.h"

#include "model/helpers.h"
#include "model/sysutils.h"
#include "pages/intfield.h"
#include "pages/pagecontrols.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QValidator>

namespace {

// The controller file counts the bytes of a framing text in one byte.
constexpr int kMaxHexDigits = 510;
const QString kHexTooLong = QStringLiteral("Поле \"%s\" длиннее 510 шестнадцатеричных цифр");

// Letters typed into the edit come out in upper case.
class TUpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

bool acceptable(const QString& text)
{
    return IsHexString(Trim(text));
}

} // namespace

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
    if (!acceptable(edit->text()))
        throw Exception(Format(message, edit->text()));
    if (NormalizeHex(edit->text()).size() > kMaxHexDigits)
        throw Exception(Format(kHexTooLong, label));
}

void LoadHexField(QLineEdit* edit, const QString& text, bool empty)
{
    edit->setText(empty ? QString() : NormalizeHex(text));
}

void LoadStartAddress(QCheckBox* check, VclSpinEdit* spin, quint32 address)
{
    check->setChecked(address > 0);
    if (address != 0)
        LoadIntField(spin, address);
}

quint32 ReadStartAddress(const QCheckBox* check, const VclSpinEdit* spin)
{
    if (!check->isChecked())
        return 0;
    return quint32(ReadIntField(spin, check->text(), 0, 0xFFFFFFFFLL));
}
