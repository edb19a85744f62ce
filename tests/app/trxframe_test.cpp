#include "trxframefixture.h"

#include "editor/aboutform.h"
#include "editor/messages.h"
#include "editor/showntext.h"
#include "model/binarystream.h"
#include "model/sysutils.h"
#include "support/modaldialog.h"
#include "support/modelfill.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QThread>
#include <QUdpSocket>
#include <QWindow>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

class TrxFrameTest : public TrxFrameFixture
{
};

QStringList nodeTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

QStringList captionsOf(const std::vector<TCustomFolder*>& folders)
{
    QStringList captions;
    for (const TCustomFolder* f : folders)
        captions << f->GetCaption();
    return captions;
}

// One text per item of a collection, in the document's order.
template <class Collection, class Text> QStringList itemTexts(const Collection& items, Text text)
{
    QStringList texts;
    for (int i = 0; i < items.Count(); ++i)
        texts << text(*items.Items(i));
    return texts;
}

// The first folder of the kind at or below `from`, depth first; children are loaded on the way.
TCustomFolder* findKind(TCustomFolder* from, int kind)
{
    if (from->GetKind() == kind)
        return from;
    for (TCustomFolder* child : childrenOf(from)) {
        if (TCustomFolder* found = findKind(child, kind))
            return found;
    }
    return nullptr;
}

// Every node text below node, depth first.
QStringList subtreeTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0) << subtreeTexts(node->child(i));
    return texts;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Reads documents as the window does and keeps account of it: one entry per reading, telling whether it ran
// on the window's thread. The reading beside the window can be held before and after it reads the file, so
// that a test changes the file at that point, and made to fail as a disk would.
class ReadAccount
{
public:
    enum Point { BeforeReading, AfterReading };

    static TDocumentPreload::Reader reader(const std::shared_ptr<ReadAccount>& account)
    {
        return
            [account](TTervixDoc& document, const QString& fileName) { account->read(document, fileName); };
    }

    void holdAt(Point point) { m_held[point] = true; }
    // Waits until the reading beside the window is held at `point`.
    bool waitHeldAt(Point point)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_reached[point]; });
    }
    void release(Point point)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held[point] = false;
        }
        m_changed.notify_all();
    }
    void failBesideTheWindow() { m_fail = true; }
    std::vector<bool> onWindowThread()
    {
        const std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    void read(TTervixDoc& document, const QString& fileName)
    {
        const bool window = QThread::currentThread() == QCoreApplication::instance()->thread();
        {
            const std::lock_guard lock(m_mutex);
            m_reads.push_back(window);
        }
        if (window) {
            document.Open(fileName);
            return;
        }
        pass(BeforeReading);
        try {
            if (m_fail)
                throw EReadError(QStringLiteral("Ошибка чтения с диска"));
            document.Open(fileName);
        } catch (...) {
            pass(AfterReading);
            throw;
        }
        pass(AfterReading);
    }
    // A test that stops early never releases: the hold then ends by itself.
    void pass(Point point)
    {
        std::unique_lock lock(m_mutex);
        m_reached[point] = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return !m_held[point]; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_reads;
    bool m_held[2] = {false, false};
    bool m_reached[2] = {false, false};
    bool m_fail = false;
};

// Writes `bytes` over the file in place (the same inode) and puts its times back as they were in `times`,
// as a copy that keeps times does.
void rewriteInPlace(const QString& path, const QByteArray& bytes, const struct stat* times = nullptr)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    if (times) {
        const timespec kept[2] = {times->st_atim, times->st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), kept, 0), 0);
    }
}

QByteArray paramFile(TTervix& controller, int index, QString* name = nullptr)
{
    QString fileName;
    TBinaryWriter stream;
    controller.GetParamFile(index, fileName, controller.UseOldVersionParam(), stream);
    if (name)
        *name = fileName;
    return stream.data();
}

// A controller whose icp.dat cannot be written (the file after the first 17 of the list).
void breakIcpFile(TTervix& controller)
{
    if (controller.IcpDevices().Count() == 0)
        controller.IcpDevices().Add();
    controller.IcpDevices().Items(0)->SetRecvTimeout(65536);
}

const QString kIcpRangeError =
    QStringLiteral("Параметры ICP: RecvTimeout (65536) вне диапазона от 0 до 65535");

// --- Start

TEST_F(TrxFrameTest, StartOpensTheRecentDocumentOrSearchesForControllers)
{
    TTervixDoc empty;
    const QString emptyPath = dir.filePath(QStringLiteral("пусто.tvx"));
    empty.DoSave(emptyPath);
    const QString brokenPath = dir.filePath(QStringLiteral("обрыв.tvx"));
    QFile broken(brokenPath);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(fileBytes(docPath).left(200));
    broken.close();
    struct Case
    {
        const char* name;
        QString recentFile;
        QString expectedFile;
        int controllers;
        int searches;
        bool error; // said in a box
    };
    const Case cases[] = {
        {"no value", QString(), QString(), 0, 1, false},
        {"missing file", dir.filePath(QStringLiteral("нет.tvx")), QString(), 0, 1, false},
        {"a folder, not a file", dir.path(), QString(), 0, 1, false},
        {"document without controllers", emptyPath, emptyPath, 0, 1, false},
        {"document with controllers", docPath, docPath, 3, 0, false},
        // The user gets an empty document and is told why.
        {"document that cannot be read", brokenPath, QString(), 0, 0, true},
    };
    boxes.allowUnanswered();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programSettings().clear();
        const size_t before = boxes.requests().size();
        start(c.recentFile);
        EXPECT_EQ(frame->FileName(), c.expectedFile);
        EXPECT_EQ(frame->windowTitle(), c.expectedFile.isEmpty()
                                            ? kProgramTitle
                                            : kProgramTitle + QStringLiteral(" - ") + c.expectedFile);
        EXPECT_EQ(frame->Document()->Tervixs().Count(), c.controllers);
        EXPECT_EQ(frame->searches, c.searches);
        EXPECT_EQ(frame->Folder(), root());
        EXPECT_FALSE(frame->Modified());
        EXPECT_EQ(boxes.requests().size() - before, c.error ? 1u : 0u);
        frame.reset();
    }
}

// The window reads its start document while it is being built; a file changed meanwhile is shown as it is
// when the window opens it.
TEST_F(TrxFrameTest, StartShowsTheRecentDocumentAsItIsWhenTheWindowOpensIt)
{
    start(docPath, [&](TTrxFrame&) {
        TTervixDoc changed;
        changed.Tervixs().Add()->SetName(QStringLiteral("ПС Южная"));
        changed.DoSave(docPath);
    });
    ASSERT_EQ(frame->Document()->Tervixs().Count(), 1);
    EXPECT_EQ(controller(0)->Name(), QStringLiteral("ПС Южная"));
    EXPECT_EQ(nodeTexts(root()->Node()), QStringList{QStringLiteral("ПС Южная")});
}

// The document the window starts with is read beside the window while it is built, and only there.
TEST_F(TrxFrameTest, TheStartDocumentIsReadBesideTheWindowOnce)
{
    auto reads = std::make_shared<ReadAccount>();
    makeFrame = [&] { return std::make_unique<TestTrxFrame>(ReadAccount::reader(reads)); };
    start(docPath);
    EXPECT_EQ(reads->onWindowThread(), std::vector<bool>{false});
    EXPECT_EQ(frame->FileName(), docPath);
    EXPECT_EQ(nodeTexts(root()->Node()),
              (QStringList{QStringLiteral("ПС Северная"), QStringLiteral("10.0.0.2"),
                           QStringLiteral("Без адреса")}));

    // What was read beside is handed over once: opening the file again reads it again.
    frame->OpenFile(docPath);
    EXPECT_EQ(reads->onWindowThread(), (std::vector<bool>{false, true}));
    EXPECT_EQ(frame->Document()->Tervixs().Count(), 3);
}

// A start document that changed while it was read beside the window, even in place with its old size and
// times, is read again: the window shows the file as it is. One that did not change and failed there is
// not read again: the window says why, with the error of that reading.
TEST_F(TrxFrameTest, AStartDocumentChangedWhileReadBesideIsReadAgainAndOneThatFailedIsNot)
{
    const QByteArray first = fileBytes(docPath);
    struct stat firstTimes = {};
    ASSERT_EQ(stat(QFile::encodeName(docPath).constData(), &firstTimes), 0);
    // Another name of as many letters: the same size.
    auto coded = [](const QString& text) {
        QByteArray codes;
        for (const QChar ch : text)
            codes += '#' + QByteArray::number(ch.unicode());
        return codes;
    };
    const QByteArray second =
        QByteArray(first).replace(coded(QStringLiteral("Северная")), coded(QStringLiteral("Западная")));
    ASSERT_NE(second, first);
    ASSERT_EQ(second.size(), first.size());
    const QStringList secondNames{QStringLiteral("ПС Западная"), QStringLiteral("10.0.0.2"),
                                  QStringLiteral("Без адреса")};
    enum class Change { RewrittenAfterReading, RewrittenWhileReading, ReadingFails, NoDocument };
    const struct
    {
        const char* name;
        Change change;
        QStringList shown;
        std::vector<bool> readsOnWindowThread;
    } cases[] = {
        {"rewritten in place after it was read, its times put back",
         Change::RewrittenAfterReading,
         secondNames,
         {false, true}},
        {"read half-written, then completed with its old times",
         Change::RewrittenWhileReading,
         secondNames,
         {false, true}},
        {"its reading fails", Change::ReadingFails, {}, {false}},
        {"a file that is no document", Change::NoDocument, {}, {false}},
    };
    boxes.allowUnanswered();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t boxesBefore = boxes.requests().size();
        rewriteInPlace(docPath, c.change == Change::NoDocument ? first.left(300) : first, &firstTimes);
        auto reads = std::make_shared<ReadAccount>();
        reads->holdAt(ReadAccount::BeforeReading);
        reads->holdAt(ReadAccount::AfterReading);
        if (c.change == Change::ReadingFails)
            reads->failBesideTheWindow();
        makeFrame = [&] { return std::make_unique<TestTrxFrame>(ReadAccount::reader(reads)); };
        // The window is built; the reading beside it is held where the file changes.
        start(docPath, [&](TTrxFrame&) {
            ASSERT_TRUE(reads->waitHeldAt(ReadAccount::BeforeReading));
            if (c.change == Change::RewrittenWhileReading)
                rewriteInPlace(docPath, second.left(second.size() / 2));
            reads->release(ReadAccount::BeforeReading);
            ASSERT_TRUE(reads->waitHeldAt(ReadAccount::AfterReading));
            if (c.change == Change::RewrittenAfterReading || c.change == Change::RewrittenWhileReading)
                rewriteInPlace(docPath, second, &firstTimes);
            reads->release(ReadAccount::AfterReading);
        });
        EXPECT_EQ(reads->onWindowThread(), c.readsOnWindowThread);
        EXPECT_EQ(nodeTexts(root()->Node()), c.shown);
        EXPECT_EQ(frame->Document()->Tervixs().Count(), c.shown.size());
        EXPECT_EQ(frame->FileName(), c.shown.isEmpty() ? QString() : docPath);
        // The empty document shown in place of the file comes with the reason, in a box and in the log.
        if (c.shown.isEmpty()) {
            ASSERT_EQ(boxes.requests().size(), boxesBefore + 1);
            const auto& box = boxes.requests().back();
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_FALSE(box.text.isEmpty());
            if (c.change == Change::ReadingFails) {
                EXPECT_EQ(box.text, QStringLiteral("Ошибка чтения с диска"));
            }
            EXPECT_TRUE(frame->Output()->toPlainText().contains(box.text));
        } else {
            EXPECT_EQ(boxes.requests().size(), boxesBefore);
        }
        frame.reset();
    }
}

TEST_F(TrxFrameTest, ControllersShowTheirWholeSubtrees)
{
    start(docPath);
    EXPECT_EQ(nodeTexts(root()->Node()),
              (QStringList{QStringLiteral("ПС Северная"), QStringLiteral("10.0.0.2"),
                           QStringLiteral("Без адреса")}));
    frame->ExpandNodeFully(controllerFolder(0)->Node());
    EXPECT_EQ(
        nodeTexts(controllerFolder(0)->Node()),
        (QStringList{QStringLiteral("COM-порт"), QStringLiteral("Модем"), QStringLiteral("Устройства КП"),
                     QStringLiteral("Устройства МЭК 60870"), QStringLiteral("Устройства ГРАНИТ"),
                     QStringLiteral("Устройства КОНУС"), QStringLiteral("Устройства ТМ800А"),
                     QStringLiteral("Устройства ТМ512"), QStringLiteral("Устройства ICP"),
                     QStringLiteral("Устройства ТК113"), QStringLiteral("Конус ПУ-ПУ"),
                     QStringLiteral("Аист"), QStringLiteral("Подписчики данных"),
                     QStringLiteral("Поставщики данных"), QStringLiteral("Устройства Modbus(tcp)")}));
    const QStringList deep = subtreeTexts(controllerFolder(0)->Node());
    // The KOMPAS device without a name reads back without one, captioned by its address.
    for (const char* text : {"Устройство КП 5 (отключено)", "МТК-20: адрес 3", "КП Гранит: адрес 4",
                             "Конус ПУ: 9", "Диспетчер", "1-2048", "10.0.0.5 : 10000", "Сигналы списком",
                             "(100-107) -> (500-507)", "TM800A", "TM512", "I-7017"})
        EXPECT_TRUE(deep.contains(QString::fromUtf8(text))) << text;

    // A document written by hand: every list of its controller reaches the tree.
    frame->OpenFile(QStringLiteral(TERVIX_TEST_DATA "/handwritten_models.tvx"));
    ASSERT_EQ(root()->Node()->childCount(), 1);
    frame->ExpandNodeFully(controllerFolder(0)->Node());
    EXPECT_EQ(controllerFolder(0)->Node()->text(0), QStringLiteral("hand"));
    const QStringList hand = subtreeTexts(controllerFolder(0)->Node());
    TIecClients& iec = controller(0)->IecClients();
    for (const QString& text :
         {iec.Items(0)->DisplayName(), iec.Items(1)->DisplayName(), QStringLiteral("Конус ПУ: 7"),
          QStringLiteral("TM800A"), QStringLiteral("TM512"), QStringLiteral("I-7017")})
        EXPECT_TRUE(hand.contains(text)) << text.toStdString();
}

// A document that breaks off after its first controller, or that is no document at all, is never shown in
// part: the window is left with an empty, untitled, unmodified document and one error report.
TEST_F(TrxFrameTest, DocumentThatFailsToLoadLeavesAnEmptyUntitledDocument)
{
    const QByteArray saved = fileBytes(docPath);
    const QByteArray broken[] = {
        saved.left(saved.indexOf("    item", saved.indexOf("    item") + 1)) +
            "    item\r\n      Name 'x'\r\n",
        "TPF0\x0aTTervixDoc\x00\x07Tervixs\x0e\x01\x04Name\x06\x05",
    };
    boxes.allowUnanswered();
    for (const QByteArray& bytes : broken) {
        SCOPED_TRACE(bytes.right(40).toStdString());
        start(docPath);
        const size_t before = boxes.requests().size();
        ASSERT_GT(root()->Node()->childCount(), 1);
        const QString path = dir.filePath(QStringLiteral("обрыв.tvx"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        dialogs.answer(path);
        frame->acFileOpen()->trigger();
        EXPECT_EQ(boxes.requests().size(), before + 1) << boxes.texts().join(u'|').toStdString();
        EXPECT_TRUE(frame->Untitled());
        EXPECT_TRUE(frame->FileName().isEmpty());
        EXPECT_FALSE(frame->Modified());
        EXPECT_EQ(frame->Document()->Tervixs().Count(), 0);
        EXPECT_EQ(root()->Node()->childCount(), 0);
    }
}

// A number of a megabyte in a document is refused at once; the message box and the log show the start of
// it, not the whole token, which would hold the window unpainted for more than a minute.
// A name of 64 MiB: the window opens the document and shows the name cut, saving writes the file that was
// opened, and the page shows the name cut but never stores it so.
TEST_F(TrxFrameTest, AHugeNameIsShownCutAndKeptWhole)
{
    QString name(qsizetype(64) << 20, u'n');
    for (qsizetype i = 0; i < name.size(); i += 4099)
        name[i] = QChar(u'0' + int(i % 10));
    const QString shown = name.left(kShownTextLength) + QChar(0x2026);
    const QString hugePath = dir.filePath(QStringLiteral("огромное имя.tvx"));
    {
        TTervixDoc doc;
        doc.Open(docPath);
        doc.Tervixs().Items(1)->SetName(name);
        doc.DoSave(hugePath);
    }
    start(docPath);
    dialogs.answer(hugePath);
    frame->acFileOpen()->trigger();
    ASSERT_EQ(frame->FileName(), hugePath);
    ASSERT_TRUE(controller(1)->Name() == name);

    // The tree and the list have been laid out and painted with the name.
    QCoreApplication::processEvents();
    frame->TreeView()->viewport()->repaint();
    frame->ListView()->CurrentView()->viewport()->repaint();
    EXPECT_EQ(controllerFolder(1)->Node()->text(0), shown);
    const TListItem* row = listRowOf(controllerFolder(1));
    ASSERT_TRUE(row);
    EXPECT_EQ(frame->ListView()->IndexOf(row).data().toString(), shown);
    // Both say why their editor does not open on it.
    EXPECT_FALSE(controllerFolder(1)->Node()->toolTip(0).isEmpty());
    EXPECT_FALSE(frame->ListView()->IndexOf(row).data(Qt::ToolTipRole).toString().isEmpty());

    // Saved under another name, the file is the one that was opened.
    const QString copyPath = dir.filePath(QStringLiteral("копия.tvx"));
    dialogs.answer(copyPath);
    frame->acFileSaveAs()->trigger();
    ASSERT_EQ(frame->FileName(), copyPath);
    EXPECT_TRUE(fileBytes(copyPath) == fileBytes(hugePath));

    // The controller's page shows the name cut, read-only, as no field edits that much; applying another
    // field leaves the name whole.
    select(controllerFolder(1));
    auto* nameEdit = control<QLineEdit>("NameEdit");
    ASSERT_TRUE(nameEdit);
    EXPECT_EQ(nameEdit->text(), shown);
    EXPECT_TRUE(nameEdit->isReadOnly());
    EXPECT_FALSE(nameEdit->toolTip().isEmpty());
    auto* addressEdit = control<QLineEdit>("AddressEdit");
    addressEdit->selectAll();
    QTest::keyClicks(addressEdit, QStringLiteral("10.0.0.7"));
    frame->acEditApply()->trigger();
    EXPECT_EQ(controller(1)->SourceIP(), QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(controller(1)->Name() == name);
}

TEST_F(TrxFrameTest, DocumentWithAHugeNumberFailsWithAShortMessage)
{
    const QByteArray digits(1 << 20, '9');
    const struct
    {
        const char* what;
        QByteArray token;
        const char* message;
    } cases[] = {
        {"integer", digits, "is not a valid integer value"},
        {"float", digits + ".5", "is not a valid floating point value"},
    };
    start(docPath);
    boxes.allowUnanswered();
    QByteArray saved = fileBytes(docPath);
    const qsizetype item = saved.indexOf("    item\r\n");
    ASSERT_GE(item, 0);
    const int line = int(saved.left(item).count('\n')) + 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = boxes.requests().size();
        const QString path = dir.filePath(QStringLiteral("огромное.tvx"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(saved).insert(item + 10, "      DebugPort = " + c.token + "\r\n"));
        file.close();

        dialogs.answer(path);
        frame->acFileOpen()->trigger();
        const QString expected = QStringLiteral("'%1…' %2 on line %3")
                                     .arg(QString(60, u'9'), QString::fromLatin1(c.message))
                                     .arg(line);
        ASSERT_EQ(boxes.requests().size(), before + 1);
        EXPECT_EQ(boxes.requests().back().text, expected);
        EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("> ") + expected)) << logLines().last().size();
        EXPECT_LT(frame->Output()->toPlainText().size(), 1000);
        EXPECT_EQ(frame->Document()->Tervixs().Count(), 0);
    }
}

// Each kind's picture, by kind: the tree shows it for the normal and the selected state alike.
TEST_F(TrxFrameTest, EveryNodeShowsThePictureOfItsKind)
{
    const int pictures[kTrxKindCount] = {8, 6, 5, 7, 8, 1, 2, 8, 1, 2, 8, 9, 8, 9, 2, 8, 8, 1,
                                         8, 1, 1, 1, 8, 1, 7, 8, 1, 8, 1, 8, 1, 1, 1, 8, 1};
    start(docPath);
    frame->ExpandNodeFully(controllerFolder(0)->Node());
    const auto imageOf = [](const QIcon& icon, QIcon::Mode mode) {
        return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    std::set<int> seen;
    std::function<void(QTreeWidgetItem*)> check = [&](QTreeWidgetItem* item) {
        auto* node = static_cast<TTreeNode*>(item);
        const int kind = node->Folder()->GetKind();
        SCOPED_TRACE(testing::Message() << "kind " << kind << " " << node->text(0).toStdString());
        seen.insert(kind);
        const QImage expected = frame->SmallObjectImages()
                                    .Pixmap(pictures[kind])
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        EXPECT_FALSE(expected.isNull());
        EXPECT_EQ(imageOf(node->icon(0), QIcon::Normal), expected);
        EXPECT_EQ(imageOf(node->icon(0), QIcon::Selected), expected);
        for (int i = 0; i < item->childCount(); ++i)
            check(item->child(i));
    };
    check(root()->Node());
    for (const int kind : {TrxKind::Common, TrxKind::Tervix, TrxKind::Modem, TrxKind::GranitRoot,
                           TrxKind::KonusPuPu, TrxKind::KompasDevice, TrxKind::Subscription})
        EXPECT_TRUE(seen.count(kind)) << kind;
}

// --- Log, status bar, errors

TEST_F(TrxFrameTest, LogLinesCarryTheTimeAndGrowInPlace)
{
    start(docPath);
    const int first = frame->AddLogLine(QStringLiteral("Обновление параметров ПС Северная..."));
    const int second = frame->AddLogLine(QStringLiteral("Рестарт"));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    frame->AppendLogLine(first, QStringLiteral(" выполнено"));
    frame->AppendLogLine(7, QStringLiteral("ничего"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression stamp(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d \\d{3}> (.*)$"));
    const QRegularExpressionMatch line0 = stamp.match(lines[0]);
    const QRegularExpressionMatch line1 = stamp.match(lines[1]);
    ASSERT_TRUE(line0.hasMatch()) << lines[0].toStdString();
    ASSERT_TRUE(line1.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(line0.captured(2), QStringLiteral("Обновление параметров ПС Северная... выполнено"));
    EXPECT_EQ(line1.captured(2), QStringLiteral("Рестарт"));
}

// A message with several lines is one entry: the index it returns is its first line, where the outcome
// goes later, and each kind of line end breaks the text once.
TEST_F(TrxFrameTest, LogEntriesStartAtTheirFirstLineAndBreakOnceAtEveryLineEnd)
{
    start(docPath);
    struct Case
    {
        const char* name;
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {"CR LF",
         QStringLiteral("Нет ответа\r\nот 10.0.0.1"),
         {QStringLiteral("Нет ответа"), QStringLiteral("от 10.0.0.1")}},
        {"LF CR",
         QStringLiteral("Нет ответа\n\rот 10.0.0.1"),
         {QStringLiteral("Нет ответа"), QStringLiteral("от 10.0.0.1")}},
        {"CR",
         QStringLiteral("Нет ответа\rот 10.0.0.1"),
         {QStringLiteral("Нет ответа"), QStringLiteral("от 10.0.0.1")}},
        {"LF",
         QStringLiteral("Нет ответа\nот 10.0.0.1"),
         {QStringLiteral("Нет ответа"), QStringLiteral("от 10.0.0.1")}},
        {"two CR LF leave one empty line",
         QStringLiteral("а\r\n\r\nб"),
         {QStringLiteral("а"), QString(), QStringLiteral("б")}},
        {"three lines",
         QStringLiteral("а\nб\r\nв"),
         {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")}},
        {"one line", QStringLiteral("Рестарт"), {QStringLiteral("Рестарт")}},
    };
    const QTextDocument* log = frame->Output()->document();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = frame->Output()->toPlainText().isEmpty() ? 0 : log->blockCount();
        const int first = frame->AddLogLine(c.text);
        EXPECT_EQ(first, before);
        ASSERT_EQ(log->blockCount(), before + int(c.lines.size()));
        frame->AddLogLine(QStringLiteral("следующая"));
        frame->AppendLogLine(first, QStringLiteral(" OK"));
        QStringList entry;
        for (int i = 0; i < int(c.lines.size()); ++i)
            entry << log->findBlockByNumber(first + i).text();
        // The time stamp leads the first line only.
        const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d{3}> "));
        ASSERT_TRUE(stamp.match(entry[0]).hasMatch()) << entry[0].toStdString();
        entry[0].remove(stamp);
        QStringList expected = c.lines;
        expected[0] += QStringLiteral(" OK");
        EXPECT_EQ(entry, expected);
    }
}

TEST_F(TrxFrameTest, StatusBarShowsReadinessAndTheVersion)
{
    start(docPath);
    const auto* hints = frame->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    ASSERT_TRUE(hints);
    EXPECT_EQ(hints->text(), QStringLiteral("Готов"));
    EXPECT_EQ(frame->VersionPanel()->text(), QStringLiteral("Версия: " TERVIX_VERSION));
    EXPECT_EQ(frame->VersionPanel()->text(), QStringLiteral("Версия: ") + TTrxFrame::GetFileVersionText());
    QCoreApplication::processEvents();
    EXPECT_GE(frame->VersionPanel()->width(), 130);
    EXPECT_GE(frame->VersionPanel()->width(), frame->VersionPanel()->minimumSizeHint().width());
}

TEST_F(TrxFrameTest, ErrorsGoToTheLogAndAnErrorBox)
{
    start(docPath);
    boxes.allowUnanswered();
    Application().HandleException(Exception(QStringLiteral("Контроллер не отвечает")));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("Контроллер не отвечает"));
    EXPECT_EQ(boxes.requests()[0].caption, kProgramTitle);
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.requests()[0].buttons, QMessageBox::Ok);
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral("> Контроллер не отвечает")));

    // A command that fails reaches the same handler.
    select(childOf(block(0, TrxKind::SubscrRoot), 0));
    frame->acEditDublicate()->trigger();
    ASSERT_EQ(boxes.requests().size(), 2u);
    EXPECT_EQ(boxes.requests()[1].text, kCannotCopy);
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("> ") + kCannotCopy));
}

// A message that quotes a text of any length: the box and the log show it cut, also where the text is
// appended to a line later.
TEST_F(TrxFrameTest, AMessageQuotingAHugeTextIsShownCut)
{
    start(docPath);
    boxes.allowUnanswered();
    const QString huge = QStringLiteral("Адрес '") + QString(1 << 20, u'x') + QStringLiteral("' неверен");
    Application().HandleException(Exception(huge));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, ShownText(huge));
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral("> ") + ShownText(huge)));

    const int line = frame->AddLogLine(QStringLiteral("Обновление"));
    frame->AppendLogLine(line, huge);
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("> Обновление") + ShownText(huge)));
    EXPECT_LT(frame->Output()->toPlainText().size(), 3 * kShownTextLength);
}

// The window takes the errors over while it lives and hands them back to whoever had them before.
TEST_F(TrxFrameTest, ClosingTheWindowRestoresThePreviousErrorHandler)
{
    QStringList before;
    const auto outer = Application().SetExceptionHandler([&](const std::exception& e) {
        const auto* error = dynamic_cast<const Exception*>(&e);
        before << (error ? error->Message() : QString());
    });
    start(docPath);
    boxes.allowUnanswered();
    Application().HandleException(Exception(QStringLiteral("при окне")));
    EXPECT_TRUE(before.isEmpty());
    EXPECT_EQ(boxes.requests().size(), 1u);
    frame.reset();
    Application().HandleException(Exception(QStringLiteral("после окна")));
    EXPECT_EQ(before, QStringList{QStringLiteral("после окна")});
    EXPECT_EQ(boxes.requests().size(), 1u);
    Application().SetExceptionHandler(outer);
}

// --- Settings

TEST_F(TrxFrameTest, ClosingRemembersTheDocumentAndTheFirmwareFile)
{
    // Paths are longer than 255 characters on this system, and are read whole.
    const QString longRom = QStringLiteral("/opt/прошивки/") + QString(300, u'x') + QStringLiteral(".rom");
    programSettings().setValue(QStringLiteral("RecentROM"), longRom);
    start(docPath);
    EXPECT_EQ(frame->OpenROMDialog().FileName(), longRom);

    frame->OpenROMDialog().SetFileName(QStringLiteral("/opt/прошивки/tervix-2.rom"));
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(programSettings().value(QStringLiteral("RecentFile")).toString(), docPath);
    EXPECT_EQ(programSettings().value(QStringLiteral("RecentROM")).toString(),
              QStringLiteral("/opt/прошивки/tervix-2.rom"));

    // An untitled document leaves no file to reopen.
    frame.reset();
    start(dir.filePath(QStringLiteral("нет.tvx")));
    EXPECT_EQ(frame->OpenROMDialog().FileName(), QStringLiteral("/opt/прошивки/tervix-2.rom"));
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(programSettings().value(QStringLiteral("RecentFile")).toString(), QString());
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(TrxFrameTest, SettingsThatCannotBeWrittenAreReportedAndTheWindowClosesAnyway)
{
    start(docPath);
    // A folder where the settings file belongs: nothing can be written there.
    const QString settingsFile = programSettings().fileName();
    QFile::remove(settingsFile);
    ASSERT_TRUE(QDir().mkpath(settingsFile));
    boxes.allowUnanswered();
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("Error creating system registry entry"));
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("> Error creating system registry entry")));
    QDir(settingsFile).removeRecursively();
}

// --- Commands and menus

TEST_F(TrxFrameTest, CommandsHaveTheirCaptionsShortcutsAndCategories)
{
    start(docPath);
    struct Case
    {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        int tag;
        const char* category;
    };
    const Case cases[] = {
        {"acDeviceUpload", "Обновить программу...", QKeySequence(QStringLiteral("Ctrl+U")), 0, "Device"},
        {"acDeviceUploadAll", "Обновить программу всем...", QKeySequence(QStringLiteral("Ctrl+Shift+U")), 1,
         "Device"},
        {"acDeviceParam", "Обновить параметры", QKeySequence(QStringLiteral("Ctrl+P")), 0, "Device"},
        {"acDeviceParamAll", "Обновить параметры всем", {}, 1, "Device"},
        {"acDeviceParamDownload", "Считать параметры", {}, 0, "Device"},
        {"acDeviceRestart", "Рестарт", {}, 0, "Device"},
        {"acDeviceRestartAll", "Рестарт всех", {}, 1, "Device"},
        {"acDeviceModemRestart", "Рестарт модема", {}, 0, "Device"},
        {"acDeviceAistSuspend", "Остановить АИСТ", {}, 0, "Device"},
        {"acDeviceAistResume", "Запустить АИСТ", {}, 0, "Device"},
        {"acDeviceAistRefresh", "Обновить АИСТ", {}, 0, "Device"},
        {"acControllerTest", "Проверить связь", {}, 0, "Device"},
        {"acControllerAssignIP", "Сменить IP-адрес...", {}, 0, "Device"},
        {"acDeviceAssignIpMaskGate", "Сменить IP, маску, шлюз", {}, 0, "Device"},
        {"acDeviceSearch", "Поиск...", {}, 0, "Device"},
        {"acViewOnline", "Затенять отключенные", {}, 0, "View"},
        {"acOneExpanded", "Держать один раскрытым", {}, 0, "View"},
        {"acDeviceAddSubscs", "Добавить подписанные", {}, 0, "Device"},
        {"acFileSaveCob", "Сохранить архив...", {}, 0, "File"},
        {"acFileSaveData", "Сохранить каталог...", {}, 0, "File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* action = frame->findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(action->shortcut(), c.shortcut);
        EXPECT_EQ(action->property("tag").toInt(), c.tag);
        EXPECT_EQ(action->property("category").toString(), QString::fromLatin1(c.category));
    }

    auto entries = [](const QMenu* menu) {
        QStringList texts;
        for (const QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    };
    QStringList menus;
    for (const QAction* a : frame->MainMenu()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("Файл"), QStringLiteral("Правка"), QStringLiteral("Вид"),
                                  QStringLiteral("Контроллер"), QStringLiteral("Справка")}));
    EXPECT_EQ(
        entries(frame->ControllerMenu()),
        (QStringList{QStringLiteral("Проверить связь"), QStringLiteral("-"),
                     QStringLiteral("Обновить программу..."), QStringLiteral("Обновить параметры"),
                     QStringLiteral("Рестарт"), QStringLiteral("Рестарт модема"), QStringLiteral("-"),
                     QStringLiteral("Обновить программу всем..."), QStringLiteral("Обновить параметры всем"),
                     QStringLiteral("Рестарт всех"), QStringLiteral("-"), QStringLiteral("Поиск...")}));
    EXPECT_EQ(entries(frame->FileMenu()).mid(entries(frame->FileMenu()).size() - 3),
              (QStringList{QStringLiteral("-"), QStringLiteral("Сохранить архив..."),
                           QStringLiteral("Сохранить каталог...")}));
    EXPECT_EQ(entries(frame->ViewMenu()).mid(entries(frame->ViewMenu()).size() - 3),
              (QStringList{QStringLiteral("-"), QStringLiteral("Затенять отключенные"),
                           QStringLiteral("Держать один раскрытым")}));
    // The window keeps building the object bar, but does not show it.
    EXPECT_TRUE(frame->ObjectBar()->isHidden());
    EXPECT_FALSE(frame->ToolBar()->isHidden());
}

TEST_F(TrxFrameTest, ControllerCommandsNeedASelectedController)
{
    start(docPath);
    const std::vector<QAction*> needController = {
        frame->acFileSaveCob(),        frame->acFileSaveData(),        frame->acDeviceUpload(),
        frame->acDeviceParam(),        frame->acDeviceParamDownload(), frame->acDeviceRestart(),
        frame->acDeviceModemRestart(), frame->acDeviceAistSuspend(),   frame->acDeviceAistResume(),
        frame->acDeviceAistRefresh()};
    const std::vector<QAction*> always = {frame->acDeviceUploadAll(),  frame->acDeviceParamAll(),
                                          frame->acDeviceRestartAll(), frame->acControllerTest(),
                                          frame->acDeviceSearch(),     frame->acViewOnline(),
                                          frame->acOneExpanded()};
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> folder;
        bool enabled;
    };
    const Case cases[] = {
        {"root", [&] { return root(); }, false},
        {"controller", [&] { return controllerFolder(1); }, true},
        {"client subscription", [&] { return childOf(childOf(block(0, TrxKind::ServerGroup), 2), 0); }, true},
        {"back on the root", [&] { return root(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.folder());
        EXPECT_EQ(frame->GetSelectedController() != nullptr, c.enabled);
        for (QAction* action : needController)
            EXPECT_EQ(action->isEnabled(), c.enabled) << action->objectName().toStdString();
        for (QAction* action : always)
            EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    }
}

TEST_F(TrxFrameTest, ObjectCommandsJoinThePopupMenusOfTheirKind)
{
    start(docPath);
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> folder;
        std::vector<QAction*> commands;
    };
    const Case cases[] = {
        {"controller",
         [&] { return controllerFolder(0); },
         {frame->acDeviceUpload(), frame->acDeviceParam(), frame->acDeviceRestart()}},
        {"subscribers", [&] { return block(0, TrxKind::SubscrRoot); }, {frame->acDeviceAddSubscs()}},
        {"modem", [&] { return block(0, TrxKind::Modem); }, {frame->acDeviceModemRestart()}},
        {"COM port", [&] { return block(0, TrxKind::CommPort); }, {}},
    };
    const std::vector<QAction*> objectCommands = {frame->acDeviceUpload(), frame->acDeviceParam(),
                                                  frame->acDeviceRestart(), frame->acDeviceAddSubscs(),
                                                  frame->acDeviceModemRestart()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.folder());
        frame->InsertObjectActions(frame->TreePopup());
        std::vector<QAction*> inserted;
        for (QAction* a : frame->TreePopup()->actions()) {
            if (std::find(objectCommands.begin(), objectCommands.end(), a) != objectCommands.end())
                inserted.push_back(a);
        }
        EXPECT_EQ(inserted, c.commands);
    }
    // Not creatable: none of them is in a "Создать" menu.
    for (QAction* entry : frame->findChild<QMenu*>(QStringLiteral("miCreate1"))->actions())
        EXPECT_FALSE(entry->text() == frame->acDeviceUpload()->text());
}

// --- Creating, cancelling, copying

TEST_F(TrxFrameTest, CreateMenusMakeObjectsWhereTheUserIs)
{
    start(docPath);
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> where;
        int kind;
        std::function<int()> count;
        QString caption;
    };
    const Case cases[] = {
        {"controller", [&] { return root(); }, TrxKind::Tervix,
         [&] { return frame->Document()->Tervixs().Count(); }, QStringLiteral("Без адреса")},
        {"subscriber, from one of its siblings", [&] { return childOf(block(0, TrxKind::SubscrRoot), 0); },
         TrxKind::Subscriber, [&] { return controller(0)->Subscribers().Count(); },
         QStringLiteral("0.0.0.0 : 0")},
        {"KOMPAS device", [&] { return block(1, TrxKind::KompasRoot); }, TrxKind::KompasDevice,
         [&] { return controller(1)->Kompas().Devices().Count(); }, QStringLiteral("D2 (прослушка)")},
        {"Granit device", [&] { return block(1, TrxKind::GranitRoot); }, TrxKind::GranitPU,
         [&] { return controller(1)->GranitClients().Count(); }, QStringLiteral("МТК-20: адрес 1")},
        {"Granit KP", [&] { return block(1, TrxKind::GranitRoot); }, TrxKind::GranitKP,
         [&] { return controller(1)->GranitClients().Count(); }, QStringLiteral("КП Гранит: адрес 1")},
        {"IEC device", [&] { return block(1, TrxKind::IecRoot); }, TrxKind::IecDevice,
         [&] { return controller(1)->IecClients().Count(); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.where());
        const int before = c.count();
        QAction* entry = createEntry(c.kind);
        ASSERT_TRUE(entry);
        frame->SetModified(false);
        entry->trigger();
        idle();
        ASSERT_EQ(c.count(), before + 1);
        TCustomFolder* created = frame->Folder();
        ASSERT_TRUE(created);
        EXPECT_EQ(created->GetKind(), c.kind);
        if (!c.caption.isEmpty()) {
            EXPECT_EQ(created->Node()->text(0), c.caption);
        }
        EXPECT_EQ(frame->TreeView()->currentItem(), created->Node());
        EXPECT_TRUE(frame->Modified());
        EXPECT_TRUE(frame->NewObjectPending());
        EXPECT_TRUE(frame->acEditApply()->isEnabled());
        EXPECT_TRUE(frame->acEditCancel()->isEnabled());

        frame->acEditApply()->trigger();
        idle();
        EXPECT_FALSE(frame->NewObjectPending());
        EXPECT_FALSE(frame->PageModified());
        EXPECT_EQ(c.count(), before + 1);
        EXPECT_EQ(frame->Folder(), created);
    }
    // A new controller opens with its blocks shown.
    EXPECT_TRUE(controllerFolder(3)->Node()->isExpanded());
    EXPECT_EQ(controllerFolder(3)->Node()->childCount(), 15);
    // Granit devices get the side of the kind chosen.
    EXPECT_FALSE(controller(1)->GranitClients().Items(0)->Slave());
    EXPECT_TRUE(controller(1)->GranitClients().Items(1)->Slave());
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(TrxFrameTest, SecondDeviceOfASingleDeviceListIsNotMade)
{
    start(docPath);
    for (int kind : {TrxKind::TM800ADevice, TrxKind::TM512Device, TrxKind::IcpDevice}) {
        SCOPED_TRACE(kind);
        select(block(0, kind - 1));
        const size_t children = frame->Folder()->Subfolders().size();
        QAction* entry = createEntry(kind);
        ASSERT_TRUE(entry);
        entry->trigger();
        idle();
        EXPECT_EQ(frame->Folder(), block(0, kind - 1));
        EXPECT_EQ(frame->Folder()->Subfolders().size(), children);
        EXPECT_FALSE(frame->NewObjectPending());
    }
    EXPECT_EQ(controller(0)->Tm800aDevices().Count(), 1);
    EXPECT_EQ(controller(0)->Tm512Devices().Count(), 1);
    EXPECT_EQ(controller(0)->IcpDevices().Count(), 1);
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(TrxFrameTest, CancelOnANewObjectRemovesIt)
{
    start(docPath);
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> where;
        int kind;
        std::function<int()> count;
        std::function<TCustomFolder*()> shownAfter;
    };
    const Case cases[] = {
        {"controller", [&] { return root(); }, TrxKind::Tervix,
         [&] { return frame->Document()->Tervixs().Count(); }, [&] { return root(); }},
        {"subscriber", [&] { return block(0, TrxKind::SubscrRoot); }, TrxKind::Subscriber,
         [&] { return controller(0)->Subscribers().Count(); }, [&] { return block(0, TrxKind::SubscrRoot); }},
        {"IEC device", [&] { return block(0, TrxKind::IecRoot); }, TrxKind::IecDevice,
         [&] { return controller(0)->IecClients().Count(); }, [&] { return block(0, TrxKind::IecRoot); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.where());
        const int before = c.count();
        const int rows = frame->ListView()->Count();
        frame->Save();
        ASSERT_FALSE(frame->Modified());
        createEntry(c.kind)->trigger();
        idle();
        ASSERT_EQ(c.count(), before + 1);
        frame->acEditCancel()->trigger();
        idle();
        EXPECT_EQ(c.count(), before);
        EXPECT_EQ(frame->Folder(), c.shownAfter());
        EXPECT_EQ(frame->ListView()->Count(), rows);
        EXPECT_EQ(int(frame->Folder()->Subfolders().size()), frame->Folder()->Node()->childCount());
        EXPECT_FALSE(frame->NewObjectPending());
        EXPECT_FALSE(frame->PageModified());
        EXPECT_TRUE(frame->Modified());
    }
}

// Creating while the previous new object still waits for Apply keeps that one and makes the new one the
// object a Cancel removes.
TEST_F(TrxFrameTest, CancelAfterTwoCreationsRemovesOnlyTheSecond)
{
    start(docPath);
    select(root());
    createEntry(TrxKind::Tervix)->trigger();
    idle();
    TTervix* first = controller(3);
    select(root());
    createEntry(TrxKind::Tervix)->trigger();
    idle();
    ASSERT_EQ(frame->Document()->Tervixs().Count(), 5);
    EXPECT_TRUE(frame->NewObjectPending());
    frame->acEditCancel()->trigger();
    idle();
    ASSERT_EQ(frame->Document()->Tervixs().Count(), 4);
    EXPECT_EQ(controller(3), first);
    EXPECT_EQ(root()->Node()->childCount(), 4);
}

// A new object whose folder goes another way than Apply or Cancel (here as a page's "Удалить" frees it) is
// no longer waiting: Cancel on the object shown next only discards that object's edits.
TEST_F(TrxFrameTest, NewObjectFreedByItsFolderLeavesTheNextObjectToCancel)
{
    start(docPath);
    TCustomFolder* subscriber = childOf(block(0, TrxKind::SubscrRoot), 0);
    TSubscriber* subscriberObject = controller(0)->Subscribers().Items(0);
    select(subscriber);
    createEntry(TrxKind::Subscription)->trigger();
    idle();
    ASSERT_TRUE(frame->NewObjectPending());
    ASSERT_EQ(subscriberObject->Subscriptions().Count(), 3);

    frame->Folder()->Delete();
    idle();
    EXPECT_EQ(subscriberObject->Subscriptions().Count(), 2);
    EXPECT_EQ(frame->Folder(), subscriber);
    EXPECT_FALSE(frame->NewObjectPending());

    // One edit on the subscriber's page, then "Отменить".
    frame->SetPageModified(true);
    idle();
    ASSERT_TRUE(frame->acEditCancel()->isEnabled());
    frame->acEditCancel()->trigger();
    idle();
    ASSERT_EQ(controller(0)->Subscribers().Count(), 2);
    EXPECT_EQ(controller(0)->Subscribers().Items(0), subscriberObject);
    EXPECT_EQ(subscriberObject->Subscriptions().Count(), 2);
    EXPECT_EQ(frame->Folder(), subscriber);
    EXPECT_EQ(block(0, TrxKind::SubscrRoot)->Node()->childCount(), 2);
}

TEST_F(TrxFrameTest, DuplicatingAControllerNamesTheCopyAfterItsSource)
{
    start(docPath);
    const QString suffix = TervixCopySuffix();
    struct Case
    {
        int source;
        QString name;
    };
    const Case cases[] = {
        {0, QStringLiteral("ПС Северная ") + suffix},
        {1, QStringLiteral("10.0.0.2 ") + suffix},
        {2, QStringLiteral("Без адреса ") + suffix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        select(controllerFolder(c.source));
        frame->SetModified(false);
        const int before = frame->Document()->Tervixs().Count();
        frame->acEditDublicate()->trigger();
        idle();
        ASSERT_EQ(frame->Document()->Tervixs().Count(), before + 1);
        TCustomFolder* copy = frame->Folder();
        EXPECT_EQ(copy, root()->Subfolders().back());
        EXPECT_EQ(copy->Node()->text(0), c.name);
        EXPECT_EQ(controller(before)->Name(), c.name);
        EXPECT_TRUE(copy->Node()->isExpanded());
        // Loaded once: the copy's blocks are not listed twice.
        EXPECT_EQ(copy->Node()->childCount(), 15);
        EXPECT_EQ(root()->Node()->childCount(), before + 1);
        EXPECT_TRUE(frame->Modified());
    }
    EXPECT_EQ(controller(3)->Subscribers().Count(), 2);
    EXPECT_EQ(controller(3)->Kompas().Devices().Count(), 2);
}

// --- Saving and exporting

TEST_F(TrxFrameTest, SaveWritesAFileThatLoadsAgainIdentically)
{
    start(docPath);
    fillWithDistinctValues(*controller(1), 11);
    frame->acViewRefresh()->trigger();
    const QString copyPath = dir.filePath(QStringLiteral("копия.tvx"));
    dialogs.answer(copyPath);
    frame->SetModified(true);
    frame->acFileSaveAs()->trigger();
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].filter,
              QStringLiteral("Конфигурация TERVIX (*.tvx)|*.tvx|Все файлы|*.*"));
    EXPECT_EQ(dialogs.fileRequests()[0].defaultExt, QStringLiteral("tvx"));
    EXPECT_EQ(frame->FileName(), copyPath);
    EXPECT_EQ(frame->windowTitle(), kProgramTitle + QStringLiteral(" - ") + copyPath);
    EXPECT_FALSE(frame->Modified());

    // What was read back writes the same file again: nothing was lost on the way.
    TTervixDoc loaded;
    loaded.Open(copyPath);
    const QString againPath = dir.filePath(QStringLiteral("снова.tvx"));
    loaded.DoSave(againPath);
    EXPECT_EQ(fileBytes(againPath), fileBytes(copyPath));
    ASSERT_EQ(loaded.Tervixs().Count(), 3);
    EXPECT_EQ(loaded.Tervixs().Items(1)->Name(), controller(1)->Name());

    // Opened in the window, it shows the same installation.
    frame->OpenFile(copyPath);
    EXPECT_EQ(propertyDifference(loaded, *frame->Document()).toStdString(), "");
    EXPECT_EQ(root()->Node()->childCount(), 3);
}

TEST_F(TrxFrameTest, ArchiveCommandWritesTheControllersCobArchive)
{
    start(docPath);
    select(block(0, TrxKind::Modem));
    const QString path = dir.filePath(QStringLiteral("северная.cob"));
    dialogs.answer(std::nullopt);
    frame->acFileSaveCob()->trigger();
    EXPECT_FALSE(QFile::exists(path));

    dialogs.answer(path);
    frame->acFileSaveCob()->trigger();
    ASSERT_EQ(dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(dialogs.fileRequests()[1].filter, QStringLiteral("Архив COB (*.cob)|*.cob|Все файлы|*.*"));
    EXPECT_EQ(dialogs.fileRequests()[1].defaultExt, QString());
    TBinaryWriter expected;
    controller(0)->SaveParamArchive(expected, controller(0)->UseOldVersionParam());
    EXPECT_EQ(fileBytes(path), expected.data());

    // A writer that refuses the controller leaves the archive written before untouched.
    breakIcpFile(*controller(0));
    boxes.allowUnanswered();
    dialogs.answer(path);
    frame->acFileSaveCob()->trigger();
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, kIcpRangeError);
    EXPECT_EQ(fileBytes(path), expected.data());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(TrxFrameTest, DirectoryCommandWritesExactlyTheNineteenParameterFiles)
{
    start(docPath);
    select(controllerFolder(0));
    const QStringList names = {
        QStringLiteral("aist.dat"),   QStringLiteral("comm.dat"),      QStringLiteral("common.dat"),
        QStringLiteral("debug.dat"),  QStringLiteral("granit.dat"),    QStringLiteral("grankp.dat"),
        QStringLiteral("icp.dat"),    QStringLiteral("iec101.dat"),    QStringLiteral("iec104.dat"),
        QStringLiteral("kompas.dat"), QStringLiteral("konpu.dat"),     QStringLiteral("konus.dat"),
        QStringLiteral("modbus.dat"), QStringLiteral("modbustcp.dat"), QStringLiteral("modem.dat"),
        QStringLiteral("subscr.dat"), QStringLiteral("tk113.dat"),     QStringLiteral("tm512.dat"),
        QStringLiteral("tm800a.dat")};
    struct Case
    {
        const char* name;
        QString folder;
        QString answer;
    };
    const Case cases[] = {
        {"plain", dir.filePath(QStringLiteral("файлы")), dir.filePath(QStringLiteral("файлы"))},
        {"with a trailing separator", dir.filePath(QStringLiteral("ещё")),
         dir.filePath(QStringLiteral("ещё/"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(c.folder));
        dialogs.answer(c.answer);
        frame->acFileSaveData()->trigger();
        EXPECT_EQ(dialogs.prompts().last(),
                  QStringLiteral("Пожалуйста, укажите каталог для сохранения файлов архива:"));
        const QDir folder(c.folder);
        EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), names);
        for (int index = 0; index < controller(0)->GetParamFileCount(); ++index) {
            QString name;
            const QByteArray bytes = paramFile(*controller(0), index, &name);
            EXPECT_EQ(fileBytes(folder.filePath(name)), bytes) << name.toStdString();
        }
    }

    // Cancelled: nothing is written. Refused at icp.dat: the files before it are written, none after it.
    const QString partial = dir.filePath(QStringLiteral("частично"));
    ASSERT_TRUE(QDir().mkpath(partial));
    dialogs.answer(std::nullopt);
    frame->acFileSaveData()->trigger();
    breakIcpFile(*controller(0));
    boxes.allowUnanswered();
    dialogs.answer(partial);
    frame->acFileSaveData()->trigger();
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, kIcpRangeError);
    const QStringList written = QDir(partial).entryList(QDir::Files);
    EXPECT_EQ(written.size(), 17);
    EXPECT_FALSE(written.contains(QStringLiteral("icp.dat")));
    EXPECT_FALSE(written.contains(QStringLiteral("modbustcp.dat")));
}

// --- Tree modes and drawing

// --- Screen

// The last place the window system reported for a window.
class ReportedPlace : public QObject
{
public:
    explicit ReportedPlace(QWindow* window) { window->installEventFilter(this); }
    QPoint place() const { return m_place; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move && event->spontaneous())
            m_place = static_cast<QMoveEvent*>(event)->pos();
        return false;
    }

private:
    QPoint m_place;
};

// The window opens inside the free area of its screen and comes back into it from maximized, each time
// fitted once: afterwards the user may put it partly off the screen. The test runs once more on a screen of
// 1600×1000 pixels at scale factor 2 (tests/CMakeLists.txt), where the window's start size would put the
// status bar and the log below the edge, and under a window manager.
TEST_F(TrxFrameTest, WindowFitsTheAvailableScreenArea)
{
    frame = std::make_unique<TestTrxFrame>();
    frame->Init();
    frame->show();
    for (int i = 0; i < 5 && frame->RootFolders().empty(); ++i)
        QCoreApplication::processEvents();
    const QRect area = frame->screen()->availableGeometry();
    const auto fits = [&] {
        const QRect window = frame->frameGeometry();
        return area.contains(window) && frame->statusBar()->isVisible() &&
               area.contains(frame->statusBar()->mapToGlobal(frame->statusBar()->rect().bottomRight()));
    };
    // On X a window manager draws the frame some time after the window is shown (the test runs there under
    // one; without it no frame ever comes, which fails here rather than checking a bare window).
    const bool windowManager = QGuiApplication::platformName() == QLatin1String("xcb");
    if (windowManager) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->frameGeometry() != frame->geometry(); }, 20000))
            << "no window manager put a frame around the window";
        EXPECT_TRUE(QTest::qWaitFor(fits, 10000));
    }
    EXPECT_TRUE(fits()) << "screen " << area.width() << "x" << area.height() << ", window "
                        << frame->frameGeometry().x() << "," << frame->frameGeometry().y() << " "
                        << frame->frameGeometry().width() << "x" << frame->frameGeometry().height();
    // Fitted once, the window is the user's to place: one he puts partly off the screen stays there.
    const QPoint placed(area.right() - 200, area.top() + 40);
    if (windowManager) {
        // Fitted when framed, and not again once the window manager has placed it and told the window.
        const QPoint inside = placed + frame->geometry().topLeft() - frame->frameGeometry().topLeft();
        ReportedPlace reported(frame->windowHandle());
        // The place the window reads back right after the move may still be one the window manager reported
        // before it: the place counts once the window system reports the move.
        frame->move(placed);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reported.place() == inside; }, 10000))
            << "reported " << reported.place().x() << "," << reported.place().y();
        EXPECT_EQ(frame->pos(), placed);
        // A window manager maximizes and restores when it gets to it, and the restored size cannot be told
        // from the maximized one: the rest is for the platform that changes states at once.
        return;
    }

    // A size from a larger screen comes back after maximized.
    frame->resize(area.width() + 400, area.height() + 300);
    frame->showMaximized();
    QCoreApplication::processEvents();
    frame->showNormal();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(fits()) << "window " << frame->frameGeometry().width() << "x"
                        << frame->frameGeometry().height();
    // Fitted once on its return, and not again when the user resizes the window next.
    frame->move(placed);
    const QSize smaller = frame->size() - QSize(10, 10);
    frame->resize(smaller);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(frame->pos(), placed);
    EXPECT_EQ(frame->size(), smaller);
}

// --- Lists

// Every list the window shows, for each kind that has columns: no row leaves its first column empty, and
// the rows fill their kind's columns from their objects.
TEST_F(TrxFrameTest, EveryListRowShowsTextInItsFirstColumn)
{
    start(docPath);
    TTervix* c = controller(0);
    TIecClient* polled = c->IecClients().Add();
    polled->SetSlave(true);
    polled->SetIP(QStringLiteral("10.0.0.7"));
    polled->SetPort(2404);
    // Objects whose address the user has not typed in (yet).
    TIecClient* addressless = c->IecClients().Add();
    addressless->SetIP(QString());
    addressless->SetPort(2405);
    TIecClient* serial = c->IecClients().Add();
    serial->SetLan(false);
    c->Subscribers().Add()->SetIP(QString());

    const auto rows = [&] {
        std::vector<QStringList> list;
        for (int i = 0; i < frame->ListView()->Count(); ++i) {
            const TListItem* item = frame->ListView()->Item(i);
            list.push_back(QStringList{item->Caption()} + item->SubItems());
        }
        std::sort(list.begin(), list.end());
        return list;
    };
    // Rows of chosen lists, sorted; the other lists are only checked for their first column.
    const std::map<int, std::vector<QStringList>> expected = {
        {TrxKind::ServerGroup,
         {{QStringLiteral("192.168.1.2"), QStringLiteral("10000")},
          {QStringLiteral("Преобразования сигналов"), QString()},
          {QStringLiteral("Сигналы списком"), QString()}}},
        {TrxKind::SubscrRoot,
         {{QStringLiteral("10.0.0.9"), QStringLiteral("20000")},
          {QStringLiteral("10.0.0.5"), QStringLiteral("10000")},
          {QStringLiteral(" : 0"), QStringLiteral("0")}}},
        {TrxKind::IecRoot,
         {{QStringLiteral("10.0.0.7"), QStringLiteral("2404")},
          {addressless->DisplayName(), QStringLiteral("2405")},
          {serial->DisplayName(), QString()}}},
    };
    std::set<int> kinds;
    for (const TTrxViewInfo& view : TrxViews())
        kinds.insert(view.Kinds.begin(), view.Kinds.end());
    int lists = 0;
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        TCustomFolder* folder = kind == TrxKind::Common ? root() : findKind(controllerFolder(0), kind);
        if (!folder) {
            // Modbus RTU devices have no place in the tree.
            EXPECT_EQ(kind, TrxKind::ModbusRoot);
            continue;
        }
        select(folder);
        ASSERT_FALSE(frame->ListView()->isHidden());
        ASSERT_GT(frame->ListView()->Count(), 0);
        ++lists;
        for (const QStringList& row : rows()) {
            EXPECT_FALSE(row[0].isEmpty()) << row.join(u'|').toStdString();
            EXPECT_EQ(row.size(), frame->ListView()->ColumnCount());
        }
        if (const auto it = expected.find(kind); it != expected.end()) {
            std::vector<QStringList> wanted = it->second;
            std::sort(wanted.begin(), wanted.end());
            EXPECT_EQ(rows(), wanted);
        }
    }
    EXPECT_EQ(lists, 8);
}

// --- Moving objects

// Up and down through the tool bar, for every kind whose objects keep an order in the document: the node,
// the document's order and the modified flag change together, and the moved object stays selected.
TEST_F(TrxFrameTest, UpAndDownMoveControllersAndDevicesInTheTreeAndTheDocument)
{
    start(docPath);
    const auto controllers = [&] {
        return itemTexts(frame->Document()->Tervixs(), [](const TTervix& c) { return TervixCaption(c); });
    };
    const auto kompas = [&] {
        return itemTexts(controller(0)->Kompas().Devices(),
                         [](const TKompasDevice& d) { return QString::number(d.Address()); });
    };
    const auto granit = [&] {
        return itemTexts(controller(0)->GranitClients(),
                         [](const TGranitClient& d) { return d.GetDisplayName(); });
    };
    const auto konus = [&] {
        return itemTexts(controller(0)->KonusDevices(),
                         [](const TKonus& d) { return QString::number(d.KpAddr()); });
    };
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> folder;
        bool up;
        std::function<QStringList()> document;
        QStringList documentBefore;
        QStringList documentAfter;
        QStringList nodesAfter;
    };
    const Case cases[] = {
        {"controller up",
         [&] { return controllerFolder(1); },
         true,
         controllers,
         {QStringLiteral("ПС Северная"), QStringLiteral("10.0.0.2"), QStringLiteral("Без адреса")},
         {QStringLiteral("10.0.0.2"), QStringLiteral("ПС Северная"), QStringLiteral("Без адреса")},
         {QStringLiteral("10.0.0.2"), QStringLiteral("ПС Северная"), QStringLiteral("Без адреса")}},
        {"KOMPAS device up",
         [&] { return childOf(block(0, TrxKind::KompasRoot), 1); },
         true,
         kompas,
         {QStringLiteral("5"), QStringLiteral("7")},
         {QStringLiteral("7"), QStringLiteral("5")},
         {QStringLiteral("КП-2"), QStringLiteral("Устройство КП 5 (отключено)")}},
        {"Granit device down past a KP",
         [&] { return childOf(block(0, TrxKind::GranitRoot), 0); },
         false,
         granit,
         {QStringLiteral("МТК-20: адрес 3"), QStringLiteral("КП Гранит: адрес 4")},
         {QStringLiteral("КП Гранит: адрес 4"), QStringLiteral("МТК-20: адрес 3")},
         {QStringLiteral("КП Гранит: адрес 4"), QStringLiteral("МТК-20: адрес 3")}},
        {"Konus PU down",
         [&] { return childOf(block(0, TrxKind::KonusRoot), 0); },
         false,
         konus,
         {QStringLiteral("7"), QStringLiteral("9")},
         {QStringLiteral("9"), QStringLiteral("7")},
         {QStringLiteral("Конус ПУ: 9"), QStringLiteral("Конус ПУ: 7")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustomFolder* moved = c.folder();
        TCustomFolder* parent = moved->Parent();
        ASSERT_EQ(c.document(), c.documentBefore);
        select(moved);
        frame->SetModified(false);
        QAction* command = c.up ? frame->acViewUpNode() : frame->acViewDownNode();
        QAction* back = c.up ? frame->acViewDownNode() : frame->acViewUpNode();
        ASSERT_TRUE(command->isEnabled());
        QTest::mouseClick(frame->ToolBar()->widgetForAction(command), Qt::LeftButton);
        EXPECT_EQ(c.document(), c.documentAfter);
        EXPECT_EQ(nodeTexts(parent->Node()).mid(0, c.nodesAfter.size()), c.nodesAfter);
        EXPECT_EQ(captionsOf(parent->Subfolders()).mid(0, c.nodesAfter.size()), c.nodesAfter);
        EXPECT_TRUE(frame->Modified());
        EXPECT_EQ(frame->Folder(), moved);
        EXPECT_EQ(frame->TreeView()->currentItem(), moved->Node());
        // Now at the end of its list: the same command has nowhere to go, the other one takes it back.
        idle();
        EXPECT_FALSE(command->isEnabled());
        ASSERT_TRUE(back->isEnabled());
        back->trigger();
        EXPECT_EQ(c.document(), c.documentBefore);
    }

    // The order reaches the file.
    select(controllerFolder(2));
    frame->acViewUpNode()->trigger();
    ASSERT_TRUE(frame->Save());
    TTervixDoc saved;
    saved.Open(docPath);
    EXPECT_EQ(TervixCaption(*saved.Tervixs().Items(1)), QStringLiteral("Без адреса"));

    // Subscribers keep no order of their own: neither command is offered, although the node has siblings.
    select(childOf(block(0, TrxKind::SubscrRoot), 0));
    EXPECT_FALSE(frame->acViewUpNode()->isEnabled());
    EXPECT_FALSE(frame->acViewDownNode()->isEnabled());
}

TEST_F(TrxFrameTest, KeepOneExpandedLeavesOneControllerOpen)
{
    start(docPath);
    QTreeWidgetItem* first = controllerFolder(0)->Node();
    QTreeWidgetItem* second = controllerFolder(1)->Node();
    QTreeWidgetItem* subscribers = block(0, TrxKind::SubscrRoot)->Node();

    // Off: nodes stay open.
    first->setExpanded(true);
    subscribers->setExpanded(true);
    second->setExpanded(true);
    EXPECT_TRUE(first->isExpanded());

    frame->acOneExpanded()->trigger();
    idle();
    EXPECT_TRUE(frame->OneExpanded());
    EXPECT_TRUE(frame->acOneExpanded()->isChecked());
    second->setExpanded(false);
    second->setExpanded(true);
    EXPECT_TRUE(second->isExpanded());
    EXPECT_FALSE(first->isExpanded());
    EXPECT_FALSE(subscribers->isExpanded());
    EXPECT_TRUE(root()->Node()->isExpanded());

    // A click on a controller opens it with everything below it.
    clickNode(controllerFolder(0));
    EXPECT_TRUE(first->isExpanded());
    EXPECT_FALSE(second->isExpanded());
    EXPECT_TRUE(subscribers->isExpanded());
    EXPECT_TRUE(childOf(block(0, TrxKind::SubscrRoot), 0)->Node()->isExpanded());
    EXPECT_TRUE(childOf(block(0, TrxKind::ServerGroup), 2)->Node()->isExpanded());
    EXPECT_FALSE(block(0, TrxKind::Modem)->Node()->isExpanded());

    frame->acOneExpanded()->trigger();
    idle();
    EXPECT_FALSE(frame->acOneExpanded()->isChecked());
    second->setExpanded(true);
    EXPECT_TRUE(first->isExpanded());
}

// Nodes with a single child at every depth: a click on their controller opens them all the same.
TEST_F(TrxFrameTest, ClickOnAControllerKeptOpenAloneOpensEveryNodeBelowIt)
{
    TTervixDoc doc;
    TTervix* single = doc.Tervixs().Add();
    single->SetName(QStringLiteral("ПС Одиночная"));
    TSubscriber* subscriber = single->Subscribers().Add();
    subscriber->SetIP(QStringLiteral("10.0.0.9"));
    subscriber->SetPort(20000);
    TSubscription* subscription = subscriber->Subscriptions().Add();
    subscription->SetStartingAddress(1);
    subscription->SetCount(8);
    TServer* server = single->Servers().Add();
    server->SetIP(QStringLiteral("10.0.0.5"));
    TClientSubscr* clientSubscr = server->Subscrs().Add();
    clientSubscr->SetStartingAddress(100);
    clientSubscr->SetCount(8);
    clientSubscr->SetTargetAddress(500);
    single->Kompas().Devices().Add()->SetName(QStringLiteral("КП-1"));
    doc.Tervixs().Add()->SetName(QStringLiteral("ПС Вторая"));
    const QString path = dir.filePath(QStringLiteral("одиночные.tvx"));
    doc.DoSave(path);
    start(path);
    frame->acOneExpanded()->trigger();
    idle();

    const auto closedBelow = [](const QTreeWidgetItem* top) {
        QStringList closed;
        const std::function<void(const QTreeWidgetItem*)> collectClosed = [&](const QTreeWidgetItem* node) {
            const bool mayHaveChildren =
                node->childCount() > 0 || node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
            if (mayHaveChildren && !node->isExpanded())
                closed << node->text(0);
            for (int i = 0; i < node->childCount(); ++i)
                collectClosed(node->child(i));
        };
        collectClosed(top);
        return closed;
    };

    clickNode(controllerFolder(0));
    idle();
    EXPECT_EQ(closedBelow(controllerFolder(0)->Node()), QStringList());
    const QStringList shown = subtreeTexts(controllerFolder(0)->Node());
    for (const char* text : {"КП-1", "10.0.0.9 : 20000", "1-8", "10.0.0.5 : 10000", "(100-107) -> (500-507)"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;

    // Opened once, every node below it is loaded: its single children open all the same when the
    // controller is clicked again after its nodes were closed.
    const std::function<void(QTreeWidgetItem*)> close = [&](QTreeWidgetItem* node) {
        for (int i = 0; i < node->childCount(); ++i)
            close(node->child(i));
        node->setExpanded(false);
    };
    close(controllerFolder(0)->Node());
    ASSERT_FALSE(block(0, TrxKind::SubscrRoot)->Node()->isExpanded());
    clickNode(controllerFolder(0));
    idle();
    EXPECT_EQ(closedBelow(controllerFolder(0)->Node()), QStringList());
}

TEST_F(TrxFrameTest, DisabledObjectsAreDrawnGrey)
{
    start(docPath);
    const QColor grey = QApplication::palette().color(QPalette::Dark);
    auto textColour = [&](TCustomFolder* folder) {
        QStyleOptionViewItem option;
        option.palette = QApplication::palette();
        frame->DrawFolder(option, folder);
        return option.palette.color(QPalette::Text);
    };
    const QColor normal = QApplication::palette().color(QPalette::Text);
    ASSERT_NE(grey, normal);
    EXPECT_EQ(textColour(childOf(block(0, TrxKind::SubscrRoot), 1)), grey);
    EXPECT_EQ(textColour(childOf(block(0, TrxKind::KompasRoot), 0)), grey);
    EXPECT_EQ(textColour(childOf(block(0, TrxKind::SubscrRoot), 0)), normal);
    // Nobody has polled the controllers: they count as online.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(textColour(controllerFolder(i)), normal) << i;
}

// --- Online watch socket, About

TEST_F(TrxFrameTest, OnlineWatchListensOnAFreeIpv4Port)
{
    start(docPath);
    QUdpSocket* server = frame->UdpServer();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->state(), QAbstractSocket::BoundState);
    EXPECT_EQ(server->localAddress(), QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_NE(server->localPort(), 0);
    EXPECT_TRUE(frame->UdpClient());
    EXPECT_TRUE(frame->OnlineView());
    EXPECT_TRUE(frame->OnlineTimer()->isActive());
    EXPECT_EQ(frame->OnlineTimer()->interval(), 5000);
    idle();
    EXPECT_TRUE(frame->acViewOnline()->isChecked());

    controller(0)->SetOnline(false);
    frame->acViewOnline()->trigger();
    idle();
    EXPECT_FALSE(frame->acViewOnline()->isChecked());
    EXPECT_EQ(server->state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(frame->OnlineTimer()->isActive());
    EXPECT_TRUE(controller(0)->Online());
    frame->acViewOnline()->trigger();
    EXPECT_EQ(server->state(), QAbstractSocket::BoundState);
    EXPECT_TRUE(frame->OnlineTimer()->isActive());
}

TEST_F(TrxFrameTest, AWatchThatCannotListenIsReportedOnceAndStartGoesOn)
{
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    boxes.allowUnanswered();
    start(docPath, [&](TTrxFrame& f) { f.NetSettings().OnlineWatchPort = taken.localPort(); });
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.requests()[0].caption, kProgramTitle);
    // The window's own handler was not there yet: no log line.
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_FALSE(frame->OnlineView());
    EXPECT_FALSE(frame->OnlineTimer()->isActive());
    EXPECT_EQ(frame->Document()->Tervixs().Count(), 3);
    EXPECT_EQ(frame->VersionPanel()->text(), QStringLiteral("Версия: ") + TTrxFrame::GetFileVersionText());
}

TEST_F(TrxFrameTest, AboutShowsTheProgramTitle)
{
    start(docPath);
    QString title;
    actOnNextModal([&](QWidget* modal) {
        if (auto* about = qobject_cast<TAboutForm*>(modal))
            title = about->TitleLabel()->text();
        modal->close();
    });
    frame->acHelpAbout()->trigger();
    EXPECT_EQ(title, kProgramTitle + QStringLiteral(" ") + TTrxFrame::GetFileVersionText());
}

} // namespace
