#pragma once

// A window with one object kind whose page has three tabs and a line edit, to drive the page helpers the
// way the real pages use them: an apply fails while the edit holds "bad", and fails showing the control on
// the third tab while that one holds "bad".

#include "editor/configframe.h"
#include "editor/folder.h"
#include "editor/propertyframe.h"
#include "model/sysutils.h"
#include "pages/tabchangeapply.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

class TestTabPage : public TPropertyFrame
{
public:
    TestTabPage()
    {
        Pages->setObjectName(QStringLiteral("Pages"));
        for (QWidget* tab : {TabA, TabB, TabC})
            Pages->addTab(tab, tab == TabA   ? QStringLiteral("А")
                               : tab == TabB ? QStringLiteral("Б")
                                             : QStringLiteral("В"));
        auto* layout = new QVBoxLayout(TabA);
        layout->addWidget(Edit);
        Edit->setObjectName(QStringLiteral("Edit"));
        connect(Edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
        (new QVBoxLayout(TabC))->addWidget(Checked);
        Checked->setObjectName(QStringLiteral("Checked"));
        auto* content = new QVBoxLayout;
        content->addWidget(Pages);
        SetStandardLayout(content);
        tabs = new TTabChangeApply(Pages, this);
    }

    void ApplyChanges() override
    {
        ++applies;
        if (Edit->text() == QStringLiteral("bad"))
            throw Exception(QStringLiteral("Плохое значение"));
        if (Checked->text() == QStringLiteral("bad")) {
            ShowRefusedControl(Checked);
            throw Exception(QStringLiteral("Плохое значение на вкладке В"));
        }
        stored = Edit->text();
        TPropertyFrame::ApplyChanges();
    }

    QTabWidget* Pages = new QTabWidget(this);
    QWidget* TabA = new QWidget;
    QWidget* TabB = new QWidget;
    QWidget* TabC = new QWidget;
    QLineEdit* Edit = new QLineEdit(TabA);
    // Refused with the control brought into sight.
    QLineEdit* Checked = new QLineEdit(TabC);
    TTabChangeApply* tabs = nullptr;
    int applies = 0;
    QString stored;
};

class TestPageFrame : public TConfigFrame
{
public:
    static constexpr int kKind = 1;

    void RegisterObjects() override { RegisterObject(kKind, QStringLiteral("Объект"), -1, -1); }
    void FormCreate() override
    {
        RegisterPage<TestTabPage>(kKind);
        page = static_cast<TestTabPage*>(DescriptorPage(GetDescriptor(kKind)));
    }
    // The test binds its own folder; no start document replaces it.
    void OpenStartDocument() override {}

    TestTabPage* page = nullptr;
};
