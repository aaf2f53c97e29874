#pragma once

#include <string>

namespace karamerio {

// Why the window could not open on this system, checked before Qt is asked
// to: a platform that needs a display none is set for or none answers at,
// or a platform plugin that is not installed. Empty when nothing is missing.
// (Qt itself would abort with a core dump and advice to reinstall.) Qt's
// -platform and -display options, when given, come before the environment.
std::string missingForWindow(const std::string& platform = {}, const std::string& display = {});

// Why the window cannot be drawn on the screen the application object has
// opened: there is none (a framebuffer platform without its device), or it
// has fewer than 16 bits a pixel (an 8-bit visual, whose palette the
// drums' colours do not fit). Empty when it can.
std::string screenProblem();

} // namespace karamerio
