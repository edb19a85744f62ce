#pragma once

#include "editor/application.h"

#include <functional>
#include <memory>

// While it lives, the program reads the Shift keys as the test says; set() changes them at any time.
class ShiftKeyState
{
public:
    ShiftKeyState() : m_held(std::make_shared<bool>(false))
    {
        m_previous = Application().SetShiftStateHandler([held = m_held] { return *held; });
    }
    // Reads the keys as held() says at each look.
    explicit ShiftKeyState(std::function<bool()> held)
    {
        m_previous = Application().SetShiftStateHandler(std::move(held));
    }
    ~ShiftKeyState() { Application().SetShiftStateHandler(m_previous); }
    ShiftKeyState(const ShiftKeyState&) = delete;
    ShiftKeyState& operator=(const ShiftKeyState&) = delete;

    void set(bool held) { *m_held = held; }

private:
    std::shared_ptr<bool> m_held;
    TApplication::ShiftStateHandler m_previous;
};
