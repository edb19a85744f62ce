#include "support/pageharness.h"

#include "app/trxkinds.h"
#include "app/trxpages.h"
#include "editor/folder.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

class HarnessFrame : public TConfigFrame
{
public:
    void RegisterObjects() override { RegisterTrxObjects(*this); }
    void FormCreate() override { RegisterTrxPages(*this); }
};

// A folder of any kind that stands for one given object.
class HarnessFolder : public TRootFolder
{
public:
    HarnessFolder(TConfigFrame* frame, int kind, TPersistent* object)
        : TRootFolder(frame, kind), m_object(object)
    {
    }

    bool HasSubfolders() const override { return false; }
    TPersistent* DataObject() const override { return m_object; }

private:
    TPersistent* m_object;
};

} // namespace

PageHarness::PageHarness() : m_frame(std::make_unique<HarnessFrame>())
{
    m_boxes.allowUnanswered();
    m_frame->Init();
    m_frame->resize(900, 700);
    m_frame->SetShowProperties(true);
    m_frame->show();
}

PageHarness::~PageHarness()
{
    m_frame->SetPageModified(false);
    m_frame->SetModified(false);
}

TPropertyFrame* PageHarness::bind(int kind, TPersistent* object)
{
    auto* folder = NewFolder<HarnessFolder>(m_frame.get(), kind, object);
    m_frame->AddRootFolder(folder);
    m_frame->ShowFolder(folder);
    QCoreApplication::processEvents();
    return m_frame->Page();
}

bool PageHarness::Apply()
{
    m_frame->UpdateActions();
    if (TPropertyFrame* p = page())
        p->ApplyButton()->click();
    QCoreApplication::processEvents();
    return !m_frame->PageModified();
}

void PageHarness::Cancel()
{
    m_frame->UpdateActions();
    if (TPropertyFrame* p = page())
        p->CancelButton()->click();
    QCoreApplication::processEvents();
}
