#include "pages/pagelayout.h"

#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QLabel>

QLabel* NewTitleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("TitleLabel"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* NewCaption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

VclSpinEdit* NewSpinEdit(QWidget* parent, const char* name, int min, int max, int value, int step)
{
    auto* spin = new VclSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetLimits(min, max);
    spin->SetIncrement(step);
    spin->SetValue(value);
    return spin;
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}
