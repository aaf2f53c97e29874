#pragma once

#include <memory>

#include "app/command_line.h"
#include "core/random/uniform_source.h"
#include "windows/main/form1.h"

namespace karamerio {

struct SavedRun;

// The main window as the command line starts it: seeded with the line's
// seed (in `seeded`, which must outlive the window) or from the clock, its
// settings stored as the settings dialog stores them and, with --speed,
// Timer1 re-timed as a confirmed dialog re-times it. With `resumed` the
// window goes on with that run instead (its settings changed by the line's,
// from then on). --budget and --target fill in the data window's planner.
std::unique_ptr<Form1> openMainWindow(const CommandLine& line, MersenneUniform& seeded,
                                      const SavedRun* resumed = nullptr);

} // namespace karamerio
