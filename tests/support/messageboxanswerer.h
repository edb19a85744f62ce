#pragma once

#include "editor/application.h"

#include <deque>
#include <vector>

// Answers the program's message boxes while it lives: records every request and answers from a queue.
// A message box nobody queued an answer for fails the test and is answered with its escape button
// (Cancel, No or OK), the way closing the box would answer it.
class MessageBoxAnswerer
{
public:
    MessageBoxAnswerer();
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    void answer(QMessageBox::StandardButton button) { m_answers.push_back(button); }
    // A message box that is only shown (errors, information) needs no queued answer.
    void allowUnanswered(bool allow = true) { m_allowUnanswered = allow; }

    const std::vector<TMessageBoxRequest>& requests() const { return m_requests; }
    QStringList texts() const;
    int pendingAnswers() const { return int(m_answers.size()); }

private:
    QMessageBox::StandardButton reply(const TMessageBoxRequest& request);

    TApplication::MessageBoxHandler m_previous;
    std::vector<TMessageBoxRequest> m_requests;
    std::deque<QMessageBox::StandardButton> m_answers;
    bool m_allowUnanswered = false;
};

// While it lives, exceptions handed to the application object are recorded instead of being shown.
class ExceptionRecorder
{
public:
    ExceptionRecorder();
    ~ExceptionRecorder();
    ExceptionRecorder(const ExceptionRecorder&) = delete;
    ExceptionRecorder& operator=(const ExceptionRecorder&) = delete;

    const QStringList& messages() const { return m_messages; }

private:
    TApplication::ExceptionHandler m_previous;
    QStringList m_messages;
};
