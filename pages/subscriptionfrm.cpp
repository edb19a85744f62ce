/*
 * Edits one subscription's first address and number of addresses. SetFolder binds the page and,
 * when a subscription is bound, copies both values into their line edits; typing in either edit
 * marks the page modified; ApplyChanges reads both back against their ranges into the bound
 * subscription and then runs the base apply. The two buttons add a child object of the fixed kind
 * below or delete the shown object, each through runGuarded. With no subscription bound, loading
 * and applying leave the fields and the model untouched.
 */
#include "pages/subscriptionfrm.h"

#include "editor/application.h"
#include "model/subscribers.h"
#include "model/sysutils.h"
#include "pages/intfield.h"
#include "pages/messages.h"
#include "pages/objectbuttons.h"
#include "pages/pagelayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object kind passed to AddChildObject when Button1 adds a child.
constexpr int kSubscriptionKind = 6;

} // namespace

TSubscriptionFrm::TSubscriptionFrm(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("SubscriptionFrm"));
    AddressEdit = NewLineEdit(this, "AddressEdit");
    CountEdit = NewLineEdit(this, "CountEdit");
    Button1 = NewButton(this, "Button1", kPageAdd);
    Button2 = NewButton(this, "Button2", kPageDelete);
    Button2->setToolTip(GetShortHint(kPageDeleteHint));
    Button2->setStatusTip(GetLongHint(kPageDeleteHint));

    auto* fields = new QGridLayout;
    fields->addWidget(NewCaption(QStringLiteral("Начальный адрес:"), AddressEdit, this), 0, 0);
    fields->addWidget(AddressEdit, 0, 1);
    fields->addWidget(NewCaption(QStringLiteral("Количество:"), CountEdit, this), 1, 0);
    fields->addWidget(CountEdit, 1, 1);
    fields->setColumnMinimumWidth(1, 120);
    fields->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Подписка"), this));
    content->addLayout(fields);
    content->addLayout(buttons);
    SetStandardLayout(content);

    // Both edits share one handler, so an edit in either field marks the whole page modified.
    for (QLineEdit* edit : {AddressEdit, CountEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { AddressEditChange(); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { AddChildObject(this, kSubscriptionKind); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { DeleteShownObject(this); }); });
}

TSubscription* TSubscriptionFrm::subscription() const
{
    // Looked up anew on each call instead of being cached, so a page whose folder was unbound gets
    // no object here.
    return FolderObject<TSubscription>();
}

void TSubscriptionFrm::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TSubscription* const subscription = this->subscription();
    // Without a bound subscription the edits keep whatever they showed before.
    if (!subscription)
        return;
    LoadIntField(AddressEdit, subscription->StartingAddress());
    LoadIntField(CountEdit, subscription->Count());
}

void TSubscriptionFrm::ApplyChanges()
{
    TSubscription* const subscription = this->subscription();
    if (!subscription)
        return;
    // The address is read and stored before the count, and the base apply runs only after both
    // have been read.
    subscription->SetStartingAddress(
        qint32(ReadIntField(AddressEdit, QStringLiteral("Начальный адрес"), kSubscrRangeStartRange)));
    subscription->SetCount(
        qint32(ReadIntField(CountEdit, QStringLiteral("Количество"), kSubscrRangeCountRange)));
    TPropertyFrame::ApplyChanges();
}

void TSubscriptionFrm::AddressEditChange()
{
    SetModified(true);
}
