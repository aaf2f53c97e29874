// A session with a budget, a target and a time limit, and the player's
// figures, against an independent truth: a direct chain over the balls held,
// game by game through the machine's own booking and balance counter (no
// jackpot thresholds, no band), the real machine's simulated sessions, and
// figures worked out by hand.

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/machine/game_composition.h"
#include "core/machine/machine_state.h"
#include "core/machine/money.h"
#include "core/random/uniform_source.h"
#include "core/statistics/player_figures.h"
#include "core/statistics/session_plan.h"

using namespace karamerio;

namespace {

using Line = std::optional<std::int64_t>;
// Typed as Line because a bare std::nullopt has another type than the Line columns of the data
// tables and could not be streamed into a row.
constexpr Line kNone = std::nullopt;

} // namespace

// Lets a Line be stored in a test table and read back by QFETCH. The macro specialises a Qt
// template, so it must stand in the global namespace, between the two unnamed ones.
Q_DECLARE_METATYPE(Line)

namespace {

// Begins with the machine's defaults, so the rows differ in nothing but the odds and the cost. The
// denominator is narrowed to 16 bits; the rows here go up to 500.
MachineSettings settingsOf(int d, float cost) {
    MachineSettings s;
    setDefaultSettings(s);
    s.jackpotDenominator = static_cast<std::int16_t>(d);
    s.spinEfficiency = cost;
    return s;
}

// The reference result of directChain, with the same quantities the tests read from a SessionLaw.
// The three chances add up to 1, because neither is computed as the remainder.
struct Direct {
    double ruin = 0;
    double target = 0;
    double neither = 0;
    // Counts a session that reaches no line with the full game limit, not with zero.
    double gamesMean = 0;
    // Games by which 5 %, 50 % and 95 % of all sessions have ended; the game limit where that
    // share is not reached by a line.
    std::int64_t quantiles[3] = {0, 0, 0};
};

// The balls held and their chance, in increasing balls.
using Held = std::vector<std::pair<std::int64_t, double>>;

// One game on every count held: the machine books the cost as it rounds
// (subtractRounded), a jackpot adds 4000. Both lists stay sorted (booking is
// non-decreasing in the balls), so they merge like two sorted runs.
Held playOneGame(const Held& held, float cost, double p) {
    // From 0 balls at a cost of 18.5 and p = 1/240, the machine books 18: the result is -18 with
    // chance 239/240 and 3982 with chance 1/240.
    Held misses;
    Held jackpots;
    for (const auto& [balls, chance] : held) {
        const std::int64_t after = subtractRounded(balls, cost);
        misses.emplace_back(after, chance * (1 - p));
        jackpots.emplace_back(after + 4000, chance * p);
    }
    Held merged;
    // Brings equal counts next to each other, which the joining loop below relies on. The
    // comparison looks at the balls alone, so both inputs must already be in increasing balls.
    std::merge(misses.begin(), misses.end(), jackpots.begin(), jackpots.end(),
               std::back_inserter(merged),
               [](const auto& a, const auto& b) { return a.first < b.first; });
    Held out;
    for (const auto& entry : merged) {
        // Different orders of the same jackpots and misses can lead to the same count, and so can
        // rounding. Adding their chances keeps the list from doubling with each game.
        if (!out.empty() && out.back().first == entry.first) {
            out.back().second += entry.second;
        } else {
            out.push_back(entry);
        }
    }
    return out;
}

// Every session, game by game, on the balance counter: a count whose balance
// is at or past a line ends there. Counts below 10^-300 (which no figure can
// show) are dropped.
Direct directChain(std::int64_t balls, const MachineSettings& s, Line budget, Line target,
                   std::int64_t games) {
    const double p = 1.0 / s.jackpotDenominator;
    const double levels[3] = {0.05, 0.5, 0.95};
    Direct d;
    // The session starts on one count with certainty. The starting balance is not held against the
    // lines; the first check comes after the first game.
    Held held{{balls, 1.0}};
    double ended = 0;
    int level = 0;
    for (std::int64_t g = 1; g <= games && !held.empty(); ++g) {
        Held next;
        for (const auto& [b, chance] : playOneGame(held, s.spinEfficiency, p)) {
            const std::int64_t balance = balanceOf(b);
            // The budget is a positive amount of yen, the balance a signed one, hence the minus.
            // It is tested before the target, so a balance that meets both counts as ruin, the
            // same order as in playSession.
            if (budget && balance <= -*budget) {
                d.ruin += chance;
                ended += chance;
                // Each ending adds its game number weighted by its chance; the sessions that reach
                // no line are added after the loop.
                d.gamesMean += static_cast<double>(g) * chance;
            } else if (target && balance >= *target) {
                d.target += chance;
                ended += chance;
                d.gamesMean += static_cast<double>(g) * chance;
            } else if (chance >= 1e-300) {
                next.emplace_back(b, chance);
            }
        }
        // The counts are visited in increasing order and filtered without reordering, so the list
        // is still sorted for the next playOneGame.
        held = std::move(next);
        // A loop and not a single test, since one game can pass several levels. Standing at -400
        // balls with a budget of 1,000 and a target of 0, every session ends in game 1, and all
        // three quantiles become 1.
        while (level < 3 && ended >= levels[level]) {
            d.quantiles[level++] = g;
        }
    }
    // Levels that no line's endings reached fall to the game limit, where the remaining sessions
    // stop. With no line at all, all three are the limit; with a limit of 0 games they are 0.
    while (level < 3) {
        d.quantiles[level++] = games;
    }
    // Taken as the remainder, so the tiny chances dropped in the loop are counted here and the
    // total stays 1.
    d.neither = 1 - d.ruin - d.target;
    d.gamesMean += static_cast<double>(games) * d.neither;
    return d;
}

// How one session of the real machine ends, and after how many games.
struct Played {
    // Empty when the game limit stopped the session before either line was reached.
    std::optional<SessionEnd> end;
    std::int64_t games = 0;
};

Played playSession(const MachineSettings& s, std::int64_t balls, Line budget, Line target,
                   std::int64_t games, std::uint64_t seed, MachineState& state) {
    // The caller hands in the same state for every session, so it is cleared first; otherwise the
    // games of one session would carry over into the next.
    state = MachineState{};
    initialiseMachineState(state);
    // Set after the initialisation, so that the starting count is the one the session asks for.
    state.ballsHeld = balls;
    MersenneUniform random;
    // A fixed seed makes the session the same on every run, so a statistical test cannot pass once
    // and fail the next time.
    random.seed(seed);
    for (std::int64_t g = 1; g <= games; ++g) {
        playGame(state, s, random, nullptr);
        const std::int64_t balance = balanceOf(state.ballsHeld);
        if (budget && balance <= -*budget) {
            return {SessionEnd::Budget, g};
        }
        if (target && balance >= *target) {
            return {SessionEnd::Target, g};
        }
    }
    return {std::nullopt, games};
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table first, and the
// slot of the same name without the ending then runs once per row.
class TestSessionPlan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void agreesWithTheDirectChain_data();
    void agreesWithTheDirectChain();
    void agreesWithTheMachinesSessions_data();
    void agreesWithTheMachinesSessions();
    void linesAreReachedAtTheirValue_data();
    void linesAreReachedAtTheirValue();
    void badPlansAreFound_data();
    void badPlansAreFound();
    void millionGamesStayBounded();
    void stopRequestEndsTheComputation();
    void borderAndSpinRate_data();
    void borderAndSpinRate();
    void hourlyAtTheMachinesPace_data();
    void hourlyAtTheMachinesPace();
    void hoursBecomeWholeGames();
};

void TestSessionPlan::agreesWithTheDirectChain_data() {
    // The type streamed into a row must be exactly the column's type, which is why the rows write
    // qint64{0} and Line{...} instead of plain literals.
    QTest::addColumn<qint64>("balls");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<float>("cost");
    QTest::addColumn<Line>("budget");
    QTest::addColumn<Line>("target");
    QTest::addColumn<qint64>("games");
    // From a run's start.
    QTest::newRow("a day at the defaults") << qint64{0} << 240 << 18.5f << Line{10000}
                                           << Line{20000} << qint64{10000};
    QTest::newRow("one game, back to even") << qint64{0} << 240 << 18.5f << Line{1000} << Line{0}
                                            << qint64{1};
    QTest::newRow("1/20, a ball a game, 1,000 yen") << qint64{0} << 20 << 1.0f << Line{1000}
                                                    << Line{0} << qint64{1000};
    QTest::newRow("1/500 at 100 a game, widest lines")
        << qint64{0} << 500 << 100.0f << Line{100000} << Line{200000} << qint64{100000};
    QTest::newRow("1/20 at 100 a game, widest lines")
        << qint64{0} << 20 << 100.0f << Line{100000} << Line{200000} << qint64{100000};
    // A game pays back 4000 / 222, about 18.02 balls, against 18 booked, so the balance has almost
    // no drift and many sessions stay between the lines for a long time.
    QTest::newRow("near the border, 10^5 games")
        << qint64{0} << 222 << 18.0f << Line{100000} << Line{200000} << qint64{100000};
    QTest::newRow("budget alone") << qint64{0} << 320 << 18.5f << Line{20000} << kNone
                                  << qint64{10000};
    // 5,000 yen are 2,000 balls, which 20 misses at 100 a game use up exactly.
    QTest::newRow("budget alone, 1/20 at 100")
        << qint64{0} << 20 << 100.0f << Line{5000} << kNone << qint64{20000};
    QTest::newRow("target alone") << qint64{0} << 399 << 18.5f << kNone << Line{50000}
                                  << qint64{10000};
    // 100,000 yen are 40,000 balls. Ten jackpots less the balls paid fall just short, so the
    // target takes at least eleven, and eleven suffice only up to game 4,000.
    QTest::newRow("target alone, a ball a game at 1/500")
        << qint64{0} << 500 << 1.0f << kNone << Line{100000} << qint64{5000};
    QTest::newRow("no line at all") << qint64{0} << 240 << 18.5f << kNone << kNone
                                    << qint64{500};
    // 1,000 yen are 400 balls, so four misses in a row land exactly on the line and end the
    // session in game 4.
    QTest::newRow("the smallest budget at 1/500, 100 a game")
        << qint64{0} << 500 << 100.0f << Line{1000} << Line{200000} << qint64{50};
    // A jackpot in the first game leaves 4000 - 18 = 3982 balls, a balance of exactly 9,955 yen.
    // One yen more in the target would no longer be met by it.
    QTest::newRow("the target one jackpot makes") << qint64{0} << 240 << 18.5f << Line{100000}
                                                  << Line{9955} << qint64{3000};
    // The chain plays nothing: the chance of neither ending is 1 and the mean is 0 games, although
    // the starting balance already equals the target.
    QTest::newRow("no time at all") << qint64{0} << 240 << 18.5f << Line{1000} << Line{0}
                                    << qint64{0};
    // From a kept run's state: odd counts, where a half-ball cost books one
    // ball more or less in the first game.
    QTest::newRow("8,000 down, 12,000 left, back to even")
        << qint64{-3201} << 240 << 18.5f << Line{20000} << Line{0} << qint64{3000};
    QTest::newRow("ahead and odd, 17.5 a game")
        << qint64{4001} << 320 << 17.5f << Line{5000} << Line{50000} << qint64{20000};
    QTest::newRow("odd at 17 a game, parity flips each game")
        << qint64{-1999} << 100 << 17.0f << Line{10000} << Line{10000} << qint64{5000};
    // -400 balls are -1,000 yen. The plan is still valid, and the first game ends it either way: a
    // miss goes past the budget, a jackpot goes past the target.
    QTest::newRow("standing on the budget line")
        << qint64{-400} << 240 << 18.5f << Line{1000} << Line{0} << qint64{200};
    // 40001 balls are a balance of 100,002, the target itself. Since a line counts only after a
    // game, the first miss drops to 40000 balls and 100,000 yen, and the session goes on.
    QTest::newRow("standing on the target line")
        << qint64{40001} << 20 << 1.0f << Line{100000} << Line{100002} << qint64{100};
    QTest::newRow("kept far behind, a ball a game at 1/20")
        << qint64{-39999} << 20 << 1.0f << Line{100000} << Line{200000} << qint64{100000};
    QTest::newRow("kept, budget alone, 1/500 at 100")
        << qint64{-1001} << 500 << 100.0f << Line{30000} << kNone << qint64{2000};
}

void TestSessionPlan::agreesWithTheDirectChain() {
    QFETCH(qint64, balls);
    QFETCH(int, denominator);
    QFETCH(float, cost);
    QFETCH(Line, budget);
    QFETCH(Line, target);
    QFETCH(qint64, games);
    const MachineSettings s = settingsOf(denominator, cost);
    const RunStanding standing{balls, s};
    const SessionPlan plan{budget, target, games};
    // The rows are meant to be valid plans; checking it first separates a mistake in a row from a
    // wrong law.
    QVERIFY(!planFault(standing, plan));
    const std::optional<SessionLaw> law = sessionLaw(standing, plan);
    QVERIFY(law);
    const Direct d = directChain(balls, s, budget, target, games);
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9; };
    QVERIFY2(near(law->ruinChance, d.ruin),
             qPrintable(QStringLiteral("%1 against %2").arg(law->ruinChance, 0, 'g', 15)
                            .arg(d.ruin, 0, 'g', 15)));
    QVERIFY2(near(law->targetChance, d.target),
             qPrintable(QStringLiteral("%1 against %2").arg(law->targetChance, 0, 'g', 15)
                            .arg(d.target, 0, 'g', 15)));
    QVERIFY(near(law->neitherChance, d.neither));
    // Relative to the mean for long sessions, about 1e-5 at 10,000 games, but never tighter than
    // 1e-9, so that a mean of 0 can be compared too.
    QVERIFY2(std::abs(law->gamesMean - d.gamesMean) <= 1e-9 * std::max(1.0, d.gamesMean),
             qPrintable(QStringLiteral("%1 against %2").arg(law->gamesMean, 0, 'g', 15)
                            .arg(d.gamesMean, 0, 'g', 15)));
    // The quantiles are whole games and are compared exactly, unlike the chances.
    QCOMPARE(law->gamesP05, d.quantiles[0]);
    QCOMPARE(law->gamesP50, d.quantiles[1]);
    QCOMPARE(law->gamesP95, d.quantiles[2]);
    QVERIFY(law->leftOut <= 1e-20);
}

void TestSessionPlan::agreesWithTheMachinesSessions_data() {
    QTest::addColumn<qint64>("balls");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<float>("cost");
    QTest::addColumn<Line>("budget");
    QTest::addColumn<Line>("target");
    QTest::addColumn<qint64>("games");
    QTest::newRow("a short day at the defaults")
        << qint64{0} << 240 << 18.5f << Line{10000} << Line{20000} << qint64{1500};
    QTest::newRow("kept, 8,000 down, back to even")
        << qint64{-3201} << 240 << 18.5f << Line{20000} << Line{0} << qint64{1500};
    QTest::newRow("1/20 at 100 a game, target alone")
        << qint64{-1} << 20 << 100.0f << kNone << Line{30000} << qint64{600};
    // The 400 balls of the budget last exactly 400 misses, and one jackpot pays for the rest of
    // the 1,000 games. Ruin therefore has the chance (499/500)^400, about 0.449.
    QTest::newRow("1/500 at a ball a game, budget alone")
        << qint64{0} << 500 << 1.0f << Line{1000} << kNone << qint64{1000};
}

// 10^4 sessions of the real machine with fixed seeds: the three endings by
// a chi-square test (two degrees of freedom, below its 0.1 % point 13.82),
// the mean games within four standard errors.
void TestSessionPlan::agreesWithTheMachinesSessions() {
    QFETCH(qint64, balls);
    QFETCH(int, denominator);
    QFETCH(float, cost);
    QFETCH(Line, budget);
    QFETCH(Line, target);
    QFETCH(qint64, games);
    const MachineSettings s = settingsOf(denominator, cost);
    const std::optional<SessionLaw> law = sessionLaw({balls, s}, {budget, target, games});
    QVERIFY(law);
    constexpr int kSessions = 10000;
    // Allocated once and reused by all sessions; playSession resets it each time.
    const auto state = std::make_unique<MachineState>();
    double counts[3] = {0, 0, 0};
    double sum = 0;
    double squares = 0;
    for (int i = 0; i < kSessions; ++i) {
        const Played played = playSession(s, balls, budget, target, games, 1000 + i, *state);
        // Uses the value of SessionEnd as an index: 0 for the budget, 1 for the target, and 2 for
        // sessions stopped by the limit. The array of expected chances below must keep this order.
        ++counts[played.end ? static_cast<int>(*played.end) : 2];
        sum += static_cast<double>(played.games);
        squares += static_cast<double>(played.games) * static_cast<double>(played.games);
    }
    const double expected[3] = {law->ruinChance, law->targetChance, law->neitherChance};
    double chiSquare = 0;
    for (int i = 0; i < 3; ++i) {
        const double e = kSessions * expected[i];
        if (e > 0) {
            chiSquare += (counts[i] - e) * (counts[i] - e) / e;
        } else {
            // An ending the law calls impossible, such as ruin without a budget, would divide by
            // zero in the sum. It must not have occurred even once.
            QCOMPARE(counts[i], 0.0);
        }
    }
    QVERIFY2(chiSquare < 13.82, qPrintable(QString::number(chiSquare)));
    const double mean = sum / kSessions;
    // The standard error of the mean: the variance, as mean square less squared mean, divided by
    // the number of sessions before the root.
    const double spread = std::sqrt((squares / kSessions - mean * mean) / kSessions);
    QVERIFY2(std::abs(mean - law->gamesMean) <= 4 * spread + 1e-9,
             qPrintable(QStringLiteral("%1 against %2").arg(mean).arg(law->gamesMean)));
}

void TestSessionPlan::linesAreReachedAtTheirValue_data() {
    QTest::addColumn<Line>("budget");
    QTest::addColumn<Line>("target");
    QTest::addColumn<qint64>("balance");
    QTest::addColumn<int>("end"); // -1: none
    QTest::newRow("just short of the budget") << Line{1000} << Line{0} << qint64{-999} << -1;
    QTest::newRow("on the budget") << Line{1000} << Line{0} << qint64{-1000} << 0;
    // A game moves the balance by many yen at once, so a session usually jumps over its line
    // instead of landing on it.
    QTest::newRow("past the budget") << Line{1000} << kNone << qint64{-1003} << 0;
    QTest::newRow("on the target") << Line{1000} << Line{0} << qint64{0} << 1;
    QTest::newRow("just short of the target") << kNone << Line{5000} << qint64{4997} << -1;
    // Without a budget, no loss ends a session, however large.
    QTest::newRow("no line") << kNone << kNone << qint64{-1000000} << -1;
}

void TestSessionPlan::linesAreReachedAtTheirValue() {
    QFETCH(Line, budget);
    QFETCH(Line, target);
    QFETCH(qint64, balance);
    QFETCH(int, end);
    // The 1 is the plan's game limit. The call passes no count of games played, so the answer
    // concerns the lines alone.
    const std::optional<SessionEnd> reached = lineReached({budget, target, 1}, balance);
    QCOMPARE(reached ? static_cast<int>(*reached) : -1, end);
}

void TestSessionPlan::badPlansAreFound_data() {
    QTest::addColumn<qint64>("balls");
    QTest::addColumn<Line>("budget");
    QTest::addColumn<Line>("target");
    QTest::addColumn<qint64>("games");
    QTest::addColumn<int>("fault"); // -1: none
    QTest::newRow("a budget of 0") << qint64{0} << Line{0} << kNone << qint64{10} << 0;
    QTest::newRow("a negative budget") << qint64{0} << Line{-5} << kNone << qint64{10} << 0;
    // -401 balls: a balance of -1002.
    QTest::newRow("the budget already spent") << qint64{-401} << Line{1000} << kNone << qint64{10}
                                              << 1;
    // 400 balls down are exactly -1,000 yen. The budget is used up but not exceeded, and the plan
    // is accepted.
    QTest::newRow("on the budget line") << qint64{-400} << Line{1000} << kNone << qint64{10}
                                        << -1;
    // 41 balls: a balance of 102.
    QTest::newRow("a target below the balance") << qint64{41} << kNone << Line{101} << qint64{10}
                                                << 2;
    QTest::newRow("a target on the balance") << qint64{41} << kNone << Line{102} << qint64{10}
                                             << -1;
    // One yen beyond the farthest line allowed, the smallest target that is too far.
    QTest::newRow("a target far away") << qint64{0} << kNone << Line{kFarthestLine + 1}
                                       << qint64{10} << 3;
    QTest::newRow("negative games") << qint64{0} << Line{1000} << kNone << qint64{-1} << 4;
    QTest::newRow("no games") << qint64{0} << Line{1000} << kNone << qint64{0} << -1;
}

void TestSessionPlan::badPlansAreFound() {
    QFETCH(qint64, balls);
    QFETCH(Line, budget);
    QFETCH(Line, target);
    QFETCH(qint64, games);
    QFETCH(int, fault);
    const std::optional<PlanFault> found =
        planFault({balls, settingsOf(240, 18.5f)}, {budget, target, games});
    // Compares the numeric values of PlanFault, so reordering its enumerators changes what the
    // fault column means.
    QCOMPARE(found ? static_cast<int>(*found) : -1, fault);
}

// A million games with one line only: the band the binomial's mass holds,
// and what it leaves out, stay far below anything a figure shows.
void TestSessionPlan::millionGamesStayBounded() {
    const std::optional<SessionLaw> law =
        sessionLaw({0, settingsOf(222, 18.0f)}, {Line{200000}, kNone, 1'000'000});
    QVERIFY(law);
    QVERIFY(law->leftOut <= 1e-20);
    // With no target, ruin and running out of games are the only endings, and their chances must
    // make up the whole.
    QVERIFY(std::abs(law->ruinChance + law->neitherChance - 1) <= 1e-12);
    QCOMPARE(law->targetChance, 0.0);
    // The last two may be equal, since both can be the game limit when few sessions are ruined
    // before it.
    QVERIFY(law->gamesP05 < law->gamesP50 && law->gamesP50 <= law->gamesP95);
}

void TestSessionPlan::stopRequestEndsTheComputation() {
    const RunStanding standing{0, settingsOf(240, 18.5f)};
    const SessionPlan plan{Line{100000}, Line{200000}, 100000};
    std::stop_source source;
    // The same plan first succeeds with this source, so the empty result further down can come
    // only from the stop request.
    QVERIFY(sessionLaw(standing, plan, source.get_token()));
    source.request_stop();
    QVERIFY(!sessionLaw(standing, plan, source.get_token()));
}

void TestSessionPlan::borderAndSpinRate_data() {
    QTest::addColumn<int>("denominator");
    QTest::addColumn<float>("cost");
    QTest::addColumn<double>("border");
    QTest::addColumn<double>("spinRate");
    // 1000 yen are 400 balls; the border spends them at the 4000 / D balls a
    // game pays back on average; the rate at the balls a game books.
    QTest::newRow("the defaults: 18.5 books 18") << 240 << 18.5f << 24.0 << 400.0 / 18;
    QTest::newRow("17.5 books 18 too") << 399 << 17.5f << 39.9 << 400.0 / 18;
    QTest::newRow("a ball a game at 1/20") << 20 << 1.0f << 2.0 << 400.0;
    QTest::newRow("100 a game at 1/500") << 500 << 100.0f << 50.0 << 4.0;
}

void TestSessionPlan::borderAndSpinRate() {
    QFETCH(int, denominator);
    QFETCH(float, cost);
    QFETCH(double, border);
    QFETCH(double, spinRate);
    const PlayerFigures figures = playerFigures(settingsOf(denominator, cost), 1);
    QVERIFY(std::abs(figures.border - border) <= 1e-12 * border);
    QVERIFY(std::abs(figures.spinRate - spinRate) <= 1e-12 * spinRate);
}

void TestSessionPlan::hourlyAtTheMachinesPace_data() {
    QTest::addColumn<int>("denominator");
    QTest::addColumn<float>("cost");
    QTest::addColumn<double>("booked"); // the balls a game books, by hand
    QTest::addColumn<int>("milliseconds");
    // A game gains 4000 / 240 - 18, about -1.33 balls, or -3.33 yen. The next row gains 199 balls
    // a game and the last loses 92, so both signs of the hourly balance occur.
    QTest::newRow("the defaults at 1 ms") << 240 << 18.5f << 18.0 << 1;
    QTest::newRow("1/20 at a ball a game, 10 ms") << 20 << 1.0f << 1.0 << 10;
    QTest::newRow("1/500 at 100 a game, 200 ms") << 500 << 100.0f << 100.0 << 200;
}

// The pace from the frames the real machine's games take (2 x 10^5 games,
// whose mean frames are within a fraction of a percent), and an hour's
// balance from it: 2.5 yen a ball of what a game pays back less its cost.
void TestSessionPlan::hourlyAtTheMachinesPace() {
    QFETCH(int, denominator);
    QFETCH(float, cost);
    QFETCH(double, booked);
    QFETCH(int, milliseconds);
    const MachineSettings s = settingsOf(denominator, cost);
    MachineState state;
    // Unlike in playSession, one state runs through all the games, as only the frames are of
    // interest and no line ends the run.
    initialiseMachineState(state);
    MersenneUniform random;
    random.seed(27);
    constexpr int kGames = 200000;
    double frames = 0;
    for (int g = 0; g < kGames; ++g) {
        frames += gameFrameCount(playGame(state, s, random, nullptr));
    }
    // 3.6e6 milliseconds an hour, divided by the mean frames a game times the milliseconds a frame
    // takes.
    const double perHour = 3.6e6 / (frames / kGames * milliseconds);
    QVERIFY2(std::abs(gamesPerHour(s, milliseconds) - perHour) <= 0.005 * perHour,
             qPrintable(QStringLiteral("%1 against %2").arg(gamesPerHour(s, milliseconds))
                            .arg(perHour)));
    const double hourly = perHour * 2.5 * (4000.0 / denominator - booked);
    const PlayerFigures figures = playerFigures(s, milliseconds);
    // The tolerance uses the absolute value because the hourly balance is negative where the
    // machine keeps more than it pays back.
    QVERIFY2(std::abs(figures.hourly - hourly) <= 0.005 * std::abs(hourly),
             qPrintable(QStringLiteral("%1 against %2").arg(figures.hourly).arg(hourly)));
}

void TestSessionPlan::hoursBecomeWholeGames() {
    QCOMPARE(karamerio::gamesInHours(2, 1234.5), std::int64_t{2469});
    // Half an hour at 1,001 games an hour is 500.5 games; the half game is not counted.
    QCOMPARE(karamerio::gamesInHours(0.5, 1001), std::int64_t{500});
    QCOMPARE(karamerio::gamesInHours(0, 1001), std::int64_t{0});
}

// Runs the tests with a QCoreApplication, without a GUI. The moc file has to be included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestSessionPlan)
#include "tst_session_plan.moc"
