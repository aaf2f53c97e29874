#pragma once

namespace karamerio {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly end: the signal is noted by an
// async-signal-safe handler and the event loop then closes the application,
// which exits with status 0 as after "終了".
void quitOnTerminationSignals();

} // namespace karamerio
