// The run without its main window: what holds the machine still, the pace,
// a fresh run and a resumed one, and what an open data window is fed.

#include <QtTest>

#include <QLineEdit>
#include <QPushButton>

#include "core/saving/saved_run.h"
#include "tests/support/draws.h"
#include "tests/support/recording_window.h"
#include "tests/support/scripted_uniform.h"
#include "windows/common/fonts.h"
#include "windows/data/data_window.h"
#include "windows/main/frame_timer.h"
#include "windows/main/run_coordinator.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

// The window a tick talks to: it gives the run every published game, as
// the main window does.
class RunWindow final : public CounterBoard {
public:
    explicit RunWindow(RunCoordinator& run) : run_(run) {}
    operator MachineWindow() { return {*this, rest_, rest_}; }
    void setCounterText(Counter, std::string_view) override {}
    void appendHistoryLine(const HistoryEntry&) override {}
    void gamePublished(const PlayedGame& game) override { run_.record(game); }

private:
    RunCoordinator& run_;
    RecordingWindow rest_;
};

// Plays frames until the record holds `games` games.
void playGames(RunCoordinator& run, std::int64_t games) {
    RunWindow window(run);
    for (int i = 0; i < 1'000'000 && run.statistics().games() < games; ++i) {
        run.playFrame(window);
    }
    QCOMPARE(run.statistics().games(), games);
}

// What the data window says of the pace at the default odds: 3,600,000 ms
// an hour over 228.889 frames a game.
QString paceAt(int milliseconds) {
    return QStringLiteral("速さ: 1 時間に %1 ゲーム")
        .arg(QLocale(QLocale::English).toString(std::llround(3.6e6 / (228.889 * milliseconds))));
}

} // namespace

class TestRunCoordinator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void holdsKeepTheMachineStill_data();
    void holdsKeepTheMachineStill();
    void fedDataWindowFollowsTheRun_data();
    void fedDataWindowFollowsTheRun();
    void freshRunStartsFromGameOne();
    void stopsOnTheGameThatReachesALine_data();
    void stopsOnTheGameThatReachesALine();
    void planGoesBothWaysWithTheDataWindow();
    void onlyTheProgramsGeneratorIsKept();
};

void TestRunCoordinator::holdsKeepTheMachineStill_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("dialogMayOpen");
    QTest::newRow("nothing") << QStringList{} << true << false << true;
    QTest::newRow("paused") << QStringList{"pause"} << false << true << true;
    QTest::newRow("paused and resumed") << QStringList{"pause", "pause"} << true << false << true;
    QTest::newRow("a dialog open") << QStringList{"dialog"} << false << false << false;
    QTest::newRow("a dialog closed") << QStringList{"dialog", "release"} << true << false << true;
    QTest::newRow("the pause outlasts a dialog")
        << QStringList{"pause", "dialog", "release"} << false << true << true;
    QTest::newRow("a dialog outlasts the pause")
        << QStringList{"dialog", "pause", "pause"} << false << false << false;
    QTest::newRow("ending") << QStringList{"end"} << false << false << false;
    QTest::newRow("nothing resumes an ending run")
        << QStringList{"pause", "end", "pause"} << false << false << false;
    QTest::newRow("ending with a dialog open")
        << QStringList{"dialog", "end", "release"} << false << false << false;
}

void TestRunCoordinator::holdsKeepTheMachineStill() {
    QFETCH(QStringList, steps);
    RunCoordinator run;
    QSignalSpy paused(&run, &RunCoordinator::pausedChanged);
    int pauses = 0;
    for (const QString& step : steps) {
        if (step == QLatin1String("pause")) {
            run.togglePause();
            ++pauses;
        } else if (step == QLatin1String("dialog")) {
            QVERIFY(run.holdForDialog());
        } else if (step == QLatin1String("release")) {
            run.releaseDialog();
        } else {
            run.end();
        }
    }
    QTEST(run.timer().isEnabled(), "running");
    QTEST(run.isPaused(), "paused");
    QCOMPARE(paused.count(), pauses);
    // A dialog opens only when none is open and the program goes on.
    QFETCH(bool, dialogMayOpen);
    QCOMPARE(run.holdForDialog(), dialogMayOpen);
    QVERIFY(!run.timer().isEnabled());
}

void TestRunCoordinator::fedDataWindowFollowsTheRun_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("pace");
    QTest::newRow("as fed") << "none" << paceAt(1);
    QTest::newRow("settings confirmed at 200 ms") << "settings" << paceAt(200);
    QTest::newRow("a run resumed at 50 ms") << "resume" << paceAt(50);
    QTest::newRow("paused") << "pause" << QStringLiteral("速さ: 一時停止中");
    QTest::newRow("paused by its button") << "button" << QStringLiteral("速さ: 一時停止中");
}

// The window is fed before the change: what it shows comes from the run.
void TestRunCoordinator::fedDataWindowFollowsTheRun() {
    QFETCH(QString, change);
    MersenneUniform random;
    random.seed(26);
    RunCoordinator run(&random);
    DataWindow data(run.statistics(), run.machine().settings);
    run.feed(data);
    data.show();
    QVERIFY(QTest::qWaitForWindowExposed(&data));
    if (change == QLatin1String("settings")) {
        run.machine().settings.speedInterval = 200;
        run.applySettings();
        QCOMPARE(run.timer().interval(), 200);
    } else if (change == QLatin1String("resume")) {
        RunCoordinator kept(&random);
        kept.setFrameInterval(50);
        QVERIFY(run.resume(*kept.currentRun({}, {})));
        QCOMPARE(run.timer().interval(), 50);
    } else if (change == QLatin1String("pause")) {
        run.togglePause();
    } else if (change == QLatin1String("button")) {
        data.findChild<QPushButton*>(QStringLiteral("PauseButton"))->click();
        QVERIFY(run.isPaused());
        QVERIFY(!run.timer().isEnabled());
    }
    QTEST(data.statisticsTexts().last(), "pace");
}

// Reset mid-run: the record is empty, the data window reads it at once, the
// next frame composes game 1 and the kept run counts its frames from there.
void TestRunCoordinator::freshRunStartsFromGameOne() {
    MersenneUniform random;
    random.seed(7);
    RunCoordinator run(&random);
    playGames(run, 3);
    DataWindow data(run.statistics(), run.machine().settings);
    run.feed(data);
    QCOMPARE(data.statisticsTexts().first(), QStringLiteral("ゲーム数: 3 ゲーム"));
    run.machine().settings.jackpotDenominator = 20;
    RecordingWindow drums;
    run.startFresh(drums);
    QCOMPARE(run.statistics().games(), std::int64_t{0});
    QCOMPARE(data.statisticsTexts().first(), QStringLiteral("ゲーム数: 0 ゲーム"));
    QCOMPARE(run.machine().settings.jackpotDenominator, std::int16_t{20}); // kept
    RunWindow window(run);
    run.playFrame(window);
    QCOMPARE(run.machine().state.totalGames, std::int64_t{1});
    QCOMPARE(run.machine().state.playIndex, std::int16_t{1});
    const std::unique_ptr<SavedRun> kept = run.currentRun({}, {});
    QCOMPARE(kept->frames, std::int64_t{run.machine().state.frameCount});
}

void TestRunCoordinator::stopsOnTheGameThatReachesALine_data() {
    QTest::addColumn<QList<int>>("jackpots"); // the games that hit
    QTest::addColumn<std::optional<std::int64_t>>("budget");
    QTest::addColumn<std::optional<std::int64_t>>("target");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QList<int>>("pausedAt");
    using Yen = std::optional<std::int64_t>;
    // At the defaults a game books 18 balls, 45 yen; a jackpot's 4000 balls
    // are 10,000 yen.
    QTest::newRow("the budget gone at game 10")
        << QList<int>{} << Yen(450) << Yen() << true << QList<int>{10};
    QTest::newRow("a yen more lasts a game more")
        << QList<int>{} << Yen(451) << Yen() << true << QList<int>{11};
    QTest::newRow("a jackpot at game 3 reaches the target")
        << QList<int>{3} << Yen(450) << Yen(9'000) << true << QList<int>{3};
    QTest::newRow("a jackpot saves the budget")
        << QList<int>{5} << Yen(450) << Yen() << true << QList<int>{};
    QTest::newRow("the stop not asked for")
        << QList<int>{} << Yen(450) << Yen() << false << QList<int>{};
}

// Every game is scripted; the machine is paused on the game that reaches a
// line and on no later one beyond it, once resumed.
void TestRunCoordinator::stopsOnTheGameThatReachesALine() {
    QFETCH(QList<int>, jackpots);
    QFETCH(bool, stop);
    ScriptedUniform scripted;
    for (int g = 1; g <= 20; ++g) {
        scripted.push(jackpots.contains(g) ? jackpotDraws(7) : missDraws());
    }
    RunCoordinator run(&scripted);
    RunPlan plan;
    QFETCH(std::optional<std::int64_t>, budget);
    QFETCH(std::optional<std::int64_t>, target);
    plan.budget = budget;
    plan.target = target;
    plan.stopOnLine = stop;
    run.setPlan(plan);
    QList<int> pausedAt;
    for (int g = 1; g <= 14; ++g) {
        playGames(run, g);
        if (run.isPaused()) {
            pausedAt << g;
            QVERIFY(!run.timer().isEnabled());
            run.togglePause();
        }
    }
    QTEST(pausedAt, "pausedAt");
}

// The plan is the run's: a data window fed later shows it, and the user's
// edit there becomes the run's.
void TestRunCoordinator::planGoesBothWaysWithTheDataWindow() {
    MersenneUniform random;
    RunCoordinator run(&random);
    RunPlan plan;
    plan.budget = 10'000;
    plan.stopOnLine = true;
    run.setPlan(plan);
    DataWindow data(run.statistics(), run.machine().settings);
    run.feed(data);
    QCOMPARE(data.plan(), plan);
    data.findChild<QLineEdit*>(QStringLiteral("TargetEdit"))->setText(QStringLiteral("20000"));
    plan.target = 20'000;
    QCOMPARE(run.plan(), plan);
}

void TestRunCoordinator::onlyTheProgramsGeneratorIsKept() {
    MersenneUniform random;
    RunCoordinator own(&random);
    const std::unique_ptr<SavedRun> kept = own.currentRun({}, {});
    QVERIFY(kept != nullptr);
    // A source of the caller's can neither be kept nor take a kept run.
    ScriptedUniform scripted;
    RunCoordinator theirs(&scripted);
    QVERIFY(!theirs.canKeep());
    QVERIFY(theirs.currentRun({}, {}) == nullptr);
    QVERIFY(!theirs.resume(*kept));
}

QTEST_MAIN(TestRunCoordinator)
#include "tst_run_coordinator.moc"
