#include "pages/serverslistframe.h"

#include "editor/showntext.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "pages/pagelayout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TServersListFrame::TServersListFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("ServersListFrame"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMinimumSize(420, 240);
    auto* note = new QLabel(
        QStringLiteral("Чтобы закомментировать строку, вставьте в начале строки символы //"), this);
    note->setObjectName(QStringLiteral("NoteLabel"));

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Список сигналов"), this));
    content->addWidget(note);
    content->addWidget(Memo1, 1);
    SetStandardLayout(content);

    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            IPEditChange();
    });
}

TTervix* TServersListFrame::tervix() const
{
    return FolderObject<TTervix>();
}

void TServersListFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TTervix* const tervix = this->tervix();
    if (!tervix)
        return;
    m_loading = true;
    // The editor would take CR and LF each for a line end of its own.
    QString text = tervix->ServersList();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    SetMemoText(*Memo1, text);
    m_loading = false;
}

void TServersListFrame::ApplyChanges()
{
    TTervix* const tervix = this->tervix();
    if (!tervix)
        return;
    // The editor hands back LF line ends; the list keeps CR LF.
    QString shown = tervix->ServersList();
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString text = MemoText(*Memo1, shown);
    // A list nobody edited stays as the controller or the document holds it: blanks, control characters
    // and line ends of its own included.
    if (text != shown) {
        text.replace(u'\n', QStringLiteral("\r\n"));
        tervix->SetServersList(Trim(text));
    }
    TPropertyFrame::ApplyChanges();
}

void TServersListFrame::IPEditChange()
{
    SetModified(true);
}
