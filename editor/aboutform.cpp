/*
 * Builds the About dialog: a title with an optional version, the application's window icon, an OK
 * button and a button that opens the first desktop system-information tool found. The constructor
 * only lays out the widgets and connects OK to accept and the second button to
 * showSystemInformation. Execute fills in the title and icon just before running modally, so
 * SetTitle must be called first; ShowAboutBox does this in that order over the active window.
 * Tools are started through m_launcher, which is set to startDetached here, and a tool that fails
 * to start leads on to the next.
 */
#include "editor/aboutform.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("О программе");

#ifdef TERVIX_VERSION
const QString kVersion = QStringLiteral(TERVIX_VERSION);
#else
// Without TERVIX_VERSION the version is empty, and AboutTitle then shows the title alone.
const QString kVersion;
#endif

struct SystemInfoTool
{
    const char* program;
    const char* argument;
};

// Desktop tools that show the computer's hardware and system, most specific first.
const SystemInfoTool kSystemInfoTools[] = {
    {"kinfocenter", nullptr},
    {"hardinfo2", nullptr},
    {"hardinfo", nullptr},
    {"gnome-control-center", "info-overview"},
};

// Wraps the overloaded QProcess::startDetached so that m_launcher can hold one plain function.
bool startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace

QString AboutTitle(const QString& title, const QString& version)
{
    // Example: title "T" with version "V" gives "T V"; with an empty version, just "T".
    return version.isEmpty() ? title : title + u' ' + version;
}

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent), m_launcher(startDetached), m_titleLabel(new QLabel(this)), m_image(new QLabel(this)),
      m_button1(new QPushButton(QStringLiteral("&ОК"), this)),
      m_button2(new QPushButton(QStringLiteral("О &системе..."), this))
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(kCaption);
    m_titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setFixedSize(32, 32);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2->setObjectName(QStringLiteral("Button2"));
    // OK is the default button; Esc closes the dialog as Cancel would.
    m_button1->setDefault(true);
    for (QPushButton* b : {m_button1, m_button2})
        b->setMinimumWidth(94);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto* top = new QHBoxLayout;
    top->setSpacing(11);
    top->addWidget(m_image, 0, Qt::AlignTop);
    top->addWidget(m_titleLabel, 1, Qt::AlignTop);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(7);
    buttons->addWidget(m_button1);
    buttons->addWidget(m_button2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 8, 12, 8);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addWidget(bevel);
    layout->addLayout(bottom);
    setMinimumSize(437, 229);

    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this, [this] { showSystemInformation(); });
}

int TAboutForm::Execute()
{
    // Done here rather than in the constructor, so that a title set after construction is the one
    // shown.
    m_titleLabel->setText(AboutTitle(m_title, kVersion));
    m_image->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    return exec();
}

void TAboutForm::showSystemInformation()
{
    // Nothing is reported when there is no tool or it does not start; the box stays open.
    for (const SystemInfoTool& tool : kSystemInfoTools) {
        // An empty path means the tool is not on PATH, so the next one is tried.
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool.program));
        if (program.isEmpty())
            continue;
        QStringList arguments;
        if (tool.argument)
            arguments << QString::fromLatin1(tool.argument);
        // A missing launcher or a failed start falls through to the next tool rather than ending
        // the search.
        if (m_launcher && m_launcher(program, arguments))
            return;
    }
}

void ShowAboutBox(const QString& title)
{
    TAboutForm form(QApplication::activeWindow());
    form.SetTitle(title);
    form.Execute();
}
