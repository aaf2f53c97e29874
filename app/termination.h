#pragma once

namespace karamerio {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly end: the signal is noted by an
// async-signal-safe handler and the event loop then closes the application,
// which exits with status 0 as after "終了". A signal the program was started
// with ignored stays ignored.
void quitOnTerminationSignals();

// Catches SIGINT, SIGTERM and SIGHUP with `handler` (restarting system
// calls), each unless it was ignored when the program started: a program
// started in the background of a script, or under nohup, is meant to outlive
// the terminal's Ctrl+C or hang-up, as the GNU tools do.
void catchTerminationSignals(void (*handler)(int));

} // namespace karamerio
