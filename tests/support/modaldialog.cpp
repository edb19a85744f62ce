/*
 * Waits for a new modal widget by polling every 10 ms through single-shot timers that share one
 * ModalWait, then hands that widget to the action once and stops.
 */
#include "support/modaldialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ModalWait
{
    std::function<void(QWidget*)> action;
    // The modal widget already up at the start, so an outer dialog is not taken for the new one.
    QPointer<QWidget> before;
    QElapsedTimer clock;
    int timeoutMs;
};

void poll(std::shared_ptr<ModalWait> wait)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != wait->before) {
        wait->action(modal);
        return;
    }
    if (wait->clock.elapsed() > wait->timeoutMs) {
        ADD_FAILURE() << "No modal widget appeared";
        return;
    }
    QTimer::singleShot(10, [wait] { poll(wait); });
}

} // namespace

void actOnNextModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    auto wait = std::make_shared<ModalWait>();
    wait->action = std::move(action);
    wait->before = QApplication::activeModalWidget();
    wait->timeoutMs = timeoutMs;
    wait->clock.start();
    QTimer::singleShot(0, [wait] { poll(wait); });
}
