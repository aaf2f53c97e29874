// The main window as a command line opens it. With a seed it plays the games
// --simulate plays: driven tick by tick offscreen, it shows after G games
// exactly the counters and history lines that `--simulate G` reports for
// that line, and needs exactly its count of ticks for them. Its settings
// dialog opens showing the line's values.

#include <QLabel>
#include <QScrollBar>
#include <QtTest>

#include "app/command_line.h"
#include "app/main_window_start.h"
#include "core/machine/number_text.h"
#include "core/simulation/simulation.h"
#include "window/window_support.h"
#include "windows/dialogs/form2.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;

namespace {
#ifdef KARAMERIO_SANITIZED
constexpr int kGames = 200;
#else
constexpr int kGames = 2000;
#endif
} // namespace

class TestSimulationEquivalence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowShowsWhatSimulationReports_data();
    void windowShowsWhatSimulationReports();
    void settingsDialogOpensShowingTheLine();
};

void TestSimulationEquivalence::windowShowsWhatSimulationReports_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("games");
    QTest::newRow("defaults, seed 1") << QStringList{"--seed", "1"} << kGames;
    QTest::newRow("seed 0, one game") << QStringList{"--seed", "0"} << 1;
    // The 668th game is a jackpot: its history line shows as the next game
    // starts, and the simulation reports it too.
    QTest::newRow("ends on a jackpot") << QStringList{"--seed", "7"} << 668;
    QTest::newRow("frequent jackpots and reaches")
        << QStringList{"--seed", "20261220", "--jackpot", "20", "--reach", "2"} << kGames;
    QTest::newRow("rare jackpots, cheap games, slow")
        << QStringList{"--seed", "18446744073709551615", "--jackpot", "500",     "--reach",
                       "50",     "--efficiency",         "1",         "--speed", "200"}
        << kGames;
    QTest::newRow("costly games") << QStringList{"--seed", "77",           "--jackpot",
                                                 "30",     "--efficiency", "100"}
                                  << kGames;
}

void TestSimulationEquivalence::windowShowsWhatSimulationReports() {
    QFETCH(QStringList, arguments);
    QFETCH(int, games);

    const ParsedCommandLine windowLine = parseCommandLine(arguments);
    QCOMPARE(QString::fromStdString(windowLine.error), QString());
    MersenneUniform seeded;
    const std::unique_ptr<Form1> form = openMainWindow(windowLine.line, seeded);
    if (windowLine.line.speed) {
        QCOMPARE(form->timer1().interval(), *windowLine.line.speed);
    }
    // The test is the timer: ticks come from here, one at a time.
    form->timer1().setEnabled(false);

    const ParsedCommandLine simulationLine = parseCommandLine(
        arguments + QStringList{"--simulate", QString::number(games), "--history"});
    QCOMPARE(QString::fromStdString(simulationLine.error), QString());
    MachineSettings settings;
    setDefaultSettings(settings);
    applySettings(simulationLine.line, settings);
    const RunResult run = simulateRun(settings, *simulationLine.line.seed, games, true);
    QCOMPARE(run.games, games);

    const MachineState& state = form->machine().state;
    for (std::int64_t tick = 1; tick < run.frames; ++tick) {
        form->Timer1_Timer();
    }
    // One tick short, the last game is still on its last frame but one.
    QCOMPARE(state.totalGames, games);
    QVERIFY(!state.scriptFinished);
    form->Timer1_Timer();
    QVERIFY(state.scriptFinished);
    // The next tick starts the next game, publishing the played ones.
    form->Timer1_Timer();

    const std::array<std::int64_t, kCounterCount> expected = {
        run.games, run.jackpots, run.reaches, run.balls, run.balance, run.gamesSinceJackpot};
    for (int k = 0; k < kCounterCount; ++k) {
        QCOMPARE(testing::valueLabel(*form, k)->text(),
                 QString::fromStdString(numberText(expected[k])));
    }
    QStringList lines;
    for (const std::string& line : run.history) {
        lines << QString::fromStdString(line);
    }
    QCOMPARE(testing::historyLines(*form), lines);
    QVERIFY(!lines.isEmpty() || run.jackpots == 0);
}

void TestSimulationEquivalence::settingsDialogOpensShowingTheLine() {
    const ParsedCommandLine parsed = parseCommandLine(
        {"--jackpot", "100", "--reach", "7", "--efficiency", "30", "--speed", "150"});
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    MersenneUniform seeded;
    const std::unique_ptr<Form1> form = openMainWindow(parsed.line, seeded);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->timer1().interval(), 150);

    testing::whileOpen<Form2>(*form, "menu_env", [](Form2& dialog) {
        QStringList shown;
        for (const char* name : {"HScroll1", "HScroll2", "HScroll3", "HScroll4"}) {
            shown << QString::number(dialog.findChild<QScrollBar*>(QLatin1String(name))->value());
        }
        for (const char* name : {"Label5", "Label6", "Label7", "Label8"}) {
            shown << dialog.findChild<QLabel*>(QLatin1String(name))->text();
        }
        QCOMPARE(shown, (QStringList{"100", "7", "30", "150", "1/ 100", "1/ 7", " 30", " 150"}));
    });
}

QTEST_MAIN(TestSimulationEquivalence)
#include "tst_simulation_equivalence.moc"
