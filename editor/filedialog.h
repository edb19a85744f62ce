#pragma once

#include <QString>

#include <optional>

class QWidget;

// What an open or save dialog is asked to show.
struct TFileDialogRequest
{
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString title;
    QString fileName;
    // "Description|pattern|Description|pattern", the form the program writes its filters in.
    QString filter;
    // Appended (after a dot) to a typed name without an extension.
    QString defaultExt;
    bool overwritePrompt = false;
};

// Every dialog that asks the user for a file, a folder or a line of text goes through the installed
// service, so that tests can answer it without a modal window.
class TDialogService
{
public:
    virtual ~TDialogService() = default;

    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<QString> ExecuteFileDialog(const TFileDialogRequest& request, QWidget* parent);
    virtual std::optional<QString> SelectDirectory(const QString& prompt, const QString& directory,
                                                   QWidget* parent);
    // The edited value, or nothing when the user cancelled.
    virtual std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                              const QString& value, QWidget* parent);
};

TDialogService& DialogService();
// Installs a service (not owned) and returns the previous one; nullptr restores the real dialogs.
TDialogService* SetDialogService(TDialogService* service);

// The program's "Description|pattern|..." filter as Qt name filters; "*.*" becomes "*".
QString ToQtNameFilters(const QString& filter);

// An open or save dialog that keeps its settings and the last file name between uses.
class TFileDialog
{
public:
    explicit TFileDialog(TFileDialogRequest::Kind kind) { m_request.kind = kind; }

    const QString& FileName() const { return m_request.fileName; }
    void SetFileName(const QString& v) { m_request.fileName = v; }
    const QString& Filter() const { return m_request.filter; }
    void SetFilter(const QString& v) { m_request.filter = v; }
    const QString& DefaultExt() const { return m_request.defaultExt; }
    void SetDefaultExt(const QString& v) { m_request.defaultExt = v; }
    const QString& Title() const { return m_request.title; }
    void SetTitle(const QString& v) { m_request.title = v; }
    bool OverwritePrompt() const { return m_request.overwritePrompt; }
    void SetOverwritePrompt(bool v) { m_request.overwritePrompt = v; }

    // True when the user confirmed; FileName() then holds the chosen file.
    bool Execute(QWidget* parent = nullptr);

private:
    TFileDialogRequest m_request;
};
