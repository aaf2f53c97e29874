#pragma once

// Shared by the suites that run the real program: one run to its end, with
// its exit status and output.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace karamerio::testing {

struct Outcome {
    bool finished = false; // ended by itself within the two minutes, not by a signal
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program (KARAMERIO_PROGRAM) with `arguments` in `env` and waits
// for it to end.
inline Outcome runProgram(const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KARAMERIO_PROGRAM), arguments);
    Outcome outcome;
    outcome.finished =
        program.waitForFinished(120000) && program.exitStatus() == QProcess::NormalExit;
    outcome.status = program.exitCode();
    outcome.out = program.readAllStandardOutput();
    outcome.err = program.readAllStandardError();
    return outcome;
}

} // namespace karamerio::testing
