#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/display_connection.h"
#include "app/main_window_start.h"
#include "app/option_table.h"
#include "app/run_recorder.h"
#include "app/simulate_command.h"
#include "app/standard_output.h"
#include "app/termination.h"
#include "core/saving/saved_run.h"
#include "files/run_file_io.h"
#include "windows/common/fonts.h"
#include "windows/common/qt_translations.h"

namespace {

// Qt's warnings while the application object is made, held back: a start
// that fails says one line, and one that succeeds passes them on.
QStringList& startUpWarnings() {
    static QStringList warnings;
    return warnings;
}

// While the application object is made, a fatal message (a platform plugin
// that is there but cannot start) ends the program with one line and status
// 1 instead of an abort and a core dump.
void startUpMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "karamerio: cannot open the window: %s\n",
                     karamerio::quotedArgument(message.section(QLatin1Char('\n'), 0, 0)).c_str());
        std::_Exit(1);
    }
    if (type != QtDebugMsg && type != QtInfoMsg) {
        startUpWarnings() << message;
    }
}

// --record: the file taken for this window and written as it opens, before
// its first game; null when it cannot be, said on standard error.
std::unique_ptr<karamerio::RunRecorder> startRecording(karamerio::Form1& form,
                                                       const karamerio::CommandLine& line) {
    auto recorder = std::make_unique<karamerio::RunRecorder>(form, line.recordFile);
    if (const std::string problem = recorder->claim(line.resumeFile); !problem.empty()) {
        std::fprintf(stderr, "karamerio: %s\n", problem.c_str());
        return nullptr;
    }
    if (!recorder->write()) {
        return nullptr;
    }
    recorder->start();
    return recorder;
}

// What is refused before anything opens, with the exit status it ends with:
// a bad run file, or planner's lines that the run has already crossed (as
// --simulate refuses them).
std::optional<int> refusedBeforeTheWindow(const karamerio::CommandLine& line,
                                          karamerio::RunFileRead& resumed) {
    if (!line.resumeFile.isEmpty()) {
        resumed = karamerio::readRunFile(line.resumeFile);
        if (!resumed.ok()) {
            std::fprintf(stderr, "karamerio: %s: %s\n",
                         karamerio::escapedFileName(line.resumeFile).c_str(),
                         resumed.problem().c_str());
            return 1;
        }
    }
    const karamerio::RunStanding standing{resumed.ok() ? resumed.run->state.ballsHeld : 0, {}};
    if (const std::string problem = karamerio::linesProblem(line, standing); !problem.empty()) {
        std::fprintf(stderr, "karamerio: %s\n", problem.c_str());
        return 2;
    }
    return std::nullopt;
}

// The application's names, its signals, its fonts and Qt's Japanese texts.
void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("karamerio"));
    QApplication::setApplicationVersion(QStringLiteral(KARAMERIO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("karamerio"));
    karamerio::quitOnTerminationSignals();
    // Before any widget exists: a font looked up once keeps its family.
    karamerio::installFontSubstitutions();
    // Qt's own dialogs (a file dialog, a message box) in Japanese too.
    karamerio::installQtTranslations();
}

int runWindow(int argc, char* argv[], const karamerio::CommandLine& line) {
    karamerio::RunFileRead resumed;
    if (const std::optional<int> refusal = refusedBeforeTheWindow(line, resumed)) {
        return *refusal;
    }
    auto check = std::make_unique<karamerio::WindowSystemCheck>(line.toolkitPlatform.toStdString(),
                                                                line.toolkitDisplay.toStdString());
    if (!check->missing().empty()) {
        std::fprintf(stderr, "karamerio: %s\n", check->missing().c_str());
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(startUpMessage);
    karamerio::prepareDisplayConnection();
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    check.reset(); // the application object has its own connection now
    // The application object took the environment's locale; the program's
    // messages are English, so what the system says in them (strerror,
    // through Qt's file errors) is too.
    std::setlocale(LC_MESSAGES, "C");
    if (const std::string problem = karamerio::screenProblem(); !problem.empty()) {
        std::fprintf(stderr, "karamerio: cannot open the window: %s\n", problem.c_str());
        return 1;
    }
    for (const QString& warning : startUpWarnings()) {
        std::fprintf(stderr, "%s\n", qPrintable(warning));
    }
    setUpApplication();

    karamerio::MersenneUniform seeded;
    const std::unique_ptr<karamerio::Form1> form1 =
        karamerio::openMainWindow(line, seeded, resumed.run.get());
    std::unique_ptr<karamerio::RunRecorder> recorder;
    if (!line.recordFile.isEmpty()) {
        recorder = startRecording(*form1, line);
        if (recorder == nullptr) {
            return 1;
        }
    }
    form1->show();
    const int status = QApplication::exec();
    // However the program ends (終了, the close box, Ctrl+Q, a signal), the
    // record is brought up to date.
    if (recorder && !recorder->write()) {
        return 1;
    }
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    // The options are read before anything needs a display: --help,
    // --version, --simulate and a bad line work without one.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const karamerio::ParsedCommandLine parsed = karamerio::parseCommandLine(arguments);
    if (!parsed.error.empty()) {
        std::fputs(karamerio::usageError(parsed.error).c_str(), stderr);
        return 2;
    }
    const karamerio::CommandLine& line = parsed.line;
    switch (line.mode) {
    case karamerio::CommandLine::Mode::Help:
        std::cout << karamerio::helpText({KARAMERIO_BUG_REPORT, KARAMERIO_HOMEPAGE});
        return karamerio::outputWritten() ? 0 : 1;
    case karamerio::CommandLine::Mode::Version:
        std::cout << karamerio::versionText(KARAMERIO_VERSION, KARAMERIO_COPYRIGHT);
        return karamerio::outputWritten() ? 0 : 1;
    case karamerio::CommandLine::Mode::Simulate:
        return karamerio::runSimulation(line);
    case karamerio::CommandLine::Mode::Window:
        break;
    }
    return runWindow(argc, argv, line);
}
