/*
 * Installs test handlers on the application object while each object lives: MessageBoxAnswerer
 * replies to message boxes from its queue and ExceptionRecorder collects exception texts, each
 * giving the previous handler back when destroyed.
 */
#include "support/messageboxanswerer.h"

#include <gtest/gtest.h>

MessageBoxAnswerer::MessageBoxAnswerer()
{
    m_previous = Application().SetMessageBoxHandler([this](const TMessageBoxRequest& r) { return reply(r); });
}

MessageBoxAnswerer::~MessageBoxAnswerer()
{
    Application().SetMessageBoxHandler(std::move(m_previous));
}

QStringList MessageBoxAnswerer::texts() const
{
    QStringList list;
    for (const TMessageBoxRequest& r : m_requests)
        list << r.text;
    return list;
}

QMessageBox::StandardButton MessageBoxAnswerer::reply(const TMessageBoxRequest& request)
{
    m_requests.push_back(request);
    if (!m_answers.empty()) {
        const QMessageBox::StandardButton button = m_answers.front();
        m_answers.pop_front();
        return button;
    }
    // A box offering only OK passes without a queued answer, even when unanswered boxes are not
    // allowed.
    if (!m_allowUnanswered && request.buttons != QMessageBox::Ok)
        ADD_FAILURE() << "Unexpected message box: " << request.text.toStdString();
    // Tried in this order, so a box with both Cancel and OK gets Cancel; a box with none of the
    // three gets NoButton.
    for (const QMessageBox::StandardButton escape : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (request.buttons.testFlag(escape))
            return escape;
    }
    return QMessageBox::NoButton;
}

ExceptionRecorder::ExceptionRecorder()
{
    m_previous = Application().SetExceptionHandler(
        [this](const std::exception& e) { m_messages << ExceptionMessage(e); });
}

ExceptionRecorder::~ExceptionRecorder()
{
    Application().SetExceptionHandler(std::move(m_previous));
}
