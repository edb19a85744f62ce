#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The title line of the About box: the title, then one blank and the program's version when there is one.
QString AboutTitle(const QString& title, const QString& version);

// The About box: the program's title with its version and icon, and a button that starts the desktop's
// system-information tool.
class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    // Starts a program without waiting for it; true when it started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    explicit TAboutForm(QWidget* parent = nullptr);

    void SetTitle(const QString& title) { m_title = title; }
    // Fills the box and shows it modally.
    int Execute();

    // Tests replace the launcher to see what would have been started.
    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }

    QLabel* TitleLabel() const { return m_titleLabel; }

private:
    void showSystemInformation();

    QString m_title;
    Launcher m_launcher;
    QLabel* m_titleLabel;
    QLabel* m_image;
    QPushButton* m_button1;
    QPushButton* m_button2;
};

// Shows the About box for the program with the given title and frees it when it closes.
void ShowAboutBox(const QString& title);
