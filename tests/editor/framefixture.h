#pragma once

// The editor window of the invented document, opened on a small file, with helpers that act as the user.

#include "testkinds.h"

#include "editor/application.h"
#include "editor/listview.h"
#include "editor/treeview.h"
#include "support/messageboxanswerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Texts that do not fit their control are cut off on screen: every visible label, button and line edit
// inside top must get at least the size it asks for.
inline void expectTextsFit(const QWidget* top)
{
    for (const QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || !(qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                                 qobject_cast<const QLineEdit*>(w)))
            continue;
        const QSize wanted = w->minimumSizeHint();
        EXPECT_GE(w->width(), wanted.width()) << w->objectName().toStdString();
        EXPECT_GE(w->height(), wanted.height()) << w->objectName().toStdString();
    }
}

// Saves a picture of a window under TERVIX_SCREENSHOT_DIR, when set, and leaves it on the display for a
// moment so that a screenshot of the whole display shows it too.
inline void saveScreenshot(QWidget* w, const QString& name)
{
    const QString shots = qEnvironmentVariable("TERVIX_SCREENSHOT_DIR");
    if (shots.isEmpty())
        return;
    w->grab().save(QStringLiteral("%1/%2.png").arg(shots, name));
    QTest::qWait(1000);
}

inline const QString kTitle = QStringLiteral("TERVIX Configurator");

class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application().SetTitle(kTitle);
        ASSERT_TRUE(dir.isValid());
        docPath = dir.filePath(QStringLiteral("станции.tvx"));
        TestDoc doc;
        TestStation* north = doc.addStation(QStringLiteral("Север"), 12);
        doc.addSensor(north, QStringLiteral("Датчик 1"), 3);
        doc.addSensor(north, QStringLiteral("Датчик 2"), 4, true);
        doc.addStation(QStringLiteral("Юг"), 7);
        doc.save(docPath);
    }

    void TearDown() override
    {
        if (frame) {
            // Closing questions are not part of what a test checks unless it says so.
            frame->SetModified(false);
            frame->SetPageModified(false);
        }
        frame.reset();
    }

    // Builds the window and lets its first activation open startFile (or a new document).
    void start(const QString& startFile = QString(), bool startFails = false)
    {
        frame = makeFrame ? makeFrame() : std::make_unique<TestFrame>();
        frame->startFile = startFile;
        frame->startFails = startFails;
        frame->Init();
        frame->show();
        for (int i = 0; i < 5 && frame->RootFolders().empty(); ++i)
            QCoreApplication::processEvents();
        ASSERT_FALSE(frame->RootFolders().empty());
    }

    TCustomFolder* root() const { return frame->RootFolders().front(); }

    // The folder reached from the first root by captions, loading and expanding on the way.
    TCustomFolder* folder(const QStringList& path) const
    {
        TCustomFolder* f = root();
        for (const QString& caption : path) {
            f->SetExpanded(true);
            f->SetSubfoldersLoaded(true);
            TCustomFolder* next = nullptr;
            for (TCustomFolder* sub : f->Subfolders()) {
                if (sub->GetCaption() == caption)
                    next = sub;
            }
            if (!next) {
                ADD_FAILURE() << "No folder " << caption.toStdString();
                return nullptr;
            }
            f = next;
        }
        return f;
    }

    void clickNode(TCustomFolder* f)
    {
        // The window lays its parts out again once the shown folder changed what is visible.
        QCoreApplication::processEvents();
        TTreeView* tree = frame->TreeView();
        tree->scrollToItem(f->Node());
        const QRect rect = tree->visualItemRect(f->Node());
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Selects the whole text and types over it, as a user would.
    static void retype(QLineEdit* edit, const QString& text)
    {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        type(edit, text);
    }

    // keyClicks() takes Latin-1 only; Russian text goes key by key with its text.
    static void type(QWidget* widget, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch),
                                Qt::NoModifier);
    }

    // Makes the window the active one, as it is for a user: shortcuts and the focus need that.
    void activate()
    {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    // What the window does once the event queue has drained: commands follow the focus and the
    // selection. An action disabled by an earlier update ignores trigger() until then.
    void idle()
    {
        QCoreApplication::processEvents();
        frame->UpdateActions();
    }

    QAbstractItemView* listView() const { return frame->ListView()->CurrentView(); }

    TListItem* listItem(const QString& caption) const
    {
        const TListView* list = frame->ListView();
        for (int i = 0; i < list->Count(); ++i) {
            if (list->Item(i)->Caption() == caption)
                return list->Item(i);
        }
        ADD_FAILURE() << "No row " << caption.toStdString();
        return nullptr;
    }

    // Clicks rows of the list, the further ones with Ctrl, as a user selects several.
    void clickRows(const QStringList& captions)
    {
        QCoreApplication::processEvents();
        QAbstractItemView* view = listView();
        bool first = true;
        for (const QString& caption : captions) {
            const QRect rect = view->visualRect(frame->ListView()->IndexOf(listItem(caption)));
            ASSERT_TRUE(rect.isValid()) << caption.toStdString();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              rect.center());
            first = false;
        }
    }

    // Enter in an in-place editor; the view takes the text once control is back in the event loop.
    static void confirm(QLineEdit* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // The editor of an in-place edit of a node or a row, or null when none is open.
    static QLineEdit* inPlaceEditor(QAbstractItemView* view)
    {
        for (QLineEdit* edit : view->viewport()->findChildren<QLineEdit*>()) {
            if (edit->isVisible())
                return edit;
        }
        return nullptr;
    }

    StationPage* stationPage() const { return frame->findChild<StationPage*>(QStringLiteral("StationPage")); }
    SensorPage* sensorPage() const { return frame->findChild<SensorPage*>(QStringLiteral("SensorPage")); }

    QStringList listRows() const
    {
        QStringList rows;
        const TListView* list = frame->ListView();
        for (int i = 0; i < list->Count(); ++i)
            rows << (QStringList{list->Item(i)->Caption()} + list->Item(i)->SubItems()).join(u'|');
        return rows;
    }

    static QColor iconColour(const QLabel* image) { return image->pixmap().toImage().pixelColor(16, 16); }

    QTemporaryDir dir;
    QString docPath;
    MessageBoxAnswerer boxes;
    std::unique_ptr<TestFrame> frame;
    // Builds the window start() shows; a test may put a subclass of its own here.
    std::function<std::unique_ptr<TestFrame>()> makeFrame;
};
