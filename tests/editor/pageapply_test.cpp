// A page's refused apply whose stores cannot all be taken back says so, and the document says it changed.

#include "editor/configframe.h"
#include "editor/folder.h"
#include "editor/pageapply.h"
#include "editor/propertyframe.h"
#include "model/sysutils.h"
#include "support/fightingflags.h"
#include "support/messageboxanswerer.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The kind number under which the frame registers the object and its page, and under which the
// root folder is made.
constexpr int kFlagsKind = 0;

// Stores one flag, then refuses.
class RefusingPage : public TPropertyFrame
{
public:
    // One flag is stored into the folder's data object before the throw, so the refused apply has
    // already changed the document.
    void ApplyChanges() override
    {
        static_cast<TFightingFlags*>(Folder()->DataObject())->SetFirst(false);
        throw Exception(QStringLiteral("Недопустимое значение"));
    }
};

class FlagsFolder : public TRootFolder
{
public:
    FlagsFolder(TConfigFrame* frame, TFightingFlags* flags) : TRootFolder(frame, kFlagsKind), m_flags(flags)
    {
    }

    bool HasSubfolders() const override { return false; }
    // Hands over the test's own flags object, which the page writes to and the error message
    // names.
    TPersistent* DataObject() const override { return m_flags; }

private:
    TFightingFlags* m_flags;
};

class FlagsFrame : public TConfigFrame
{
public:
    void RegisterObjects() override
    {
        // Each image list gets one plain icon before the object kind is registered.
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkGreen);
        SmallObjectImages().Add(QIcon(pixmap));
        LargeObjectImages().Add(QIcon(pixmap));
        RegisterObject(kFlagsKind, QStringLiteral("Флаги"), 0, 0);
    }
    void FormCreate() override { RegisterPage<RefusingPage>(kFlagsKind); }
    void OpenStartDocument() override {}
};

TEST(PageApplyTest, ARollbackThatCannotSettleSaysSoAndLeavesTheDocumentChanged)
{
    // Message boxes the apply raises may go unanswered, and reported exceptions are recorded for
    // the checks below.
    MessageBoxAnswerer boxes;
    boxes.allowUnanswered();
    ExceptionRecorder errors;
    TFightingFlags flags;
    FlagsFrame frame;
    frame.Init();
    frame.SetShowProperties(true);
    frame.show();
    auto* folder = NewFolder<FlagsFolder>(&frame, &flags);
    frame.AddRootFolder(folder);
    frame.ShowFolder(folder);
    QCoreApplication::processEvents();
    ASSERT_NE(frame.Page(), nullptr);
    // The page is marked modified and the actions updated before Apply is clicked.
    frame.SetPageModified(true);
    frame.UpdateActions();
    frame.Page()->ApplyButton()->click();
    QCoreApplication::processEvents();

    // Exactly one error is reported. It starts with the page's own message on a line of its own
    // and names the flag that stayed stored.
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_TRUE(errors.messages()[0].startsWith(QStringLiteral("Недопустимое значение\r\n")));
    EXPECT_TRUE(errors.messages()[0].contains(QStringLiteral("TFightingFlags.First")));
    EXPECT_TRUE(frame.Modified());
    EXPECT_TRUE(frame.PageModified());
    // Both modified flags are cleared at the end of the test.
    frame.SetPageModified(false);
    frame.SetModified(false);
}

} // namespace
