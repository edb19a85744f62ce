#pragma once

#include <functional>

class QWidget;

// Runs action on the next modal widget that opens (a dialog's exec() or a message box), so a test can
// answer a modal dialog the code under test runs. Polls from the event loop the dialog itself runs;
// fails the test when no new modal widget appears within timeoutMs.
void actOnNextModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);
