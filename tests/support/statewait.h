#pragma once

#include <functional>

class QObject;

// Runs action from the event loop as soon as condition holds, so that a test acts at a phase of an exchange
// rather than after a guessed time. The condition is looked at every few milliseconds from whatever event
// loop runs, the nested loops the code under test waits in included; the test fails when it does not hold
// within timeoutMs. Nothing happens once context is gone.
void actWhen(QObject* context, std::function<bool()> condition, std::function<void()> action,
             int timeoutMs = 20000);
