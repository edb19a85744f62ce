/*
 * Installs itself as the dialog service on construction and restores the previous service on
 * destruction, so answerers can nest. Each dialog call records its request, prompt or caption,
 * then answers with the next queued value.
 */
#include "support/dialoganswerer.h"

#include <gtest/gtest.h>

DialogAnswerer::DialogAnswerer() : m_previous(SetDialogService(this)) {}

DialogAnswerer::~DialogAnswerer()
{
    SetDialogService(m_previous);
}

std::optional<QString> DialogAnswerer::ExecuteFileDialog(const TFileDialogRequest& request, QWidget*)
{
    m_fileRequests.push_back(request);
    return next();
}

std::optional<QString> DialogAnswerer::SelectDirectory(const QString& prompt, const QString&, QWidget*)
{
    m_prompts << prompt;
    return next();
}

std::optional<QString> DialogAnswerer::InputQuery(const QString& caption, const QString&, const QString&,
                                                  QWidget*)
{
    m_prompts << caption;
    return next();
}

std::optional<QString> DialogAnswerer::next()
{
    // An empty queue records a test failure and answers as Cancel.
    if (m_answers.empty()) {
        ADD_FAILURE() << "Unexpected dialog";
        return std::nullopt;
    }
    std::optional<QString> value = std::move(m_answers.front());
    m_answers.pop_front();
    return value;
}
