/*
 * Runs the program's own property pages in a test window. HarnessFrame registers the program's
 * objects and pages but opens no document. Each bind wraps the given object in a one-object
 * folder, adds it as a new root and shows it, so the frame picks the page registered for that
 * kind. Apply and Cancel refresh the frame's actions, click the page's button and let queued
 * events run before reporting. PageObject maps a page kind to the object inside a controller model
 * that the page edits, and typeText and retypeText drive edits key by key.
 */
#include "support/pageharness.h"

#include "app/trxframe.h"
#include "app/trxkinds.h"
#include "app/trxpages.h"
#include "editor/folder.h"
#include "model/tervix.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Its registrations come from the program's own functions, so the page shown for a kind is the one
// the program would choose.
class HarnessFrame : public TConfigFrame
{
public:
    void RegisterObjects() override { RegisterTrxObjects(*this); }
    void FormCreate() override { RegisterTrxPages(*this); }
    // No document of its own: the folders are the ones the harness binds.
    void OpenStartDocument() override {}
};

// A folder of any kind that stands for one given object.
class HarnessFolder : public TRootFolder
{
public:
    HarnessFolder(TConfigFrame* frame, int kind, TPersistent* object)
        : TRootFolder(frame, kind), m_object(object)
    {
    }

    // A leaf folder whose data is the bound object, which is what the frame hands to the page.
    bool HasSubfolders() const override { return false; }
    TPersistent* DataObject() const override { return m_object; }

private:
    // Not owned: nothing here deletes it, so the test must keep the object alive while the folder
    // is shown.
    TPersistent* m_object;
};

} // namespace

PageHarness::PageHarness(bool startSize) : m_frame(std::make_unique<HarnessFrame>())
{
    m_boxes.allowUnanswered();
    m_frame->Init();
    // The main window's own start size, or a roomy one.
    m_frame->resize(startSize ? TTrxFrame::StartSize() : QSize(900, 700));
    m_frame->SetShowProperties(true);
    m_frame->show();
}

PageHarness::~PageHarness()
{
    // m_frame is declared last, so it is destroyed first, while the box answerer and exception
    // recorder still exist; clearing both modified flags first means destruction meets no pending
    // edits.
    m_frame->SetPageModified(false);
    m_frame->SetModified(false);
}

TPropertyFrame* PageHarness::bind(int kind, TPersistent* object)
{
    // Every call adds another root folder; the earlier ones stay in the frame.
    auto* folder = NewFolder<HarnessFolder>(m_frame.get(), kind, object);
    m_frame->AddRootFolder(folder);
    m_frame->ShowFolder(folder);
    // Lets queued work from showing the folder finish before Page() is read.
    QCoreApplication::processEvents();
    return m_frame->Page();
}

bool PageHarness::Apply()
{
    // Refreshes actions so the Apply button reflects the page's current state before it is
    // clicked.
    m_frame->UpdateActions();
    if (TPropertyFrame* p = page())
        p->ApplyButton()->click();
    QCoreApplication::processEvents();
    // A refused apply leaves the page modified, so it yields false.
    return !m_frame->PageModified();
}

void PageHarness::Cancel()
{
    m_frame->UpdateActions();
    if (TPropertyFrame* p = page())
        p->CancelButton()->click();
    QCoreApplication::processEvents();
}

TPersistent* PageObject(TTervix& t, int kind)
{
    // Kinds whose page edits the whole controller return t itself; list kinds take item 0, so t
    // must already hold at least one item in that list.
    switch (kind) {
    case TrxKind::Tervix:
    case TrxKind::ServersList:
    case TrxKind::KompasRoot:
    case TrxKind::ServerConv:
    case TrxKind::Aist:
        return &t;
    case TrxKind::CommPort:
        return &t.CommPort();
    case TrxKind::Modem:
        return &t.Modem();
    case TrxKind::Subscriber:
        return t.Subscribers().Items(0);
    case TrxKind::Subscription:
        return t.Subscribers().Items(0)->Subscriptions().Items(0);
    case TrxKind::Server:
        return t.Servers().Items(0);
    case TrxKind::ClientSubscr:
        return t.Servers().Items(0)->Subscrs().Items(0);
    case TrxKind::KompasDevice:
        return t.Kompas().Devices().Items(0);
    case TrxKind::ModbusDevice:
        return t.Modbus().Devices().Items(0);
    case TrxKind::ModbusSubscription:
        return t.Modbus().Devices().Items(0)->Subscrs().Items(0);
    case TrxKind::ModbusTCPDevice:
        return t.ModbusTCPDevices().Items(0);
    case TrxKind::TM800ADevice:
        return t.Tm800aDevices().Items(0);
    case TrxKind::TM512Device:
        return t.Tm512Devices().Items(0);
    case TrxKind::IcpDevice:
        return t.IcpDevices().Items(0);
    case TrxKind::GranitRoot:
        return &t.GranitClients();
    case TrxKind::GranitPU:
        return t.GranitClients().Items(0);
    case TrxKind::GranitKP:
        // The first client whose Slave() is true wins, e.g. clients [master, slave, slave] give
        // item 1; with no slave, item 0.
        for (int i = 0; i < t.GranitClients().Count(); ++i)
            if (t.GranitClients().Items(i)->Slave())
                return t.GranitClients().Items(i);
        return t.GranitClients().Items(0);
    case TrxKind::IecRoot:
        return &t.IecClients();
    case TrxKind::IecDevice:
        return t.IecClients().Items(0);
    case TrxKind::TK113:
        return &t.TK113();
    case TrxKind::KonusRoot:
        return &t.KonusDevices();
    case TrxKind::KonusPu:
        return t.KonusDevices().Items(0);
    case TrxKind::KonusPuPu:
        return &t.KonusPuPu();
    }
    // Reached by any kind not listed above.
    return nullptr;
}

void typeText(QWidget* widget, const QString& text)
{
    // Each character is its own key event; other characters send their upper-case code as the key
    // with the character itself as the event text, so widgets that read the text get the exact
    // character.
    for (const QChar ch : text) {
        if (ch == u'\t')
            QTest::keyClick(widget, Qt::Key_Tab);
        else if (ch == u'\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch),
                                Qt::NoModifier);
    }
}

void retypeText(QWidget* widget, const QString& text)
{
    // Focus first so the key events reach this widget; select-all makes the typing replace the
    // whole text.
    widget->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        spin->selectAll();
    // Empty text deletes the selection; widgets other than line and spin edits get no selection,
    // so text is typed at their cursor.
    if (text.isEmpty())
        QTest::keyClick(widget, Qt::Key_Delete);
    else
        typeText(widget, text);
}
