/*
 * Polls a condition from a timer owned by context. It runs the action once when the condition
 * holds, or records a test failure once the deadline passes.
 */
#include "support/statewait.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

void actWhen(QObject* context, std::function<bool()> condition, std::function<void()> action, int timeoutMs)
{
    auto* timer = new QTimer(context);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, deadline, condition = std::move(condition), action = std::move(action)] {
                         if (condition()) {
                             // Once only, also when action runs an event loop of its own.
                             timer->stop();
                             timer->deleteLater();
                             // The copy keeps the action alive while it runs, even if the timer
                             // and this lambda are destroyed meanwhile.
                             const std::function<void()> run = action;
                             run();
                         } else if (deadline.hasExpired()) {
                             timer->stop();
                             timer->deleteLater();
                             ADD_FAILURE() << "The awaited state did not come";
                         }
                     });
    // A 2 ms interval, so the condition is checked every few milliseconds from any running event
    // loop.
    timer->start(2);
}
