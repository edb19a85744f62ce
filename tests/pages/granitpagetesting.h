#pragma once

// What the Granit page tests share: a controller read back from the Granit files it was sent, and edits that
// end where they started, with the measure of "nothing changed" (the files and the document's text).

#include "model/granit.h"
#include "model/streaming.h"
#include "model/tervix.h"
#include "pages/vclspinedit.h"
#include "support/extremefiles.h"
#include "support/pageharness.h"
#include "support/pagefields.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace granittesting {

// Where a document text differs from another: the lines between their common start and common end, of
// each; none when the texts are equal.
inline QStringList differingLines(const QByteArray& before, const QByteArray& after)
{
    if (before == after)
        return {};
    const QList<QByteArray> a = before.split('\n');
    const QList<QByteArray> b = after.split('\n');
    qsizetype start = 0;
    while (start < a.size() && start < b.size() && a[start] == b[start])
        ++start;
    qsizetype end = 0;
    while (end < a.size() - start && end < b.size() - start && a[a.size() - 1 - end] == b[b.size() - 1 - end])
        ++end;
    const auto joined = [start, end](const QList<QByteArray>& lines) {
        QStringList part;
        for (qsizetype i = start; i < lines.size() - end; ++i)
            part << QString::fromLatin1(lines[i].trimmed());
        return part.join(u'|');
    };
    return {joined(a), joined(b)};
}

// A controller read back from the Granit files another one was sent; setup gives the sender its devices and
// settings. files and text are what the controller holds: its files and its document text.
struct ReadBackController
{
    explicit ReadBackController(const std::function<void(TGranitClients&)>& setup)
    {
        TTervix& source = *controllers.Add();
        setup(source.GranitClients());
        const TParamFiles sent = writeParamFiles(source);
        files = {{QStringLiteral("granit.dat"), sent.value(QStringLiteral("granit.dat"))},
                 {QStringLiteral("grankp.dat"), sent.value(QStringLiteral("grankp.dat"))}};
        EXPECT_EQ(importParamFiles(*t, files), QStringList{});
        EXPECT_EQ(differingFiles(files, granitFiles()), QStringList{});
        text = ComponentToText(*t);
    }
    // A controller of the document as the document holds it, no files read.
    ReadBackController() { text = ComponentToText(*t); }

    TParamFiles granitFiles()
    {
        const TParamFiles all = writeParamFiles(*t);
        return {{QStringLiteral("granit.dat"), all.value(QStringLiteral("granit.dat"))},
                {QStringLiteral("grankp.dat"), all.value(QStringLiteral("grankp.dat"))}};
    }
    // Nothing changed: neither the files the controller is sent nor the document.
    void expectUnchanged()
    {
        if (!files.isEmpty()) {
            EXPECT_EQ(differingFiles(files, granitFiles()), QStringList{});
        }
        EXPECT_EQ(differingLines(text, ComponentToText(*t)), QStringList{});
    }

    TTervixCollection controllers;
    TTervix* t = controllers.Add();
    TParamFiles files;
    QByteArray text;
};

inline void clickButton(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

// Changes what an enabled control shows as a user does and changes it back: a box clicked twice, another
// radio button of the group clicked and then this one (or this one and then the one checked before), a
// combo moved one item and back, a spin or an edit retyped and retyped as it was. Grids are not touched.
// False when the control takes no such edit (disabled, hidden or a grid).
inline bool changeAndChangeBack(QWidget* control)
{
    showControl(control);
    if (!control->isEnabled() || !control->isVisibleTo(control->window()))
        return false;
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        QRadioButton* other = nullptr;
        for (QRadioButton* sibling :
             radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (sibling != radio && sibling->isEnabled() && (radio->isChecked() || sibling->isChecked()))
                other = other ? other : sibling;
        if (!other)
            return false;
        clickButton(radio->isChecked() ? other : radio);
        clickButton(radio->isChecked() ? other : radio);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        clickButton(box);
        clickButton(box);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->count() < 2)
            return false;
        const bool down = combo->currentIndex() + 1 < combo->count();
        combo->setFocus();
        QTest::keyClick(combo, down ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(combo, down ? Qt::Key_Up : Qt::Key_Down);
    } else if (auto* spin = qobject_cast<VclSpinEdit*>(control)) {
        const QString shown = spin->Text();
        retypeText(spin, shown == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7"));
        retypeText(spin, shown);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const QString shown = edit->text();
        retypeText(edit, shown + QStringLiteral("1"));
        retypeText(edit, shown);
    } else {
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace granittesting
