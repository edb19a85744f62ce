#pragma once

#include "editor/filedialog.h"

#include <QStringList>

#include <deque>
#include <vector>

// Answers the program's file, folder and input dialogs while it lives: records every request and answers
// from a queue (nothing queued means the user cancelled, and fails the test).
class DialogAnswerer : public TDialogService
{
public:
    DialogAnswerer();
    ~DialogAnswerer() override;
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // The next dialog's answer; nullopt answers it with Cancel.
    void answer(std::optional<QString> value) { m_answers.push_back(std::move(value)); }

    const std::vector<TFileDialogRequest>& fileRequests() const { return m_fileRequests; }
    // Prompts (folder dialog) and captions (input query) in the order asked.
    const QStringList& prompts() const { return m_prompts; }

    std::optional<QString> ExecuteFileDialog(const TFileDialogRequest& request, QWidget* parent) override;
    std::optional<QString> SelectDirectory(const QString& prompt, const QString& directory,
                                           QWidget* parent) override;
    std::optional<QString> InputQuery(const QString& caption, const QString& prompt, const QString& value,
                                      QWidget* parent) override;

private:
    std::optional<QString> next();

    TDialogService* m_previous;
    std::vector<TFileDialogRequest> m_fileRequests;
    QStringList m_prompts;
    std::deque<std::optional<QString>> m_answers;
};
