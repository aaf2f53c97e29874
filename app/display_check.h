#pragma once

#include <string>

struct xcb_connection_t;

namespace karamerio {

// Whether the window can open on this system, checked before Qt is asked
// to: a platform that needs a display none is set for or none answers at,
// or a platform plugin that is not installed. (Qt itself would abort with a
// core dump and advice to reinstall.) Qt's -platform and -display options,
// when given, come before the environment.
//
// The X connection the check made is held until the check is destroyed,
// which is once the application object has its own: an X server whose last
// client goes resets itself (a server started for the program alone), and a
// connection made during the reset fails.
class WindowSystemCheck {
public:
    explicit WindowSystemCheck(const std::string& platform = {}, const std::string& display = {});
    ~WindowSystemCheck();
    WindowSystemCheck(const WindowSystemCheck&) = delete;
    WindowSystemCheck& operator=(const WindowSystemCheck&) = delete;

    // Why the window could not open; empty when nothing is missing.
    const std::string& missing() const { return missing_; }

private:
    std::string missing_;
    xcb_connection_t* heldConnection_ = nullptr;
};

// Why the window cannot be drawn on the screen the application object has
// opened: there is none (a framebuffer platform without its device), or it
// has fewer than 16 bits a pixel (an 8-bit visual, whose palette the
// drums' colours do not fit). Empty when it can.
std::string screenProblem();

} // namespace karamerio
