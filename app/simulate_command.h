#pragma once

#include "app/command_line.h"

namespace karamerio {

// Runs --simulate: plays the runs on worker threads, shows progress on a
// terminal's standard error, writes the report on standard output and
// returns the exit status (128 + the signal's number when one stopped it).
// Uses no window, no display and no application object.
int runSimulation(const CommandLine& line);

} // namespace karamerio
