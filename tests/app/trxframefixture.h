#pragma once

// The main window as the program builds it, started on a document written to a temporary folder, with its
// dialogs and message boxes answered by the test and its settings kept apart from the user's.

#include "trxfolderframe.h"

#include "app/trxframe.h"
#include "editor/listview.h"
#include "editor/treeview.h"
#include "support/dialoganswerer.h"
#include "support/messageboxanswerer.h"
#include "support/pageharness.h"
#include "support/peers/fakecontrollers.h"
#include "support/qstringprint.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline const QString kProgramTitle = QStringLiteral("TERVIX Configurator");

inline QSettings programSettings()
{
    return QSettings(QStringLiteral("Kalmorant"), QStringLiteral("TervixCfg"));
}

// Counts the searches the window starts and, unless realSearch is set, does not search.
class TestTrxFrame : public TTrxFrame
{
public:
    TestTrxFrame() = default;
    // Reads the documents it opens with `readDocument`.
    explicit TestTrxFrame(TDocumentPreload::Reader readDocument) : TTrxFrame(nullptr, std::move(readDocument))
    {
    }

    int searches = 0;
    bool realSearch = false;

protected:
    void acDeviceSearchExecute() override
    {
        ++searches;
        if (realSearch)
            TTrxFrame::acDeviceSearchExecute();
    }
};

class TrxFrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application().SetTitle(kProgramTitle);
        ASSERT_TRUE(dir.isValid());
        // Test programs run side by side: each test keeps its settings in its own folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           dir.filePath(QStringLiteral("settings")));
        docPath = dir.filePath(QStringLiteral("подстанции.tvx"));
        TTervixDoc doc;
        fillDocument(doc);
        doc.DoSave(docPath);
    }

    void TearDown() override
    {
        if (frame) {
            // Closing questions are not part of what a test checks unless it says so.
            frame->SetModified(false);
            frame->SetPageModified(false);
        }
        frame.reset();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    // Builds the window with RecentFile set to recentFile (when given) and lets its first activation open
    // the start document. prepare runs between construction and Init.
    void start(const QString& recentFile = QString(), const std::function<void(TTrxFrame&)>& prepare = {})
    {
        if (!recentFile.isEmpty())
            programSettings().setValue(QStringLiteral("RecentFile"), recentFile);
        frame = makeFrame ? makeFrame() : std::make_unique<TestTrxFrame>();
        // Whatever a test does, nothing leaves loopback: the online watch polls the document's controllers.
        frame->NetSettings().SendGuard = LoopbackOnly;
        frame->NetSettings().BroadcastAddress = QStringLiteral("127.255.255.255");
        if (prepare)
            prepare(*frame);
        frame->Init();
        frame->resize(800, 560);
        frame->show();
        for (int i = 0; i < 5 && frame->RootFolders().empty(); ++i)
            QCoreApplication::processEvents();
        ASSERT_FALSE(frame->RootFolders().empty());
    }

    TCustomFolder* root() const { return frame->CommonFolder(); }
    TTervix* controller(int index) const { return frame->Document()->Tervixs().Items(index); }
    TCustomFolder* controllerFolder(int index) const { return childOf(root(), index); }
    TCustomFolder* block(int controllerIndex, int kind) const
    {
        return childOfKind(controllerFolder(controllerIndex), kind);
    }

    // The row of the list shown that stands for folder f, or none.
    const TListItem* listRowOf(const TCustomFolder* f) const
    {
        for (int i = 0; i < frame->ListView()->Count(); ++i) {
            const auto* folderRow = dynamic_cast<const TSubfolderItem*>(frame->ListView()->Item(i)->Data());
            if (folderRow && folderRow->Subfolder() == f)
                return frame->ListView()->Item(i);
        }
        return nullptr;
    }

    // The control of the page shown, by its objectName.
    template <class W> W* control(const char* name)
    {
        return pageControl<W>(frame->Page(), QString::fromLatin1(name));
    }

    void clickNode(TCustomFolder* f)
    {
        QCoreApplication::processEvents();
        TTreeView* tree = frame->TreeView();
        tree->scrollToItem(f->Node());
        const QRect rect = tree->visualItemRect(f->Node());
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Opens folder's page with a click on its node and checks that the window shows a page of pageClass;
    // call it in ASSERT_NO_FATAL_FAILURE.
    void openPage(TCustomFolder* folder, const char* pageClass)
    {
        ASSERT_TRUE(folder);
        clickNode(folder);
        idle();
        ASSERT_EQ(frame->Folder(), folder);
        ASSERT_TRUE(frame->Page());
        EXPECT_FALSE(frame->Page()->isHidden());
        EXPECT_EQ(frame->Page()->metaObject()->className(), QByteArray(pageClass));
    }

    // Shows a folder the way clicking its node does, also where the node is out of sight.
    void select(TCustomFolder* f)
    {
        frame->NavigateTo(f);
        idle();
    }

    // What the window does once the event queue has drained: commands follow the selection.
    void idle()
    {
        QCoreApplication::processEvents();
        frame->UpdateActions();
    }

    // The entry of the edit menu's "Создать" that creates kind where the user is; null when the menu does
    // not offer it.
    QAction* createEntry(int kind)
    {
        auto* menu = frame->findChild<QMenu*>(QStringLiteral("miCreate1"));
        frame->UpdateCreateMenu(menu);
        for (QAction* entry : menu->actions()) {
            if (!entry->isSeparator() && entry->isVisible() && entry->data().toInt() == kind)
                return entry;
        }
        return nullptr;
    }

    QStringList logLines() const { return frame->Output()->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

    QTemporaryDir dir;
    QString docPath;
    DialogAnswerer dialogs;
    MessageBoxAnswerer boxes;
    std::unique_ptr<TestTrxFrame> frame;
    // Builds the window start() shows; a test may put a subclass of its own here.
    std::function<std::unique_ptr<TestTrxFrame>()> makeFrame;
};
