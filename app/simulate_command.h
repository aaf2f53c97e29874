#pragma once

#include "app/command_line.h"

namespace karamerio {

// Runs --simulate: plays the runs on worker threads, shows progress on a
// terminal's standard error, writes the report on standard output and
// returns the exit status. A signal that stops it ends the program by that
// signal once the partial report is written. Uses no window, no display and
// no application object.
int runSimulation(const CommandLine& line);

} // namespace karamerio
