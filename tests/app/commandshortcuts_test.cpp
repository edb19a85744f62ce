// The shortcuts of the window's commands act from whatever field has the focus. The fault they guard
// against shows only where the desktop's key bindings give Ctrl+U to text fields (the xcb platform): the
// test suite runs these tests once more there, on a virtual display.

#include "trxframefixture.h"

#include "app/trxkinds.h"
#include "editor/propertyframe.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Records the controller commands it is asked to run instead of running them.
class CommandFrame : public TestTrxFrame
{
public:
    QStringList commands;

protected:
    void acDeviceUploadExecute(bool all) override
    {
        commands.append(all ? QStringLiteral("acDeviceUploadAll") : QStringLiteral("acDeviceUpload"));
    }
    void acDeviceParamExecute(bool all) override
    {
        commands.append(all ? QStringLiteral("acDeviceParamAll") : QStringLiteral("acDeviceParam"));
    }
};

// The text of the field a user edits, whatever its kind.
QString fieldText(const QWidget* field)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return edit->text();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(field))
        return memo->toPlainText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(field))
        return spin->text();
    ADD_FAILURE() << "no text field: " << field->metaObject()->className();
    return QString();
}

struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class CommandShortcutsTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        TrxFrameFixture::SetUp();
        makeFrame = [this] {
            auto window = std::make_unique<CommandFrame>();
            commandFrame = window.get();
            return window;
        };
        ASSERT_NO_FATAL_FAILURE(start(docPath));
        // Window shortcuts act only in the active window.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    // Shows folder's page, puts the focus into its control named name and types "12" at the end of its
    // text; returns the field that has the focus then.
    QWidget* focusField(TCustomFolder* folder, const char* pageClass, const char* name)
    {
        openPage(folder, pageClass);
        auto* control =
            frame->Page() ? frame->Page()->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
        if (!control) {
            ADD_FAILURE() << name;
            return nullptr;
        }
        if (auto* grid = qobject_cast<QTableWidget*>(control)) {
            // A cell's editor, as a double click opens it.
            grid->setFocus();
            grid->setCurrentCell(0, 1);
            grid->editItem(grid->item(0, 1));
        } else {
            control->setFocus();
        }
        QWidget* field = QApplication::focusWidget();
        EXPECT_TRUE(field && (field == control || control->isAncestorOf(field))) << name;
        if (!field)
            return nullptr;
        QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("12"));
        EXPECT_TRUE(fieldText(field).endsWith(QStringLiteral("12"))) << fieldText(field).toStdString();
        return field;
    }

    static void press(QWidget* field, const Key& key) { QTest::keyClick(field, key.key, key.modifiers); }

    TCustomFolder* serverGroup() const { return block(0, TrxKind::ServerGroup); }

    CommandFrame* commandFrame = nullptr;
};

// A line edit of a page, a memo, a spin edit and a cell editor of a grid: the field that has the focus
// keeps its text, and each command runs as its menu entry would.
TEST_F(CommandShortcutsTest, CommandKeysRunTheCommandAndLeaveTheFieldAsItIs)
{
    struct Field
    {
        const char* control;
        const char* pageClass;
        std::function<TCustomFolder*()> folder;
    };
    const Field fields[] = {
        {"NameEdit", "TDeviceFrame", [&] { return controllerFolder(0); }},
        {"Memo1", "TServersListFrame", [&] { return childOfKind(serverGroup(), TrxKind::ServersList); }},
        {"StartAddressSpin", "TClientSubscrFrame",
         [&] { return childOfKind(childOfKind(serverGroup(), TrxKind::Server), TrxKind::ClientSubscr); }},
        {"GridChan", "TServersConvFrame", [&] { return childOfKind(serverGroup(), TrxKind::ServerConv); }},
    };
    const struct
    {
        Key key;
        const char* command;
    } commands[] = {
        {{Qt::Key_U, Qt::ControlModifier}, "acDeviceUpload"},
        {{Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier}, "acDeviceUploadAll"},
        {{Qt::Key_P, Qt::ControlModifier}, "acDeviceParam"},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.control);
        QWidget* field = nullptr;
        ASSERT_NO_FATAL_FAILURE(field = focusField(f.folder(), f.pageClass, f.control));
        ASSERT_TRUE(field);
        const QString typed = fieldText(field);
        for (const auto& c : commands) {
            SCOPED_TRACE(c.command);
            commandFrame->commands.clear();
            press(field, c.key);
            EXPECT_EQ(fieldText(field), typed);
            EXPECT_EQ(commandFrame->commands, QStringList{QString::fromLatin1(c.command)});
        }
        // A command that is unavailable does nothing, and its key still edits nothing.
        frame->acDeviceUpload()->setEnabled(false);
        commandFrame->commands.clear();
        press(field, {Qt::Key_U, Qt::ControlModifier});
        EXPECT_EQ(fieldText(field), typed);
        EXPECT_TRUE(commandFrame->commands.isEmpty()) << commandFrame->commands.join(u' ').toStdString();
        frame->acDeviceUpload()->setEnabled(true);
    }
}

// The keys that edit text are no command's: they edit the field that has the focus.
TEST_F(CommandShortcutsTest, EditingKeysStayTheField)
{
    const QString name = QStringLiteral("ПС Северная12");
    const struct
    {
        const char* what;
        std::vector<Key> keys;
        QString expected;
    } cases[] = {
        {"Backspace", {{Qt::Key_Backspace}}, QStringLiteral("ПС Северная1")},
        {"Delete", {{Qt::Key_Home}, {Qt::Key_Delete}}, QStringLiteral("С Северная12")},
        {"undo", {{Qt::Key_Z, Qt::ControlModifier}}, QStringLiteral("ПС Северная")},
        {"cut and paste twice",
         {{Qt::Key_A, Qt::ControlModifier},
          {Qt::Key_X, Qt::ControlModifier},
          {Qt::Key_V, Qt::ControlModifier},
          {Qt::Key_V, Qt::ControlModifier}},
         name + name},
        {"copy and paste",
         {{Qt::Key_A, Qt::ControlModifier},
          {Qt::Key_C, Qt::ControlModifier},
          {Qt::Key_End},
          {Qt::Key_V, Qt::ControlModifier}},
         name + name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* field = nullptr;
        ASSERT_NO_FATAL_FAILURE(field = focusField(controllerFolder(0), "TDeviceFrame", "NameEdit"));
        ASSERT_TRUE(field);
        ASSERT_EQ(fieldText(field), name);
        for (const Key& key : c.keys)
            press(field, key);
        EXPECT_EQ(fieldText(field), c.expected);
        EXPECT_TRUE(commandFrame->commands.isEmpty()) << commandFrame->commands.join(u' ').toStdString();
        // The next case starts from the stored name.
        frame->CancelChanges();
        idle();
    }
}

} // namespace
