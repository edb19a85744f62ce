#pragma once

// The editor window of the invented document, opened on a small file, with helpers that act as the user.

#include "testkinds.h"

#include "editor/application.h"
#include "editor/listview.h"
#include "editor/treeview.h"
#include "support/messageboxanswerer.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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
        frame = std::make_unique<TestFrame>();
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
        // keyClicks() takes Latin-1 only; Russian text goes key by key with its text.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(ch.toUpper().unicode()), QString(ch),
                                Qt::NoModifier);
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
};
