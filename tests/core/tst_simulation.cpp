// The headless simulation: the same games as composition, whatever the
// number of threads, with the lottery's odds, and stopped cleanly.

#include <QtTest>

#include <cmath>

#include "core/machine/game_composition.h"
#include "core/machine/number_text.h"
#include "core/simulation/balance_distribution.h"
#include "core/simulation/simulation.h"
#include "tests/support/recording_window.h"
#include "tests/support/slider_settings.h"

using namespace karamerio;
using karamerio::testing::RecordingWindow;
using karamerio::testing::settingsOf;

Q_DECLARE_METATYPE(karamerio::MachineSettings)

namespace {

#ifdef KARAMERIO_SANITIZED
constexpr std::int64_t kStatisticsGames = 1'000'000;
#else
constexpr std::int64_t kStatisticsGames = 10'000'000;
#endif

bool sameRun(const RunResult& a, const RunResult& b) {
    return a.seed == b.seed && a.games == b.games && a.frames == b.frames &&
           a.jackpots == b.jackpots && a.reaches == b.reaches && a.balls == b.balls &&
           a.balance == b.balance && a.gamesSinceJackpot == b.gamesSinceJackpot &&
           a.longestDrought == b.longestDrought && a.partial == b.partial && a.history == b.history;
}

} // namespace

class TestSimulation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameGamesAsComposition_data();
    void sameGamesAsComposition();
    void resultsDoNotDependOnThreads();
    void oddsOfTheLottery();
    void stopLeavesPartialRuns_data();
    void stopLeavesPartialRuns();
    void stopBeforeAnyRunReportsTheFirst_data();
    void stopBeforeAnyRunReportsTheFirst();
    void balanceDistribution_data();
    void balanceDistribution();
};

void TestSimulation::sameGamesAsComposition_data() {
    QTest::addColumn<MachineSettings>("settings");
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("games");
    QTest::newRow("defaults") << settingsOf(0, 0, 0) << quint64{1} << 3000;
    QTest::newRow("frequent jackpots") << settingsOf(20, 2, 100) << quint64{42} << 2000;
    QTest::newRow("rare jackpots") << settingsOf(500, 50, 1) << quint64{~0ull} << 3000;
    QTest::newRow("one game") << settingsOf(0, 0, 0) << quint64{7} << 1;
}

// Composition with its frames against the simulation without them: the
// same counters, the same history lines, and the ticks the window needs.
void TestSimulation::sameGamesAsComposition() {
    QFETCH(MachineSettings, settings);
    QFETCH(quint64, seed);
    QFETCH(int, games);

    MachineState state;
    initialiseMachineState(state);
    MersenneUniform random;
    random.seed(seed);
    RecordingWindow window;
    window.recordCalls = false;
    std::int64_t ticks = 1; // the first tick shows the empty script
    std::int64_t longest = 0;
    for (int g = 0; g < games; ++g) {
        composeGame(state, settings, random, window);
        ticks += state.frameCount;
        longest = std::max(longest, state.gamesSinceJackpotShown);
    }
    // The next game's start publishes what the window then shows.
    composeGame(state, settings, random, window);

    const RunResult run = simulateRun(settings, seed, games, true);
    QCOMPARE(run.games, games);
    QCOMPARE(run.frames, ticks);
    QCOMPARE(numberText(run.games), window.counters[TotalGamesCounter]);
    QCOMPARE(numberText(run.jackpots), window.counters[JackpotCounter]);
    QCOMPARE(numberText(run.reaches), window.counters[ReachCounter]);
    QCOMPARE(numberText(run.balls), window.counters[BallsHeldCounter]);
    QCOMPARE(numberText(run.balance), window.counters[BalanceCounter]);
    QCOMPARE(numberText(run.gamesSinceJackpot), window.counters[GamesSinceJackpotCounter]);
    QCOMPARE(run.longestDrought, longest);
    QCOMPARE(run.history, window.history);
    QVERIFY(!run.partial);
}

void TestSimulation::resultsDoNotDependOnThreads() {
    SimulationRequest request;
    setDefaultSettings(request.settings);
    request.firstSeed = ~std::uint64_t{0} - 3; // the seeds wrap past 2^64 - 1
    request.games = 20'000;
    request.runs = 8;
    request.history = true;
    request.jobs = 1;
    const std::vector<RunResult> one = simulate(request);
    request.jobs = 8;
    const std::vector<RunResult> eight = simulate(request);
    QCOMPARE(one.size(), std::size_t{8});
    QCOMPARE(eight.size(), one.size());
    for (std::size_t r = 0; r < one.size(); ++r) {
        QCOMPARE(one[r].seed, request.firstSeed + r);
        QVERIFY2(sameRun(one[r], eight[r]), qPrintable(QString::number(r)));
        // Run r alone gives what it gave among the others.
        QVERIFY(sameRun(one[r], simulateRun(request.settings, one[r].seed, request.games, true)));
    }
    QCOMPARE(one[4].seed, std::uint64_t{0});
}

// Jackpots come with probability 1/240; the reach counter (jackpots
// included) counts r = 240 u rounded below 240 x 0.2f = 48 (in float), which
// is 47.5 / 240 of the unit interval. Within four standard deviations.
void TestSimulation::oddsOfTheLottery() {
    SimulationRequest request;
    setDefaultSettings(request.settings);
    request.firstSeed = 2026;
    request.runs = 10;
    request.games = kStatisticsGames / request.runs;
    request.jobs = 4;
    std::int64_t games = 0;
    std::int64_t jackpots = 0;
    std::int64_t reaches = 0;
    for (const RunResult& run : simulate(request)) {
        games += run.games;
        jackpots += run.jackpots;
        reaches += run.reaches;
    }
    QCOMPARE(games, kStatisticsGames);
    const auto within = [&](std::int64_t count, double p) {
        const double n = static_cast<double>(games);
        const double sd = std::sqrt(n * p * (1 - p));
        const double off = std::abs(static_cast<double>(count) - n * p) / sd;
        return off <= 4.0 ? QString() : QStringLiteral("%1 is %2 sd off").arg(count).arg(off);
    };
    QCOMPARE(within(jackpots, 1.0 / 240), QString());
    QCOMPARE(within(reaches, 47.5 / 240), QString());
}

// A stop ends the runs in hand, partial, and starts no more: the runs never
// started are not reported, however many are queued.
void TestSimulation::stopLeavesPartialRuns_data() {
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("jobs");
    QTest::newRow("a thread a run") << 3 << 3;
    QTest::newRow("a million queued") << 1'000'000 << 2;
}

void TestSimulation::stopLeavesPartialRuns() {
    QFETCH(int, runs);
    QFETCH(int, jobs);
    SimulationRequest request;
    setDefaultSettings(request.settings);
    request.games = 1'000'000'000'000;
    request.runs = runs;
    request.jobs = jobs;
    request.firstSeed = 40;
    std::atomic<bool> stop{false};
    int reports = 0;
    const std::vector<RunResult> results = simulate(
        request, &stop,
        [&](std::int64_t done, std::int64_t total) {
            ++reports;
            QCOMPARE(total, request.games * runs);
            if (done > 0) {
                stop = true;
            }
        },
        10);
    QVERIFY(reports >= 1);
    QVERIFY2(!results.empty() && results.size() <= static_cast<std::size_t>(jobs),
             qPrintable(QString::number(results.size())));
    for (std::size_t r = 0; r < results.size(); ++r) {
        const RunResult& run = results[r];
        QCOMPARE(run.seed, 40 + r);
        QVERIFY(run.partial);
        QVERIFY(run.games < request.games);
        // A partial run is still a consistent one: its counters are those
        // of the games it played.
        QVERIFY(sameRun(run, [&] {
            RunResult whole = simulateRun(request.settings, run.seed, run.games, false);
            whole.partial = true;
            return whole;
        }()));
    }
}

// A stop that comes before any run has started (Ctrl+C at once, a signal
// while the threads start) still reports the first run, cut short, so that
// the report has a run to mark partial.
void TestSimulation::stopBeforeAnyRunReportsTheFirst_data() {
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("jobs");
    QTest::newRow("one run") << 1 << 1;
    QTest::newRow("many runs, many threads") << 1000 << 4;
}

void TestSimulation::stopBeforeAnyRunReportsTheFirst() {
    QFETCH(int, runs);
    QFETCH(int, jobs);
    SimulationRequest request;
    setDefaultSettings(request.settings);
    request.games = 1'000'000;
    request.runs = runs;
    request.jobs = jobs;
    request.firstSeed = 9;
    std::atomic<bool> stop{true};
    const std::vector<RunResult> results = simulate(request, &stop);
    // The threads that started before they saw the stop each cut their run
    // short; the first run is always among them.
    QVERIFY2(!results.empty() && results.size() <= static_cast<std::size_t>(jobs),
             qPrintable(QString::number(results.size())));
    for (std::size_t r = 0; r < results.size(); ++r) {
        QCOMPARE(results[r].seed, 9 + r);
        QVERIFY(results[r].partial);
        QVERIFY(results[r].games < request.games);
    }
}

void TestSimulation::balanceDistribution_data() {
    QTest::addColumn<QList<qint64>>("balances");
    QTest::addColumn<QList<double>>("expected"); // mean, sd, p5, p50, p95, share ahead
    QTest::newRow("one run") << QList<qint64>{-27} << QList<double>{-27, 0, -27, -27, -27, 0};
    QTest::newRow("five") << QList<qint64>{50, -10, 0, 30, 10}
                          << QList<double>{16, std::sqrt(580.0), -8, 10, 46, 0.6};
}

void TestSimulation::balanceDistribution() {
    QFETCH(QList<qint64>, balances);
    QFETCH(QList<double>, expected);
    const BalanceDistribution d =
        karamerio::balanceDistribution(std::vector<std::int64_t>(balances.begin(), balances.end()));
    const QList<double> got{d.mean,         d.standardDeviation, d.percentile5,
                            d.percentile50, d.percentile95,      d.shareAhead};
    for (int i = 0; i < got.size(); ++i) {
        QVERIFY2(std::abs(got[i] - expected[i]) < 1e-9,
                 qPrintable(QStringLiteral("%1: %2, not %3").arg(i).arg(got[i]).arg(expected[i])));
    }
}

QTEST_APPLESS_MAIN(TestSimulation)
#include "tst_simulation.moc"
