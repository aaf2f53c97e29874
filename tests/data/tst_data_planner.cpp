// The data window's planner: what a budget, a target and the time left
// foresee from where a run stands, against a chain over the balls held
// written here; the faults and the pending state a user reads; typing a
// plan in; and the slump graph's lines.

#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <map>
#include <optional>
#include <thread>

#include "core/statistics/run_statistics.h"
#include "windows/common/fonts.h"
#include "windows/data/chart_axes.h"
#include "windows/data/data_window.h"
#include "windows/data/session_outlook.h"
#include "windows/data/slump_graph.h"

using namespace karamerio;

namespace {

using Yen = std::optional<std::int64_t>;

// The law of a session by brute force: every count of balls the session can
// hold, game by game. A game books its cost rounded to the nearest ball
// (halves to even) and a jackpot pays 4000; the balance is 2.5 yen a ball
// cut towards zero; a session ends on the first game at or beyond a line.
struct ChainLaw {
    double ruin = 0;
    double target = 0;
    double neither = 0;
    double meanGames = 0;
};

ChainLaw chainLaw(std::int64_t balls, int denominator, double cost, Yen budget, Yen target,
                  std::int64_t games) {
    std::map<std::int64_t, double> held{{balls, 1.0}};
    const double jackpot = 1.0 / denominator;
    ChainLaw law;
    for (std::int64_t g = 1; g <= games && !held.empty(); ++g) {
        std::map<std::int64_t, double> next;
        for (const auto& [b, chance] : held) {
            const auto after = static_cast<std::int64_t>(std::nearbyint(double(b) - cost));
            for (const bool hit : {false, true}) {
                const std::int64_t now = after + (hit ? 4000 : 0);
                const double w = chance * (hit ? jackpot : 1 - jackpot);
                const std::int64_t balance = now * 5 / 2;
                if (budget && balance <= -*budget) {
                    law.ruin += w;
                    law.meanGames += double(g) * w;
                } else if (target && balance >= *target) {
                    law.target += w;
                    law.meanGames += double(g) * w;
                } else if (w > 1e-40) {
                    next[now] += w;
                }
            }
        }
        held = std::move(next);
    }
    for (const auto& [b, chance] : held) {
        law.neither += chance;
    }
    law.meanGames += double(games) * law.neither;
    return law;
}

// A run standing at `balls` after one recorded game.
struct Standing {
    Standing(std::int64_t balls, int denominator, float cost) {
        setDefaultSettings(settings);
        settings.jackpotDenominator = static_cast<std::int16_t>(denominator);
        settings.spinEfficiency = cost;
        statistics.record({balls, false, false, settings});
    }
    MachineSettings settings;
    RunStatistics statistics;
};

// The number a shown value holds: "12.34 %" or "平均 1,234.5 ゲーム".
double numberIn(const QString& spoken) {
    QString value = spoken.section(QStringLiteral(": "), 1);
    value.remove(QLatin1Char(',')).remove(QStringLiteral("平均 "));
    bool ok = false;
    const double number = value.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok ? number : NAN;
}

bool pending(const QStringList& texts) {
    return texts.first().endsWith(QStringLiteral("計算中…"));
}

RunPlan planOf(Yen budget, Yen target, TimeUnit unit, std::int64_t timeLeft) {
    RunPlan plan;
    plan.budget = budget;
    plan.target = target;
    plan.unit = unit;
    plan.timeLeft = timeLeft;
    return plan;
}

} // namespace

class TestDataPlanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void chancesAgreeWithTheChain_data();
    void chancesAgreeWithTheChain();
    void faultsAndDashes_data();
    void faultsAndDashes();
    void latestPlanWins();
    void playingOnKeepsTheAnswerShown();
    void anAnswerOvertakenIsDropped();
    void typedPlanIsAnnouncedAndDrawn();
};

void TestDataPlanner::chancesAgreeWithTheChain_data() {
    QTest::addColumn<qint64>("balls");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<float>("cost");
    QTest::addColumn<Yen>("budget");
    QTest::addColumn<Yen>("target");
    QTest::addColumn<int>("unit");
    QTest::addColumn<qint64>("timeLeft");
    QTest::addColumn<int>("interval");
    QTest::addColumn<qint64>("games"); // the time left in games, for the chain
    const int games = static_cast<int>(TimeUnit::Games);
    QTest::newRow("both lines at the defaults")
        << qint64(-6000) << 240 << 18.5f << Yen(20'000) << Yen(30'000) << games << qint64(2000) << 1
        << qint64(2000);
    QTest::newRow("8,000 down, 12,000 left, back to even")
        << qint64(-3200) << 320 << 18.5f << Yen(20'000) << Yen(0) << games << qint64(3000) << 1
        << qint64(3000);
    QTest::newRow("budget only, 1/20, a ball a game")
        << qint64(0) << 20 << 1.0f << Yen(1'000) << Yen() << games << qint64(3000) << 1
        << qint64(3000);
    QTest::newRow("target only, 1/500, 100 balls a game, odd balls")
        << qint64(7) << 500 << 100.0f << Yen() << Yen(5'000) << games << qint64(1500) << 1
        << qint64(1500);
    QTest::newRow("odd balls at a half-ball cost")
        << qint64(-1001) << 240 << 18.5f << Yen(5'000) << Yen(10'000) << games << qint64(800) << 1
        << qint64(800);
    // 2 hours at 200 ms a frame: 3,600,000 / (228.889 x 200) games an hour.
    QTest::newRow("two hours at 200 ms")
        << qint64(-18) << 240 << 18.5f << Yen(1'000) << Yen(1'000)
        << static_cast<int>(TimeUnit::Hours) << qint64(2) << 200 << qint64(157);
    QTest::newRow("no time left") << qint64(0) << 240 << 18.5f << Yen(1'000) << Yen(1'000) << games
                                  << qint64(0) << 1 << qint64(0);
}

void TestDataPlanner::chancesAgreeWithTheChain() {
    QFETCH(qint64, balls);
    QFETCH(int, denominator);
    QFETCH(float, cost);
    QFETCH(Yen, budget);
    QFETCH(Yen, target);
    QFETCH(int, unit);
    QFETCH(qint64, timeLeft);
    QFETCH(int, interval);
    QFETCH(qint64, games);
    Standing standing(balls, denominator, cost);
    DataWindow window(standing.statistics, standing.settings);
    window.setFrameInterval(interval);
    window.setPlan(planOf(budget, target, static_cast<TimeUnit>(unit), timeLeft));
    // Not computed on the window's thread: nothing is known until the
    // worker's answer comes back through the event loop.
    QVERIFY2(pending(window.planTexts()), qPrintable(window.planTexts().join(" / ")));
    QTRY_VERIFY_WITH_TIMEOUT(!pending(window.planTexts()), 20000);
    const QStringList texts = window.planTexts();
    const ChainLaw law = chainLaw(balls, denominator, cost, budget, target, games);
    QVERIFY2(texts[0].startsWith(QStringLiteral("目標に届く確率: ")), qPrintable(texts[0]));
    QVERIFY2(texts[1].startsWith(QStringLiteral("予算を失う確率: ")), qPrintable(texts[1]));
    QVERIFY2(texts[2].startsWith(QStringLiteral("時間内にどちらもない確率: ")),
             qPrintable(texts[2]));
    QVERIFY2(texts[3].startsWith(QStringLiteral("終わるまでのゲーム数: 平均 ")),
             qPrintable(texts[3]));
    // To the shown decimals; beyond them the text says which side it is on.
    const auto agrees = [](const QString& text, double expected, double step) {
        if (text.endsWith(QStringLiteral("% 未満"))) {
            return expected > 0 && expected < numberIn(text);
        }
        if (text.endsWith(QStringLiteral("% 超"))) {
            return expected < 100 && expected > numberIn(text);
        }
        return std::abs(numberIn(text) - expected) <= step / 2 + 1e-9;
    };
    const QString report =
        texts.join(QStringLiteral(" / ")) + QStringLiteral(" against %1 %2 %3 %4")
                                                .arg(law.target)
                                                .arg(law.ruin)
                                                .arg(law.neither)
                                                .arg(law.meanGames);
    // A line not set reads as a dash, not as a chance of 0.
    QVERIFY2(target ? agrees(texts[0], 100 * law.target, 0.01)
                    : texts[0].endsWith(QStringLiteral("—")),
             qPrintable(report));
    QVERIFY2(budget ? agrees(texts[1], 100 * law.ruin, 0.01)
                    : texts[1].endsWith(QStringLiteral("—")),
             qPrintable(report));
    QVERIFY2(agrees(texts[2], 100 * law.neither, 0.01), qPrintable(report));
    QVERIFY2(agrees(texts[3], law.meanGames, 0.1), qPrintable(report));
}

void TestDataPlanner::faultsAndDashes_data() {
    QTest::addColumn<qint64>("balls");
    QTest::addColumn<Yen>("budget");
    QTest::addColumn<Yen>("target");
    QTest::addColumn<QString>("first");
    const QString dash = QStringLiteral("—");
    QTest::newRow("no line") << qint64(0) << Yen() << Yen() << dash;
    QTest::newRow("a budget of 0")
        << qint64(0) << Yen(0) << Yen() << QStringLiteral("予算は 1 円以上にしてください");
    // 3,200 balls down is 8,000 yen down.
    QTest::newRow("the budget already spent")
        << qint64(-3200) << Yen(5'000) << Yen() << QStringLiteral("予算はもう尽きています");
    QTest::newRow("a target below the balance")
        << qint64(4000) << Yen() << Yen(9'999) << QStringLiteral("目標が今の収支より下です");
}

void TestDataPlanner::faultsAndDashes() {
    QFETCH(qint64, balls);
    QFETCH(Yen, budget);
    QFETCH(Yen, target);
    QFETCH(QString, first);
    Standing standing(balls, 240, 18.5f);
    DataWindow window(standing.statistics, standing.settings);
    window.setPlan(planOf(budget, target, TimeUnit::Games, 100));
    const QStringList expected{
        QStringLiteral("目標に届く確率: ") + first, QStringLiteral("予算を失う確率: —"),
        QStringLiteral("時間内にどちらもない確率: —"), QStringLiteral("終わるまでのゲーム数: —")};
    QCOMPARE(window.planTexts(), expected);
    // Nothing is on its way to replace them.
    QTest::qWait(100);
    QCOMPARE(window.planTexts(), expected);
}

// While the machine plays on under the same plan, a refresh keeps the last
// answer in view until the new standing's comes: the rows never flash
// 計算中… at every refresh. A changed plan is pending at once.
void TestDataPlanner::playingOnKeepsTheAnswerShown() {
    Standing standing(0, 240, 18.5f);
    DataWindow window(standing.statistics, standing.settings);
    window.setPlan(planOf(Yen(900), Yen(), TimeUnit::Games, 30));
    QTRY_VERIFY_WITH_TIMEOUT(!pending(window.planTexts()), 20000);
    const QString before = window.planTexts()[1];
    // One more miss: 18 balls, 45 yen, booked; the budget is then a game nearer.
    standing.statistics.record({-18, false, false, standing.settings});
    window.refresh();
    QCOMPARE(window.planTexts()[1], before);
    const double ruin = std::pow(1 - 1.0 / 240, 19);
    QTRY_COMPARE_WITH_TIMEOUT(window.planTexts()[1],
                              QStringLiteral("予算を失う確率: %1 %").arg(100 * ruin, 0, 'f', 2),
                              20000);
    window.setPlan(planOf(Yen(2'000), Yen(), TimeUnit::Games, 30));
    QVERIFY2(pending(window.planTexts()), qPrintable(window.planTexts().join(" / ")));
}

// A long session asked for and at once replaced by a short one: what is
// shown is the short one's law, never the long one's.
void TestDataPlanner::latestPlanWins() {
    Standing standing(0, 240, 18.5f);
    DataWindow window(standing.statistics, standing.settings);
    window.setPlan(planOf(Yen(1'000'000), Yen(1'000'000), TimeUnit::Games, 10'000'000));
    window.setPlan(planOf(Yen(900), Yen(), TimeUnit::Games, 30));
    QTRY_VERIFY_WITH_TIMEOUT(!pending(window.planTexts()), 20000);
    // 45 yen a game without a jackpot: the budget is gone at game 20 unless
    // one of the 20 games hits.
    const double ruin = std::pow(1 - 1.0 / 240, 20);
    QCOMPARE(window.planTexts()[1],
             QStringLiteral("予算を失う確率: %1 %").arg(100 * ruin, 0, 'f', 2));
    QTest::qWait(300);
    QCOMPARE(window.planTexts()[1],
             QStringLiteral("予算を失う確率: %1 %").arg(100 * ruin, 0, 'f', 2));
}

// The first session's answer is ready before the second is asked for but
// arrives after it: only the second's is ever given out.
void TestDataPlanner::anAnswerOvertakenIsDropped() {
    MachineSettings settings;
    setDefaultSettings(settings);
    SessionOutlook outlook;
    QSignalSpy ready(&outlook, &SessionOutlook::ready);
    QList<double> ruins;
    connect(&outlook, &SessionOutlook::ready, this, [&] { ruins << outlook.law()->ruinChance; });
    outlook.request({0, settings}, {900, std::nullopt, 30});
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // done, not yet delivered
    outlook.request({0, settings}, {900, std::nullopt, 10});
    QVERIFY(!outlook.law());
    QTRY_COMPARE(ready.count(), 1);
    QTest::qWait(100);
    // Ten games cannot lose 900 yen at 45 a game.
    QCOMPARE(ruins, QList<double>{0.0});
}

void TestDataPlanner::typedPlanIsAnnouncedAndDrawn() {
    Standing standing(-1000, 240, 18.5f);
    DataWindow window(standing.statistics, standing.settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy edited(&window, &DataWindow::planEdited);
    auto* budget = window.findChild<QLineEdit*>(QStringLiteral("BudgetEdit"));
    auto* target = window.findChild<QLineEdit*>(QStringLiteral("TargetEdit"));
    auto* unit = window.findChild<QComboBox*>(QStringLiteral("TimeUnitBox"));
    QVERIFY(budget != nullptr && target != nullptr && unit != nullptr);
    QCOMPARE(budget->accessibleName(), QStringLiteral("予算"));
    QCOMPARE(target->accessibleName(), QStringLiteral("目標"));
    // Whole yen only: letters, signs and points are refused as they are typed.
    QTest::keyClicks(budget, QStringLiteral("5-0a0.0"));
    QCOMPARE(budget->text(), QStringLiteral("5000"));
    QTest::keyClicks(target, QStringLiteral("12000"));
    unit->setCurrentIndex(1);
    QVERIFY(edited.count() > 0);
    const RunPlan plan = edited.last().first().value<RunPlan>();
    QCOMPARE(plan.budget, Yen(5000));
    QCOMPARE(plan.target, Yen(12000));
    QCOMPARE(plan.unit, TimeUnit::Games);
    QCOMPARE(window.plan(), plan);

    // The slump graph draws both lines across the run, and says where.
    SlumpGraph* graph = window.slumpGraph();
    window.refresh();
    const QImage image = graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const SlumpGraph::Scale s = graph->scale();
    QVERIFY(s.balance.low <= -5000 && s.balance.high >= 12000);
    const auto drawnAt = [&](double balance, const QColor& colour) {
        const QPointF p = s.at(s.games / 2, balance) * image.devicePixelRatio();
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint at(int(p.x()), int(p.y()) + dy);
            if (image.rect().contains(at) && image.pixelColor(at) == colour) {
                return true;
            }
        }
        return false;
    };
    QVERIFY(drawnAt(-5000, chart::kBudgetLine));
    QVERIFY(drawnAt(12000, chart::kTargetLine));
    QVERIFY(!drawnAt(-5000, chart::kTargetLine));
    QVERIFY(graph->accessibleDescription().endsWith(
        QStringLiteral("、予算 −5,000 円、目標 12,000 円")));
    // Emptied, the line goes and the figures read dashes again.
    budget->clear();
    target->clear();
    window.refresh();
    QVERIFY(!graph->accessibleDescription().contains(QStringLiteral("予算")));
    QCOMPARE(window.planTexts().first(), QStringLiteral("目標に届く確率: —"));
}

QTEST_MAIN(TestDataPlanner)
#include "tst_data_planner.moc"
