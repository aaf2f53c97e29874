#pragma once

#include <memory>

#include "app/command_line.h"
#include "core/random/uniform_source.h"
#include "windows/main/form1.h"

namespace karamerio {

// The main window as the command line starts it: seeded with the line's
// seed (in `seeded`, which must outlive the window) or from the clock, its
// settings stored as the settings dialog stores them and, with --speed,
// Timer1 re-timed as a confirmed dialog re-times it.
std::unique_ptr<Form1> openMainWindow(const CommandLine& line, MersenneUniform& seeded);

} // namespace karamerio
