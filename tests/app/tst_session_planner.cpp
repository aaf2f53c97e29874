// The planner of --simulate through the real program: runs end at a budget,
// a target or their games, each saying which, exactly where the machine
// played game by game says; the exact chances agree with a chain over the
// balls held written here, from a run's start and from a kept run, and with
// ten thousand simulated runs; the player's figures with figures worked out
// by hand; comma lists of settings give each combination's own report, the
// same whatever the threads; bad values are refused with status 2.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/machine/game_composition.h"
#include "core/machine/machine_state.h"
#include "core/machine/money.h"
#include "core/random/uniform_source.h"
#include "program_run.h"

using namespace karamerio;
using karamerio::testing::Outcome;
using karamerio::testing::runProgram;

namespace {

Outcome run(const QStringList& arguments) {
    return runProgram(arguments, QProcessEnvironment::systemEnvironment());
}

QJsonDocument jsonOf(const Outcome& outcome) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(outcome.out, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("not JSON: %s", qPrintable(error.errorString()));
    }
    return document;
}

// The report of a line that has to succeed, as JSON.
QJsonDocument reportOf(const QStringList& arguments) {
    const Outcome outcome = run(arguments + QStringList{"--format", "json"});
    if (!outcome.finished || outcome.status != 0 || !outcome.err.isEmpty()) {
        qWarning("%s: status %d, %s", qPrintable(arguments.join(' ')), outcome.status,
                 outcome.err.constData());
        return {};
    }
    return jsonOf(outcome);
}

using Line = std::optional<std::int64_t>;

struct Plan {
    Line budget;
    Line target;
    std::int64_t games = 0;
};

// How the sessions end, from the chain below.
struct Chances {
    double ruin = 0;
    double target = 0;
    double neither = 0;
    double gamesMean = 0;
    std::int64_t quantiles[3] = {0, 0, 0}; // 5, 50 and 95 %
};

// Every session, game by game over the balls held: each game books its cost
// as the machine rounds it (subtractRounded) and a jackpot, at 1/D, adds
// 4000 balls; a count whose balance (the counter's balanceOf) is at or past
// a line after a game leaves the chain there. Counts below 10^-30 are
// dropped (their sum stays far below the 1e-9 compared).
Chances chainOver(std::int64_t ballsHeld, int d, float cost, const Plan& plan) {
    const double p = 1.0 / d;
    using Held = std::vector<std::pair<std::int64_t, double>>; // increasing balls
    Held held{{ballsHeld, 1.0}};
    Chances out;
    double ended = 0;
    int level = 0;
    constexpr double kLevels[] = {0.05, 0.50, 0.95};
    for (std::int64_t g = 1; g <= plan.games; ++g) {
        // Booking is non-decreasing in the balls: both lists stay sorted.
        Held misses;
        Held jackpots;
        for (const auto& [balls, chance] : held) {
            const std::int64_t after = subtractRounded(balls, cost);
            misses.emplace_back(after, chance * (1 - p));
            jackpots.emplace_back(after + 4000, chance * p);
        }
        Held merged;
        std::merge(misses.begin(), misses.end(), jackpots.begin(), jackpots.end(),
                   std::back_inserter(merged),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
        held.clear();
        double endedNow = 0;
        for (const auto& [balls, chance] : merged) {
            const std::int64_t balance = balanceOf(balls);
            if (plan.budget && balance <= -*plan.budget) {
                out.ruin += chance;
                endedNow += chance;
            } else if (plan.target && balance >= *plan.target) {
                out.target += chance;
                endedNow += chance;
            } else if (!held.empty() && held.back().first == balls) {
                held.back().second += chance;
            } else if (chance > 1e-30) {
                held.emplace_back(balls, chance);
            }
        }
        if (g == plan.games) {
            for (const auto& entry : held) {
                out.neither += entry.second;
            }
            endedNow += out.neither;
        }
        out.gamesMean += static_cast<double>(g) * endedNow;
        ended += endedNow;
        while (level < 3 && ended >= kLevels[level]) {
            out.quantiles[level++] = g;
        }
    }
    return out;
}

QStringList planArguments(const Plan& plan) {
    QStringList arguments{"--simulate", QString::number(plan.games)};
    if (plan.budget) {
        arguments << "--budget" << QString::number(*plan.budget);
    }
    if (plan.target) {
        arguments << "--target" << QString::number(*plan.target);
    }
    return arguments;
}

// The report's exact figures against the chain's: the chances to 1e-9 (the
// report writes nine decimals), the mean to its three decimals.
void compareExpected(const QJsonObject& expected, const Chances& chain) {
    QVERIFY2(std::abs(expected["ruin_chance"].toDouble() - chain.ruin) <= 1e-9,
             qPrintable(QStringLiteral("ruin %1, chain %2")
                            .arg(expected["ruin_chance"].toDouble(), 0, 'g', 12)
                            .arg(chain.ruin, 0, 'g', 12)));
    QVERIFY2(std::abs(expected["target_chance"].toDouble() - chain.target) <= 1e-9,
             qPrintable(QStringLiteral("target %1, chain %2")
                            .arg(expected["target_chance"].toDouble(), 0, 'g', 12)
                            .arg(chain.target, 0, 'g', 12)));
    QVERIFY2(std::abs(expected["games_mean"].toDouble() - chain.gamesMean) <= 5.1e-4,
             qPrintable(QStringLiteral("mean %1, chain %2")
                            .arg(expected["games_mean"].toDouble())
                            .arg(chain.gamesMean, 0, 'f', 4)));
    QCOMPARE(expected["games_p05"].toInteger(), chain.quantiles[0]);
    QCOMPARE(expected["games_p50"].toInteger(), chain.quantiles[1]);
    QCOMPARE(expected["games_p95"].toInteger(), chain.quantiles[2]);
}

// Where a run ends, played game by game by the machine itself from its
// start-up state: `before` games at the defaults without lines, then the
// plan's at 1/d and `cost` (a kept run goes on exactly so). The games played
// in all, and the line reached ("games" for none).
std::pair<std::int64_t, QString> playedEnding(std::uint64_t seed, int d, float cost,
                                              const Plan& plan, std::int64_t before = 0) {
    MachineSettings settings;
    setDefaultSettings(settings);
    const auto state = std::make_unique<MachineState>();
    initialiseMachineState(*state);
    MersenneUniform random;
    random.seed(seed);
    for (std::int64_t g = 0; g < before; ++g) {
        playGame(*state, settings, random, nullptr);
    }
    settings.jackpotDenominator = static_cast<std::int16_t>(d);
    settings.spinEfficiency = cost;
    for (std::int64_t g = 1; g <= plan.games; ++g) {
        playGame(*state, settings, random, nullptr);
        const std::int64_t balance = balanceOf(state->ballsHeld);
        if (plan.budget && balance <= -*plan.budget) {
            return {before + g, QStringLiteral("budget")};
        }
        if (plan.target && balance >= *plan.target) {
            return {before + g, QStringLiteral("target")};
        }
    }
    return {before + plan.games, QStringLiteral("games")};
}

} // namespace

Q_DECLARE_METATYPE(Line)

class TestSessionPlanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exactChancesFromTheStart_data();
    void exactChancesFromTheStart();
    void runsEndWhereTheMachineCrossesALine_data();
    void runsEndWhereTheMachineCrossesALine();
    void simulatedEndingsAgreeWithTheChances();
    void keptRunKeepsItsOwnLines_data();
    void keptRunKeepsItsOwnLines();
    void badPlansOfAKeptRun_data();
    void badPlansOfAKeptRun();
    void badValues_data();
    void badValues();
    void sideBySideIsEachCombinationAlone_data();
    void sideBySideIsEachCombinationAlone();
    void sideBySideTextTable();
    void stopWhileTheChancesAreComputed();
    void playerFigures();
    void frameIntervalChangesOnlyTheHour();

private:
    QTemporaryDir dir_;
};

void TestSessionPlanner::exactChancesFromTheStart_data() {
    QTest::addColumn<int>("d");
    QTest::addColumn<QString>("efficiency");
    QTest::addColumn<Line>("budget");
    QTest::addColumn<Line>("target");
    QTest::addColumn<qint64>("games");
    const Line none = std::nullopt;
    QTest::newRow("1/240 18.5, both lines, a day")
        << 240 << "18.5" << Line(10000) << Line(20000) << qint64(3000);
    QTest::newRow("1/20 100, a small budget, target 0")
        << 20 << "100" << Line(1000) << Line(0) << qint64(100);
    QTest::newRow("1/500 1, far lines, 10^4 games")
        << 500 << "1" << Line(100000) << Line(200000) << qint64(10000);
    QTest::newRow("1/240 18.5, a budget alone, 10^5 games")
        << 240 << "18.5" << Line(50000) << none << qint64(100000);
    QTest::newRow("1/100 18, a target alone")
        << 100 << "18" << none << Line(100000) << qint64(20000);
    QTest::newRow("1/500 18.5, one game") << 500 << "18.5" << Line(1000) << Line(5000) << qint64(1);
}

void TestSessionPlanner::exactChancesFromTheStart() {
    QFETCH(int, d);
    QFETCH(QString, efficiency);
    QFETCH(Line, budget);
    QFETCH(Line, target);
    QFETCH(qint64, games);
    const Plan plan{budget, target, games};
    const QJsonDocument report =
        reportOf(planArguments(plan) + QStringList{"--jackpot", QString::number(d), "--efficiency",
                                                   efficiency, "--seed", "1"});
    const Chances chain = chainOver(0, d, efficiency.toFloat(), plan);
    QVERIFY(std::abs(chain.ruin + chain.target + chain.neither - 1) < 1e-12);
    compareExpected(report["runs"][0]["expected"].toObject(), chain);
}

void TestSessionPlanner::runsEndWhereTheMachineCrossesALine_data() {
    QTest::addColumn<int>("d");
    QTest::addColumn<QString>("efficiency");
    QTest::addColumn<Line>("budget");
    QTest::addColumn<Line>("target");
    QTest::addColumn<qint64>("games");
    const Line none = std::nullopt;
    QTest::newRow("both lines") << 240 << "18.5" << Line(5000) << Line(5000) << qint64(2000);
    QTest::newRow("a budget alone") << 240 << "18.5" << Line(3000) << none << qint64(1500);
    QTest::newRow("a target alone, frequent jackpots")
        << 20 << "30" << none << Line(30000) << qint64(400);
    QTest::newRow("target 0 ends on the first jackpot ahead")
        << 50 << "18" << none << Line(0) << qint64(300);
    QTest::newRow("lines out of reach: every run plays its games")
        << 240 << "1" << Line(1000000) << Line(1000000) << qint64(300);
}

// Each run stops on the game that crosses a line, whatever the threads, and
// says which line; a run that crosses none plays all its games.
void TestSessionPlanner::runsEndWhereTheMachineCrossesALine() {
    QFETCH(int, d);
    QFETCH(QString, efficiency);
    QFETCH(Line, budget);
    QFETCH(Line, target);
    QFETCH(qint64, games);
    const Plan plan{budget, target, games};
    const QStringList arguments =
        planArguments(plan) + QStringList{"--jackpot",    QString::number(d),
                                          "--efficiency", efficiency,
                                          "--seed",       "100",
                                          "--runs",       "24"};
    const QJsonDocument report = reportOf(arguments + QStringList{"--jobs", "5"});
    const QJsonArray runs = report["runs"].toArray();
    QCOMPARE(runs.size(), 24);
    std::map<QString, int> endings;
    for (const QJsonValue& shown : runs) {
        const std::uint64_t seed = shown["seed"].toString().toULongLong();
        const auto [played, ended] = playedEnding(seed, d, efficiency.toFloat(), plan);
        QCOMPARE(shown["games"].toInteger(), played);
        QCOMPARE(shown["ended"].toString(), ended);
        ++endings[ended];
    }
    // The spread's shares count the same endings.
    for (const char* ending : {"budget", "target", "games"}) {
        QCOMPARE(report["endings"][QStringLiteral("share_") + ending].toDouble(),
                 std::round(1e6 * endings[ending] / 24.0) / 1e6);
    }
    QCOMPARE(reportOf(arguments + QStringList{"--jobs", "1"}), report);
}

// Ten thousand runs end budget first, target first or at their games in
// shares within a binomial interval of the exact chances (4.5 standard
// deviations: a fault of a fraction of a percent shows).
void TestSessionPlanner::simulatedEndingsAgreeWithTheChances() {
    const Plan plan{4000, 6000, 1200};
    const QJsonDocument report =
        reportOf(planArguments(plan) + QStringList{"--runs", "10000", "--seed", "77"});
    const Chances chain = chainOver(0, 240, 18.5f, plan);
    compareExpected(report["runs"][0]["expected"].toObject(), chain);
    const QJsonObject endings = report["endings"].toObject();
    const std::pair<const char*, double> shares[] = {{"share_budget", chain.ruin},
                                                     {"share_target", chain.target},
                                                     {"share_games", chain.neither}};
    for (const auto& [key, p] : shares) {
        const double allowed = 4.5 * std::sqrt(p * (1 - p) / 10000) + 1e-6;
        QVERIFY2(
            std::abs(endings[key].toDouble() - p) <= allowed,
            qPrintable(
                QStringLiteral("%1 %2 against %3").arg(key).arg(endings[key].toDouble()).arg(p)));
    }
}

// A kept run's lines are its own balance since it started, and its chances
// are those from where it stands, at the settings it goes on with.
void TestSessionPlanner::keptRunKeepsItsOwnLines_data() {
    QTest::addColumn<Line>("budget");
    QTest::addColumn<Line>("target");
    QTest::addColumn<qint64>("games");
    QTest::addColumn<QString>("ended");
    QTest::newRow("the target reached") << Line(6000) << Line(5000) << qint64(4000) << "target";
    QTest::newRow("the budget lost") << Line(6000) << Line(9000) << qint64(4000) << "budget";
    QTest::newRow("the time runs out first") << Line(6000) << Line(30000) << qint64(300) << "games";
    QTest::newRow("a budget alone") << Line(2000) << Line() << qint64(3000) << "budget";
}

// A kept run's lines are its own balance since it started, and its chances
// are those from where it stands, at the settings it goes on with; it stops
// where the machine, playing on game by game, crosses a line.
void TestSessionPlanner::keptRunKeepsItsOwnLines() {
    QFETCH(Line, budget);
    QFETCH(Line, target);
    QFETCH(qint64, games);
    QFETCH(QString, ended);
    const QString file = dir_.filePath(QStringLiteral("kept.run"));
    const QJsonDocument saved = reportOf({"--simulate", "900", "--seed", "2", "--save", file});
    const std::int64_t balls = saved["runs"][0]["balls"].toInteger();
    const std::int64_t balance = saved["runs"][0]["balance"].toInteger();
    // Lines from the kept balance would stand elsewhere.
    QVERIFY2(balance < -100 && balance > -2000, qPrintable(QString::number(balance)));

    const Plan plan{budget, target, games};
    const QJsonDocument resumed =
        reportOf(planArguments(plan) + QStringList{"--resume", file, "--jackpot", "100"});
    const QJsonObject shown = resumed["runs"][0].toObject();
    compareExpected(shown["expected"].toObject(), chainOver(balls, 100, 18.5f, plan));
    const auto [played, reached] = playedEnding(2, 100, 18.5f, plan, 900);
    QCOMPARE(reached, ended);
    QCOMPARE(shown["ended"].toString(), ended);
    QCOMPARE(shown["games"].toInteger(), played);
}

void TestSessionPlanner::badPlansOfAKeptRun_data() {
    QTest::addColumn<QStringList>("saving");
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<QString>("message");
    QTest::newRow("a target below the balance")
        << QStringList{"--simulate", "500", "--seed", "1", "--jackpot", "20"}
        << QStringList{"--target", "0"} << "karamerio: --target 0 is below the run's balance of ";
    QTest::newRow("a budget already lost")
        << QStringList{"--simulate", "900", "--seed", "9"} << QStringList{"--budget", "100"}
        << "karamerio: --budget 100 is already lost: the run's balance is -";
}

// Refused with one line and status 2, the file left as it was.
void TestSessionPlanner::badPlansOfAKeptRun() {
    QFETCH(QStringList, saving);
    QFETCH(QStringList, plan);
    QFETCH(QString, message);
    const QString file = dir_.filePath(QStringLiteral("refused.run"));
    QVERIFY(!reportOf(saving + QStringList{"--save", file}).isEmpty());
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray before = kept.readAll();
    kept.close();
    const Outcome refused = run(QStringList{"--resume", file, "--simulate", "10"} + plan);
    QVERIFY(refused.finished);
    QCOMPARE(refused.status, 2);
    QCOMPARE(refused.out, QByteArray());
    QVERIFY2(refused.err.startsWith(message.toUtf8()), refused.err.constData());
    QCOMPARE(refused.err.count('\n'), 1);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);
}

void TestSessionPlanner::badValues_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QStringList sim{"--simulate", "10"};
    QTest::newRow("a budget of 0")
        << sim + QStringList{"--budget", "0"} << "--budget takes a whole number from 1 to ";
    QTest::newRow("a negative target")
        << sim + QStringList{"--target", "-5"} << "--target takes a whole number from 0 to ";
    QTest::newRow("a budget too far") << sim + QStringList{"--budget", "1000000000000001"}
                                      << "--budget takes a whole number from 1 to ";
    // The window takes them too, as far as its planner's twelve digits go.
    QTest::newRow("a target beyond the window's planner")
        << QStringList{"--target", "1000000000000"}
        << "--target takes at most 999999999999 yen for the window";
    QTest::newRow("an empty list item") << sim + QStringList{"--jackpot", "240,,320"}
                                        << "--jackpot takes a list of values without an empty one";
    QTest::newRow("a list ending in a comma")
        << sim + QStringList{"--reach", "5,"}
        << "--reach takes a list of values without an empty one";
    QTest::newRow("a list value out of range")
        << sim + QStringList{"--jackpot", "240,19"}
        << "--jackpot takes a whole number from 20 to 500, not '19'";
    QTest::newRow("an efficiency no slider gives")
        << sim + QStringList{"--efficiency", "16,18.4"}
        << "--efficiency takes a whole number from 1 to 100 or 18.5, not '18.4'";
    QTest::newRow("a list for the window")
        << QStringList{"--jackpot", "240,320"}
        << "--jackpot takes one value for the window; a list needs --simulate";
    QTest::newRow("a list with --save")
        << sim + QStringList{"--efficiency", "16,18", "--save", "x.run"}
        << "--save keeps one run, so its settings take one value each";
}

void TestSessionPlanner::badValues() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Outcome outcome = run(arguments);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.out, QByteArray());
    const QList<QByteArray> lines = outcome.err.split('\n');
    QVERIFY2(lines[0].startsWith("karamerio: " + message.toUtf8()), outcome.err.constData());
    QCOMPARE(lines.value(1), QByteArray("Try 'karamerio --help' for more information."));
}

void TestSessionPlanner::sideBySideIsEachCombinationAlone_data() {
    QTest::addColumn<QStringList>("common");
    QTest::newRow("runs with lines") << QStringList{
        "--simulate", "700", "--seed", "11", "--runs", "6", "--budget", "3000", "--target", "6000"};
    QTest::newRow("one run with its history")
        << QStringList{"--simulate", "400", "--seed", "18446744073709551615", "--history"};
}

// Each combination, in the order given, is the report of that combination
// alone with the same seeds, whatever the threads: an array item in json, a
// stretch of lines led by its settings in csv.
void TestSessionPlanner::sideBySideIsEachCombinationAlone() {
    QFETCH(QStringList, common);
    const QStringList lists{"--jackpot", "60,240", "--efficiency", "16,18.5"};
    const QStringList alone[] = {
        {"--jackpot", "60", "--efficiency", "16"},
        {"--jackpot", "60", "--efficiency", "18.5"},
        {"--jackpot", "240", "--efficiency", "16"},
        {"--jackpot", "240"},
    };
    const QString names[] = {"1/60 1/5 16", "1/60 1/5 18.5", "1/240 1/5 16", "1/240 1/5 18.5"};

    const QJsonDocument json = reportOf(common + lists + QStringList{"--jobs", "1"});
    QCOMPARE(reportOf(common + lists + QStringList{"--jobs", "7"}), json);
    QCOMPARE(json.array().size(), 4);
    const Outcome csv = run(common + lists + QStringList{"--format", "csv", "--jobs", "3"});
    QCOMPARE(csv.status, 0);
    QList<QByteArray> csvLines = csv.out.split('\n');
    QCOMPARE(csvLines.takeLast(), QByteArray());
    qsizetype line = 1;
    for (int s = 0; s < 4; ++s) {
        QCOMPARE(json.array()[s].toObject(), reportOf(common + alone[s]).object());
        const Outcome one = run(common + alone[s] + QStringList{"--format", "csv"});
        QList<QByteArray> oneLines = one.out.split('\n');
        QCOMPARE(oneLines.takeLast(), QByteArray());
        QCOMPARE(csvLines[0], "setting," + oneLines[0]);
        for (qsizetype i = 1; i < oneLines.size(); ++i, ++line) {
            QCOMPARE(csvLines.value(line), names[s].toUtf8() + ',' + oneLines[i]);
        }
    }
    QCOMPARE(line, csvLines.size());
}

// For people: one column a combination under its settings, and in each the
// figures that combination's own report gives.
void TestSessionPlanner::sideBySideTextTable() {
    const QStringList common{"--simulate", "900", "--seed", "4", "--runs", "5", "--budget", "5000"};
    const Outcome table = run(common + QStringList{"--jackpot", "320,100", "--reach", "5,2"});
    QCOMPARE(table.status, 0);
    const QStringList lines = QString::fromUtf8(table.out).split('\n');
    QCOMPARE(lines[0].split(' ', Qt::SkipEmptyParts).join(' '),
             QStringLiteral("1/320 1/5 18.5 1/320 1/2 18.5 1/100 1/5 18.5 1/100 1/2 18.5"));
    const QStringList alone[] = {{"--jackpot", "320"},
                                 {"--jackpot", "320", "--reach", "2"},
                                 {"--jackpot", "100"},
                                 {"--jackpot", "100", "--reach", "2"}};
    for (const char* caption : {"ボーダー", "時給", "予算を失う確率", "標準偏差", "予算の割合"}) {
        const QString name = QString::fromUtf8(caption);
        const auto row = std::find_if(lines.begin(), lines.end(),
                                      [&](const QString& l) { return l.startsWith(name + ' '); });
        QVERIFY2(row != lines.end(), caption);
        const QStringList cells = row->split(' ', Qt::SkipEmptyParts).mid(1);
        QCOMPARE(cells.size(), 4);
        for (int s = 0; s < 4; ++s) {
            const QStringList one = QString::fromUtf8(run(common + alone[s]).out).split('\n');
            const auto shown = std::find_if(
                one.begin(), one.end(), [&](const QString& l) { return l.startsWith(name + ' '); });
            QVERIFY2(shown != one.end(), caption);
            QCOMPARE(cells[s], shown->split(' ', Qt::SkipEmptyParts).value(1));
        }
    }
}

// A stop signal during a long computation of the chances (a favourable
// setting with a budget alone over many games: half a minute) ends it at
// once: the report goes without them, says it is partial, and the program
// ends by the signal.
void TestSessionPlanner::stopWhileTheChancesAreComputed() {
    QProcess program;
    program.start(QStringLiteral(KARAMERIO_PROGRAM),
                  {"--simulate", "20000000", "--budget", "100000", "--jackpot", "20",
                   "--efficiency", "100", "--seed", "1", "--format", "json"});
    QVERIFY(program.waitForStarted());
    // The run itself takes about a second; the chances come after it.
    QTest::qWait(4000);
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGINT);
    QVERIFY2(program.waitForFinished(5000), "the chances outlast the stop");
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    const QJsonObject report = QJsonDocument::fromJson(program.readAllStandardOutput()).object();
    QCOMPARE(report["partial"].toBool(), true);
    // (A slow build may still be playing the run: then the stop cuts it.)
    const QJsonObject shown = report["runs"][0].toObject();
    QVERIFY(shown["expected"].toObject().contains("balance_mean"));
    QVERIFY(!shown["expected"].toObject().contains("ruin_chance"));
}

// ボーダー is the spins per 1000 yen (400 balls) at which a game's cost is
// what a jackpot's 4000 balls give back on average, D / 10; 回転率 the
// spins 400 balls buy at the balls a game books (18 at the held 18.5).
void TestSessionPlanner::playerFigures() {
    const QJsonArray sections =
        reportOf({"--simulate", "1", "--jackpot", "20,240,500", "--efficiency", "1,18.5,100"})
            .array();
    QCOMPARE(sections.size(), 9);
    const int denominators[] = {20, 240, 500};
    const double booked[] = {1, 18, 100};
    for (int s = 0; s < 9; ++s) {
        const QJsonObject player = sections[s]["runs"][0]["player"].toObject();
        QCOMPARE(player["border"].toDouble(), denominators[s / 3] / 10.0);
        QCOMPARE(player["spin_rate"].toDouble(), std::round(400000 / booked[s % 3]) / 1000);
    }
}

// The frame interval changes the hour's figure alone, in proportion: at S ms
// a frame an hour holds 3.6e6 / (S x frames a game) games, each worth
// (4000 / D - 18) x 2.5 yen on average (frames a game from a long run).
void TestSessionPlanner::frameIntervalChangesOnlyTheHour() {
    const QStringList line{"--simulate", "2000000", "--seed", "8", "--jackpot", "100"};
    QJsonObject fast = reportOf(line).object();
    QJsonObject slow = reportOf(line + QStringList{"--speed", "200"}).object();
    QJsonObject fastRun = fast["runs"][0].toObject();
    QJsonObject slowRun = slow["runs"][0].toObject();
    const double fastHour = fastRun["player"].toObject()["hourly"].toDouble();
    const double slowHour = slowRun["player"].toObject()["hourly"].toDouble();
    const double framesAGame =
        fastRun["frames"].toDouble() / static_cast<double>(fastRun["games"].toInteger());
    const double perGame = (4000.0 / 100 - 18) * 2.5;
    QVERIFY2(std::abs(slowHour * 200 * framesAGame / 3.6e6 - perGame) < 0.01 * perGame,
             qPrintable(QString::number(slowHour)));
    QVERIFY(std::abs(fastHour - 200 * slowHour) < 0.2);
    for (QJsonObject* shown : {&fastRun, &slowRun}) {
        QJsonObject player = (*shown)["player"].toObject();
        player.remove("hourly");
        shown->insert("player", player);
    }
    fast["runs"] = QJsonArray{fastRun};
    slow["runs"] = QJsonArray{slowRun};
    QCOMPARE(slow, fast);
}

QTEST_APPLESS_MAIN(TestSessionPlanner)
#include "tst_session_planner.moc"
