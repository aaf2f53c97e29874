#pragma once

#include <string>

namespace karamerio {

// Why the window could not open on this system, checked before Qt is asked
// to: a platform that needs a display none is set for or none answers at,
// or a platform plugin that is not installed. Empty when nothing is missing.
// (Qt itself would abort with a core dump and advice to reinstall.)
std::string missingForWindow();

} // namespace karamerio
