// Signals a process a test started, only while it is that process.
#pragma once

#include <QProcess>

#include <csignal>

namespace karamerio_test {

// Sends `signal` to the process, if it runs; false if it did not. QProcess
// reaps a child that ended only inside its waits and event loops, and gives
// 0 for its id afterwards: kill(0) would signal the test's own process
// group, the test runner with it, and an id kept from before may name
// someone else's process by now. Not running, nothing is signalled and the
// test fails on what it checks next, as it should.
inline bool signalProcess(const QProcess& process, int signal) {
    const qint64 pid = process.processId();
    return process.state() == QProcess::Running && pid > 1 &&
           ::kill(static_cast<pid_t>(pid), signal) == 0;
}

} // namespace karamerio_test
