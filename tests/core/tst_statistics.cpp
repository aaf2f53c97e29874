// The record behind the data window: the bounded balance summary, the
// droughts, the expectations from the settings, and a fresh run.

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "core/drums/start_lottery.h"
#include "core/machine/money.h"
#include "core/machine/number_text.h"
#include "core/statistics/run_statistics.h"
#include "tests/support/draws.h"
#include "tests/support/outcome_tally.h"
#include "tests/support/recording_uniform.h"
#include "tests/support/recording_window.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

// A reproducible random walk of balances with jackpots, cheap enough to be
// generated twice for ten million games.
class ScriptedRun {
public:
    struct Game {
        std::int64_t balance;
        bool jackpot;
    };
    Game next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        const auto bits = static_cast<std::uint32_t>(state_ >> 33);
        const bool jackpot = bits % 240 == 3;
        balance_ += jackpot ? 10000 - 45 : -45;
        return {balance_, jackpot};
    }

private:
    std::uint64_t state_ = 12345;
    std::int64_t balance_ = 0;
};

MachineSettings settingsOf(int d, int m, float cost) {
    MachineSettings s;
    setDefaultSettings(s);
    s.jackpotDenominator = static_cast<std::int16_t>(d);
    s.reachProbability = reachProbabilityFromSlider(m);
    s.spinEfficiency = cost;
    return s;
}

// Hands out one chosen value first, then 0.5 for whatever the lottery draws
// after it (digits and positions, which do not change the outcome).
class FirstValue final : public UniformSource {
public:
    explicit FirstValue(double u) : u_(u) {}
    double next() override {
        const double v = first_ ? u_ : 0.5;
        first_ = false;
        return v;
    }

private:
    double u_;
    bool first_ = true;
};

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void slumpStoreKeepsTheWholeRunExactly();
    void slumpStoreStartsAfresh();
    void defaultsPayLessThanTheyCost();
    void settingsChangedMidRun();
    void reachExpectationFollowsTheLottery_data();
    void reachExpectationFollowsTheLottery();
    void droughtsFillTheirBins();
    void geometricSharesAddUp();
    void playedGamesFollowTheCounters();
    void recordHoldsAllButTheGameInPlay();
    void resetForgetsTheGameInPlay_data();
    void resetForgetsTheGameInPlay();
    void expectationsOfEachGamesSettings_data();
    void expectationsOfEachGamesSettings();
    void oddsInterval();
    void freshRunKeepsTheSettings();
};

void TestStatistics::slumpStoreKeepsTheWholeRunExactly() {
    constexpr std::int64_t kGames = 10'000'000;
    static SlumpStore store; // 128 KiB: not on the stack
    store.clear();
    ScriptedRun run;
    std::int64_t lowest = 0, highest = 0, last = 0, jackpots = 0;
    std::size_t mostBuckets = 0;
    for (std::int64_t g = 0; g < kGames; ++g) {
        const auto game = run.next();
        store.add(game.balance, game.jackpot);
        lowest = g == 0 ? game.balance : std::min(lowest, game.balance);
        highest = g == 0 ? game.balance : std::max(highest, game.balance);
        last = game.balance;
        jackpots += game.jackpot ? 1 : 0;
        mostBuckets = std::max(mostBuckets, store.size());
    }
    QVERIFY(mostBuckets <= SlumpStore::kCapacity);
    QVERIFY(SlumpStore::memoryBytes() <= 1024 * 1024);
    QCOMPARE(store.games(), kGames);
    const SlumpBucket whole = store.whole();
    QCOMPARE(whole.minBalance, lowest);
    QCOMPARE(whole.maxBalance, highest);
    QCOMPARE(whole.lastBalance, last);
    QCOMPARE(whole.jackpots, jackpots);

    // Every merged bucket is the exact summary of the games it covers.
    const std::int64_t width = store.gamesPerBucket();
    QVERIFY(width > 1);
    QCOMPARE(static_cast<std::int64_t>(store.size()), (kGames + width - 1) / width);
    ScriptedRun again;
    for (std::size_t b = 0; b < store.size(); ++b) {
        SlumpBucket expected{};
        for (std::int64_t g = store.firstGame(b); g <= store.lastGame(b); ++g) {
            const auto game = again.next();
            const SlumpBucket one{game.balance, game.balance, game.balance, game.jackpot ? 1 : 0};
            expected = g == store.firstGame(b) ? one : mergeBuckets(expected, one);
        }
        const SlumpBucket& got = store.bucket(b);
        if (got.minBalance != expected.minBalance || got.maxBalance != expected.maxBalance ||
            got.lastBalance != expected.lastBalance || got.jackpots != expected.jackpots) {
            QFAIL(qPrintable(QStringLiteral("bucket %1 differs").arg(b)));
        }
    }
}

void TestStatistics::slumpStoreStartsAfresh() {
    static SlumpStore store;
    for (int g = 0; g < 10000; ++g) {
        store.add(-g, g % 7 == 0);
    }
    store.clear();
    store.add(5, true);
    QCOMPARE(store.size(), std::size_t{1});
    QCOMPARE(store.gamesPerBucket(), std::int64_t{1});
    QCOMPARE(store.whole().minBalance, std::int64_t{5});
    QCOMPARE(store.whole().jackpots, std::int64_t{1});
}

void TestStatistics::defaultsPayLessThanTheyCost() {
    MachineSettings defaults;
    setDefaultSettings(defaults);
    const GameExpectation game = expectationOf(defaults);
    QCOMPARE(game.jackpotProbability, 1.0 / 240);
    QCOMPARE(game.ballsPaid, 4000.0 / 240);                          // 16.67
    QCOMPARE(game.ballsBooked, 18.0);                                // 18.5 as the machine books it
    QCOMPARE(qRound(1000 * game.ballsPaid / game.ballsBooked), 926); // 92.6 %

    // The machine really books 18 a game from the start of a run.
    MachineState state;
    initialiseMachineState(state);
    for (int g = 0; g < 5; ++g) {
        state.ballsHeld = subtractRounded(state.ballsHeld, defaults.spinEfficiency);
    }
    QCOMPARE(state.ballsHeld, std::int64_t{-90});
}

void TestStatistics::settingsChangedMidRun() {
    MachineSettings defaults;
    setDefaultSettings(defaults);
    const MachineSettings fast = settingsOf(20, 50, 30.0f);
    static ExpectationLedger ledger;
    ledger.clear();
    for (int g = 0; g < 1000; ++g) {
        ledger.add(defaults, false);
    }
    for (int g = 0; g < 500; ++g) {
        ledger.add(fast, false);
    }
    QCOMPARE(ledger.stretchCount(), std::size_t{2});
    QCOMPARE(ledger.stretchStart(1), std::int64_t{1000});
    const ExpectedTotals t = ledger.totals();
    QCOMPARE(t.ballsPaid, 1000 * 4000.0 / 240 + 500 * 4000.0 / 20);
    QCOMPARE(t.ballsBooked, 1000 * 18.0 + 500 * 30.0);
    QCOMPARE(t.jackpotVariance,
             1000 * (1.0 / 240) * (239.0 / 240) + 500 * (1.0 / 20) * (19.0 / 20));
    // Inside a stretch the sums grow with that stretch's settings.
    const ExpectedTotals mid = ledger.totalsAt(1200);
    QCOMPARE(mid.ballsPaid, 1000 * 4000.0 / 240 + 200 * 4000.0 / 20);
    QCOMPARE(ledger.totalsAt(600).ballsBooked, 600 * 18.0);
    // The same settings again continue the last stretch.
    ledger.add(fast, false);
    QCOMPARE(ledger.stretchCount(), std::size_t{2});

    // Constant changes stay bounded, and the sums at the end stay exact.
    ledger.clear();
    double paid = 0;
    for (int g = 0; g < 5000; ++g) {
        const MachineSettings& s = g % 2 == 0 ? defaults : fast;
        ledger.add(s, false);
        paid += expectationOf(s).ballsPaid;
        QVERIFY(ledger.stretchCount() <= ExpectationLedger::kMaxStretches);
    }
    QVERIFY(std::abs(ledger.totals().ballsPaid - paid) < 1e-6 * paid);
}

void TestStatistics::reachExpectationFollowsTheLottery_data() {
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("m");
    QTest::addColumn<double>("expected");
    // D = 240, M = 5: T = 48, so r = 0..47 but 3 are reaches, plus the
    // jackpot: (0.5 + 47) / 240.
    QTest::newRow("D=240 M=5") << 240 << 5 << 47.5 / 240;
    // D = 20, M = 50: T = 0.4, so only r = 0 (half a slot), plus the jackpot.
    QTest::newRow("D=20 M=50") << 20 << 50 << 1.5 / 20;
    // D = 500, M = 2: T = 250: r = 0..249.
    QTest::newRow("D=500 M=2") << 500 << 2 << 249.5 / 500;
}

void TestStatistics::reachExpectationFollowsTheLottery() {
    QFETCH(int, d);
    QFETCH(int, m);
    QFETCH(double, expected);
    const MachineSettings settings = settingsOf(d, m, 18.0f);
    QCOMPARE(expectationOf(settings).reachProbability, expected);

    // The lottery itself, swept over its first draw, agrees.
    constexpr int kSteps = 200000;
    int counted = 0;
    for (int i = 0; i < kSteps; ++i) {
        FirstValue random((i + 0.5) / kSteps);
        counted += drawStartLottery(settings, random).outcome != LotteryOutcome::Miss ? 1 : 0;
    }
    QVERIFY(std::abs(static_cast<double>(counted) / kSteps - expected) < 2.0 / kSteps * d);
}

void TestStatistics::droughtsFillTheirBins() {
    for (std::size_t b = 0; b < DroughtHistogram::kBinCount; ++b) {
        QVERIFY(DroughtHistogram::lowerEdge(b + 1) > DroughtHistogram::lowerEdge(b));
        QCOMPARE(DroughtHistogram::binOf(DroughtHistogram::lowerEdge(b)), b);
        QCOMPARE(DroughtHistogram::binOf(DroughtHistogram::lowerEdge(b + 1) - 1), b);
    }
    QVERIFY(DroughtHistogram::lowerEdge(DroughtHistogram::kBinCount) > 10'000'000);
    DroughtHistogram histogram;
    for (const std::int64_t drought : {1, 1, 2, 240, 241, 1'000'000'000}) {
        histogram.add(drought);
    }
    QCOMPARE(histogram.count(0), std::int64_t{2});
    QCOMPARE(histogram.count(1), std::int64_t{1});
    QCOMPARE(histogram.count(DroughtHistogram::binOf(240)), std::int64_t{2});
    QCOMPARE(histogram.count(DroughtHistogram::kBinCount - 1), std::int64_t{1}); // open-ended
    QCOMPARE(histogram.droughts(), std::int64_t{6});
    QCOMPARE(histogram.longest(), std::int64_t{1'000'000'000});
}

void TestStatistics::geometricSharesAddUp() {
    const double p = 1.0 / 240;
    QCOMPARE(geometricShare(p, 1, 2), p);
    QCOMPARE(geometricShare(p, 2, 3), (1 - p) * p);
    double total = 0;
    for (std::size_t b = 0; b + 1 < DroughtHistogram::kBinCount; ++b) {
        total +=
            geometricShare(p, DroughtHistogram::lowerEdge(b), DroughtHistogram::lowerEdge(b + 1));
    }
    QVERIFY(std::abs(total - 1) < 1e-12);
}

void TestStatistics::playedGamesFollowTheCounters() {
    MachineSettings defaults;
    setDefaultSettings(defaults);
    static RunStatistics statistics;
    statistics.clear();
    static MachineState state; // the frame script: not on the stack
    initialiseMachineState(state);
    RecordingWindow board;
    board.statistics = &statistics;
    // r = 3 is the jackpot, r below 48 a reach, above it a miss.
    const auto compose = [&](LotteryOutcome outcome) {
        const int r = outcome == LotteryOutcome::Jackpot ? 3
                      : outcome == LotteryOutcome::Reach ? 10
                                                         : 200;
        FirstValue random(rDraw(defaults.jackpotDenominator, r));
        playGame(state, defaults, random, &board);
        QCOMPARE(state.lastOutcome, std::optional(outcome));
    };
    compose(LotteryOutcome::Miss);
    compose(LotteryOutcome::Jackpot);
    // The jackpot is being played: the record holds the miss only.
    QCOMPARE(statistics.games(), std::int64_t{1});
    QCOMPARE(statistics.jackpots(), std::int64_t{0});
    QCOMPARE(statistics.balance(), std::int64_t{-45});
    compose(LotteryOutcome::Reach);
    QCOMPARE(statistics.games(), std::int64_t{2});
    QCOMPARE(statistics.jackpots(), std::int64_t{1});
    QCOMPARE(statistics.reaches(), std::int64_t{1});
    QCOMPARE(statistics.balance(), balanceOf(4000 - 36));
    QCOMPARE(statistics.ballsPaid(), std::int64_t{4000});
    QCOMPARE(statistics.ballsBooked(), std::int64_t{36});
    QCOMPARE(statistics.droughts().count(DroughtHistogram::binOf(2)), std::int64_t{1});
    QCOMPARE(statistics.openDrought(), std::int64_t{0});
    compose(LotteryOutcome::Miss);
    compose(LotteryOutcome::Miss);
    QCOMPARE(statistics.openDrought(), std::int64_t{2});
    QCOMPARE(statistics.reaches(), std::int64_t{2});
    QCOMPARE(statistics.slump().whole().maxBalance, balanceOf(4000 - 36));
    QCOMPARE(statistics.expectations().games(), std::int64_t{4});

    // A fresh run forgets the game being played with the rest.
    statistics.clear();
    state = MachineState{};
    initialiseMachineState(state);
    compose(LotteryOutcome::Jackpot);
    QCOMPARE(statistics.games(), std::int64_t{0});
    QCOMPARE(statistics.droughts().droughts(), std::int64_t{0});
}

// The moments a run is reset or its settings are changed at: in the middle
// of a game, while a jackpot's face is lit, and once a game has been played
// out but not yet published (the next tick would publish it).
enum class Moment { MidGame, JackpotLit, PlayedOut };

namespace {

struct Counts {
    std::int64_t games = 0, jackpots = 0, reaches = 0, balls = 0, drought = 0;
};

// A machine at 1/20 whose own ticks feed a record through the published
// games, beside an independent tally of the composed games' draws and the
// settings each was composed with: the record must hold all but the last.
struct TalliedRun {
    explicit TalliedRun(quint64 seed) : random(mersenne) {
        loadMachine(*machine);
        machine->settings.jackpotDenominator = 20;
        window.recordCalls = false;
        window.statistics = &statistics;
        mersenne.seed(seed);
        tally.emplace(machine->settings);
    }

    // One tick; true when it composed a game, after which `published` is
    // what the record must hold.
    bool tick() {
        const bool composing = machine->state.scriptFinished;
        random.clear();
        runTick(*machine, random, window);
        if (composing) {
            published = {tally->games, tally->jackpots, tally->reaches, tally->balls,
                         tally->lastWasJackpot ? 0 : tally->gamesSinceJackpot};
            tally->addGame(random.drawn());
            composedWith.push_back(machine->settings);
        }
        return composing;
    }
    // Ticks until `done`, calling `each` after every tick; false when a
    // check failed or `done` never came.
    template <typename Done, typename Each> bool playUntil(Done done, Each each) {
        for (int t = 0; t < 10'000'000 && !QTest::currentTestFailed() && !done(); ++t) {
            each(tick());
        }
        return !QTest::currentTestFailed() && done();
    }
    template <typename Done> bool playUntil(Done done) {
        return playUntil(done, [](bool) {});
    }
    bool playGames(std::int64_t games) {
        const std::int64_t goal = tally->games + games;
        return playUntil([&] { return tally->games >= goal; });
    }
    bool playTo(Moment moment) {
        return playUntil([&] {
            switch (moment) {
            case Moment::MidGame:
                return machine->state.playIndex == machine->state.frameCount / 2;
            case Moment::JackpotLit:
                return machine->drums.face == Face::Jackpot;
            case Moment::PlayedOut:
                break;
            }
            return machine->state.scriptFinished;
        });
    }
    // Whether the record holds just the published games.
    void checkRecord() const {
        QCOMPARE(statistics.games(), published.games);
        QCOMPARE(statistics.jackpots(), published.jackpots);
        QCOMPARE(statistics.reaches(), published.reaches);
        QCOMPARE(statistics.balance(), balanceFor(published.balls));
        QCOMPARE(statistics.ballsPaid(), published.jackpots * 4000);
        QCOMPARE(statistics.openDrought(), published.drought);
        QCOMPARE(statistics.droughts().droughts(), published.jackpots);
    }

    std::unique_ptr<Machine> machine = std::make_unique<Machine>(); // the frame script: not on the stack
    RecordingWindow window;
    RunStatistics statistics;
    MersenneUniform mersenne;
    RecordingUniform random;
    std::optional<OutcomeTally> tally;
    Counts published;
    std::vector<MachineSettings> composedWith;
};

} // namespace

// At every tick the record holds every game but the one being played, and
// the counters show what it holds once a game is composed.
void TestStatistics::recordHoldsAllButTheGameInPlay() {
    TalliedRun run(1);
    QVERIFY(run.playUntil([&] { return run.tally->games >= 100; }, [&](bool composed) {
        run.checkRecord();
        if (composed) {
            QCOMPARE(run.window.counters[TotalGamesCounter], numberText(run.statistics.games()));
            QCOMPARE(run.window.counters[JackpotCounter], numberText(run.statistics.jackpots()));
            QCOMPARE(run.window.counters[BalanceCounter], numberText(run.statistics.balance()));
        }
    }));
    QCOMPARE(run.tally->drawMismatches, std::int64_t{0});
    QVERIFY(run.published.jackpots > 0);
    QCOMPARE(run.window.gamesPublished, run.tally->games - 1);
}

void TestStatistics::resetForgetsTheGameInPlay_data() {
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<Moment>("moment");
    QTest::newRow("mid-game") << quint64(2) << Moment::MidGame;
    QTest::newRow("while a jackpot plays") << quint64(3) << Moment::JackpotLit;
    QTest::newRow("once a game is played out") << quint64(4) << Moment::PlayedOut;
}

// A reset at any moment starts the record afresh: the game being played is
// never published, and the games after it are recorded as a new run's.
void TestStatistics::resetForgetsTheGameInPlay() {
    QFETCH(quint64, seed);
    QFETCH(Moment, moment);
    TalliedRun run(seed);
    QVERIFY(run.playGames(40));
    QVERIFY(run.playTo(moment));
    QCOMPARE(run.window.gamesPublished, run.tally->games - 1);
    resetRun(*run.machine, run.window);
    run.statistics.clear();
    run.tally.emplace(run.machine->settings);
    run.published = {};
    run.window.gamesPublished = 0;
    run.checkRecord();
    QVERIFY(run.playUntil([&] { return run.tally->games >= 60; },
                          [&](bool) { run.checkRecord(); }));
    QCOMPARE(run.window.gamesPublished, run.tally->games - 1);
}

void TestStatistics::expectationsOfEachGamesSettings_data() {
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<Moment>("moment");
    QTest::newRow("changed mid-game") << quint64(5) << Moment::MidGame;
    QTest::newRow("changed while a jackpot plays") << quint64(6) << Moment::JackpotLit;
    QTest::newRow("changed once a game is played out") << quint64(7) << Moment::PlayedOut;
}

// Settings changed at any moment: each published game's expectation is that
// of the settings it was composed with, so the record's sums are those of a
// ledger fed game by game with them.
void TestStatistics::expectationsOfEachGamesSettings() {
    QFETCH(quint64, seed);
    QFETCH(Moment, moment);
    TalliedRun run(seed);
    const auto checkExpectations = [&](bool composed) {
        run.checkRecord();
        if (!composed) {
            return;
        }
        ExpectationLedger ledger;
        for (std::int64_t g = 0; g < run.published.games; ++g) {
            ledger.add(run.composedWith[static_cast<std::size_t>(g)], false);
        }
        const ExpectedTotals expected = ledger.totals();
        const ExpectedTotals recorded = run.statistics.expectations().totals();
        QCOMPARE(recorded.ballsPaid, expected.ballsPaid);
        QCOMPARE(recorded.ballsBooked, expected.ballsBooked);
        QCOMPARE(recorded.reaches, expected.reaches);
        QCOMPARE(recorded.jackpotVariance, expected.jackpotVariance);
    };
    QVERIFY(run.playUntil([&] { return run.tally->games >= 40; }, checkExpectations));
    QVERIFY(run.playTo(moment));
    run.machine->settings.jackpotDenominator = 60;
    run.machine->settings.reachProbability = reachProbabilityFromSlider(3);
    run.machine->settings.spinEfficiency = 40;
    run.checkRecord();
    QVERIFY(run.playUntil([&] { return run.tally->games >= 100; }, checkExpectations));
    QCOMPARE(run.tally->drawMismatches, std::int64_t{0});
    QCOMPARE(run.statistics.expectations().stretchCount(), std::size_t{2});
}

void TestStatistics::oddsInterval() {
    const OddsInterval odds = observedOdds(24000, 100);
    QCOMPARE(odds.observed, 240.0);
    QVERIFY(std::abs(odds.low - 197.443) < 0.001);
    QVERIFY(std::abs(odds.high - 291.777) < 0.001);
    const OddsInterval none = observedOdds(500, 0);
    QVERIFY(std::isinf(none.observed));
    QVERIFY(std::isinf(none.high));
    QVERIFY(none.low > 50 && none.low < 200); // at least about 1/130 is ruled out
}

void TestStatistics::freshRunKeepsTheSettings() {
    RecordingWindow window;
    window.recordCalls = false;
    Machine machine;
    loadMachine(machine);
    machine.settings.jackpotDenominator = 20;
    MersenneUniform through;
    through.seed(7);
    // Play until a jackpot face is lit, mid-game.
    for (int tick = 0; tick < 2'000'000 && machine.drums.face != Face::Jackpot; ++tick) {
        runTick(machine, through, window);
    }
    QCOMPARE(machine.drums.face, Face::Jackpot);
    QVERIFY(machine.state.totalGames > 0);
    const int faces = window.faceChanges;
    resetRun(machine, window);
    QCOMPARE(window.faceChanges, faces + 1);
    QCOMPARE(machine.drums.face, Face::Normal);
    QCOMPARE(machine.settings.jackpotDenominator, std::int16_t{20});
    QCOMPARE(machine.state.totalGames, std::int64_t{0});
    QCOMPARE(machine.state.ballsHeld, std::int64_t{0});
    QCOMPARE(machine.state.historyMemo.games, std::int64_t{0});
    QCOMPARE(machine.state.jackpotStepTable, kJackpotStepTable);
    // The next tick composes at once and publishes the zeroed counters; no
    // history line of the abandoned jackpot is written.
    const auto lines = window.history.size();
    runTick(machine, through, window);
    QCOMPARE(machine.state.totalGames, std::int64_t{1});
    QCOMPARE(machine.state.playIndex, std::int16_t{1});
    QCOMPARE(window.history.size(), lines);
    for (const std::string& text : window.counters) {
        QCOMPARE(text, numberText(std::int64_t{0}));
    }
}

QTEST_APPLESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
