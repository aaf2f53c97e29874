#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/display_connection.h"
#include "app/main_window_start.h"
#include "app/option_table.h"
#include "app/simulate_command.h"
#include "app/termination.h"
#include "windows/common/fonts.h"

namespace {

// While the application object is made, a fatal message (a platform plugin
// that is there but cannot start) ends the program with one line and status
// 1 instead of an abort and a core dump.
void startUpMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "karamerio: cannot open the window: %s\n",
                     qPrintable(message.section(QLatin1Char('\n'), 0, 0)));
        std::_Exit(1);
    }
    if (type != QtDebugMsg && type != QtInfoMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

int runWindow(int argc, char* argv[], const karamerio::CommandLine& line) {
    const std::string missing = karamerio::missingForWindow(line.toolkitPlatform.toStdString(),
                                                            line.toolkitDisplay.toStdString());
    if (!missing.empty()) {
        std::fprintf(stderr, "karamerio: %s\n", missing.c_str());
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(startUpMessage);
    karamerio::prepareDisplayConnection();
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(QStringLiteral("karamerio"));
    QApplication::setApplicationVersion(QStringLiteral(KARAMERIO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("karamerio"));
    karamerio::quitOnTerminationSignals();
    // Before any widget exists: a font looked up once keeps its family.
    karamerio::installFontSubstitutions();

    karamerio::MersenneUniform seeded;
    const std::unique_ptr<karamerio::Form1> form1 = karamerio::openMainWindow(line, seeded);
    form1->show();
    return QApplication::exec();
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
        std::fprintf(stderr, "karamerio: %s\n", parsed.error.c_str());
        return 2;
    }
    const karamerio::CommandLine& line = parsed.line;
    switch (line.mode) {
    case karamerio::CommandLine::Mode::Help:
        std::cout << karamerio::helpText();
        return 0;
    case karamerio::CommandLine::Mode::Version:
        std::cout << "karamerio " << KARAMERIO_VERSION << '\n';
        return 0;
    case karamerio::CommandLine::Mode::Simulate:
        return karamerio::runSimulation(line);
    case karamerio::CommandLine::Mode::Window:
        break;
    }
    return runWindow(argc, argv, line);
}
