// The start lottery, driven by scripted uniform values.

#include <QtTest>

#include "core/drums/start_lottery.h"
#include "core/random/uniform_source.h"
#include "tests/support/draws.h"
#include "tests/support/scripted_uniform.h"

using namespace karamerio;
using namespace karamerio::testing;

// Lets a QVariant hold the outcome, which the test table's columns need. The macro must stand
// outside any namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(LotteryOutcome)

namespace {

// A reach of 5 keeps the probability that the defaults set, so the rows named after them run on
// that very value. Other denominators are converted the way the slider does it.
MachineSettings settingsFor(int denominator, int reachDenominator) {
    MachineSettings settings;
    setDefaultSettings(settings);
    settings.jackpotDenominator = static_cast<std::int16_t>(denominator);
    if (reachDenominator != 5) {
        settings.reachProbability = reachProbabilityFromSlider(reachDenominator);
    }
    return settings;
}

} // namespace

// Every lottery test feeds the draws through a uniform source passed in by reference: a scripted
// one where an exact outcome is expected, a seeded Mersenne one where only the distribution
// counts.
class TestLottery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void drawsRoundHalvesToEven_data();
    void drawsRoundHalvesToEven();
    void digitsAreUnequallyLikely();
    void mersenneValuesStayBelowOne();
};

// An r of 3 is a jackpot whatever the threshold T. Otherwise r below T is a reach and the rest are
// misses. T is the jackpot denominator times the reach probability: 48 for the defaults, about
// 34.3 for 240 and 1/7, and 0.4 for 20 and 1/50.
void TestLottery::outcomes_data() {
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("reachDenominator");
    QTest::addColumn<QList<double>>("draws");
    QTest::addColumn<LotteryOutcome>("outcome");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("middle");
    QTest::addColumn<int>("right");

    const auto J = LotteryOutcome::Jackpot;
    const auto R = LotteryOutcome::Reach;
    const auto M = LotteryOutcome::Miss;

    // Draws are given as what each value is scaled to: r, then digits and
    // positions as the outcome takes them.
    QTest::newRow("defaults: r=3 is a jackpot on 2")
        << 240 << 5 << QList{rDraw(240, 3), digitDraw(2)} << J << 2 << 5 << 2;
    // A jackpot draws no middle position; it takes the red glyph of the digit, which for 9 is at
    // 20.
    QTest::newRow("jackpot on 9 stops on position 20")
        << 240 << 5 << QList{rDraw(240, 3), digitDraw(9)} << J << 9 << 20 << 9;
    // 9.5 lies halfway between 9 and 10 and rounds to the even 10, which wraps to 0.
    QTest::newRow("jackpot digit draw of 9.5 is 0")
        << 240 << 5 << QList{rDraw(240, 3), digitDraw(9.5)} << J << 0 << 0 << 0;
    QTest::newRow("r=3 is a jackpot when T is below 3 (D=20, 1/50)")
        << 20 << 50 << QList{rDraw(20, 3), digitDraw(4)} << J << 4 << 10 << 4;

    QTest::newRow("defaults: r=0 is a reach")
        << 240 << 5 << QList{rDraw(240, 0), digitDraw(6), positionDraw(3)} << R << 6 << 3 << 6;
    QTest::newRow("defaults: r=47 is a reach")
        << 240 << 5 << QList{rDraw(240, 47), digitDraw(1), positionDraw(17)} << R << 1 << 17 << 1;
    // Position 10 is the red 4 and would complete three of a kind, which only a jackpot may show.
    // The drum goes one further, to the yellow 4.
    QTest::newRow("reach landing on the red 4 moves to the yellow 4")
        << 240 << 5 << QList{rDraw(240, 4), digitDraw(4), positionDraw(10)} << R << 4 << 11 << 4;
    QTest::newRow("reach on 4 keeps the yellow 4")
        << 240 << 5 << QList{rDraw(240, 4), digitDraw(4), positionDraw(11)} << R << 4 << 11 << 4;
    // Position 4 is the H and not the digit 4, so the check has to compare positions and must not
    // move this one.
    QTest::newRow("reach on 4 keeps the H")
        << 240 << 5 << QList{rDraw(240, 4), digitDraw(4), positionDraw(4)} << R << 4 << 4 << 4;
    QTest::newRow("reach on 0 with position 0 moves to 1")
        << 240 << 5 << QList{rDraw(240, 1), digitDraw(0), positionDraw(0)} << R << 0 << 1 << 0;
    QTest::newRow("reach on 0 keeps position 21")
        << 240 << 5 << QList{rDraw(240, 1), digitDraw(0), positionDraw(21)} << R << 0 << 21 << 0;
    // The digit 9.7 rounds to 10 and becomes 0, and the position 21.5 rounds to 22 and becomes 0
    // as well. The check for the red glyph has to come after both wraps to notice this.
    QTest::newRow("position draw of 21.5 is 0, then moved off the red 0")
        << 240 << 5 << QList{rDraw(240, 2), digitDraw(9.7), positionDraw(21.5)} << R << 0 << 1 << 0;
    QTest::newRow("D=240, 1/7: r=34 lies below T")
        << 240 << 7 << QList{rDraw(240, 34), digitDraw(5), positionDraw(9)} << R << 5 << 9 << 5;
    QTest::newRow("D=20, 1/50: r=0 is the only reach draw")
        << 20 << 50 << QList{rDraw(20, 0), digitDraw(8), positionDraw(18)} << R << 8 << 19 << 8;

    // The comparison with T is strict, so 47 is the last reach and 48 the first miss. A miss takes
    // its draws in the order left digit, middle position, right digit.
    QTest::newRow("defaults: r=48 equal to T is a miss")
        << 240 << 5 << QList{rDraw(240, 48), digitDraw(3), positionDraw(6), digitDraw(5)} << M << 3
        << 6 << 5;
    QTest::newRow("defaults: r=49 is a miss")
        << 240 << 5 << QList{rDraw(240, 49), digitDraw(1), positionDraw(2), digitDraw(2)} << M << 1
        << 2 << 2;
    QTest::newRow("defaults: r=240 is a miss")
        << 240 << 5 << QList{rDraw(240, 240), digitDraw(7), positionDraw(0), digitDraw(0)} << M << 7
        << 0 << 0;
    QTest::newRow("D=240, 1/7: r=35 lies above T")
        << 240 << 7 << QList{rDraw(240, 35), digitDraw(5), positionDraw(9), digitDraw(6)} << M << 5
        << 9 << 6;
    QTest::newRow("D=20, 1/50: r=1 is a miss")
        << 20 << 50 << QList{rDraw(20, 1), digitDraw(2), positionDraw(5), digitDraw(8)} << M << 2
        << 5 << 8;
    // Equal outer digits would look like a reach, so the right one moves up by one, and 9 wraps to
    // 0.
    QTest::newRow("miss 9 and 9 turns the right into 0")
        << 240 << 5 << QList{rDraw(240, 100), digitDraw(9), positionDraw(20), digitDraw(9)} << M
        << 9 << 20 << 0;
    // The middle stays on the red 3 at position 8, since only the right digit is changed.
    QTest::newRow("miss 3 and 3 turns the right into 4")
        << 240 << 5 << QList{rDraw(240, 100), digitDraw(3), positionDraw(8), digitDraw(3)} << M << 3
        << 8 << 4;
    // The draws 9.5 and 0.4 differ but both end as digit 0, so the comparison must be made on the
    // rounded digits.
    QTest::newRow("miss 0 and 0 (9.5) turns the right into 1")
        << 240 << 5 << QList{rDraw(240, 100), digitDraw(9.5), positionDraw(1), digitDraw(0.4)} << M
        << 0 << 1 << 1;
}

void TestLottery::outcomes() {
    QFETCH(int, denominator);
    QFETCH(int, reachDenominator);
    QFETCH(QList<double>, draws);
    ScriptedUniform random(draws);
    const LotteryResult result =
        drawStartLottery(settingsFor(denominator, reachDenominator), random);
    // The results are cast to int because QTEST reads the column as the type of the value it is
    // given, and the columns hold int.
    QTEST(result.outcome, "outcome");
    QTEST(static_cast<int>(result.leftDigit), "left");
    QTEST(static_cast<int>(result.middlePosition), "middle");
    QTEST(static_cast<int>(result.rightDigit), "right");
    // Exactly the scripted values were taken: 2 for a jackpot, 3 for a
    // reach, 4 for a miss.
    QCOMPARE(random.left(), std::size_t{0});
}

void TestLottery::drawsRoundHalvesToEven_data() {
    QTest::addColumn<bool>("digit");
    QTest::addColumn<double>("scaled");
    QTest::addColumn<int>("result");
    QTest::newRow("digit 0.5 rounds to 0") << true << 0.5 << 0;
    QTest::newRow("digit 3.5 rounds to 4") << true << 3.5 << 4;
    QTest::newRow("digit 4.5 rounds to 4") << true << 4.5 << 4;
    QTest::newRow("digit 8.5 rounds to 8") << true << 8.5 << 8;
    QTest::newRow("digit 9.49 stays 9") << true << 9.49 << 9;
    QTest::newRow("digit 9.5 rounds to 10: digit 0") << true << 9.5 << 0;
    QTest::newRow("position 2.5 rounds to 2") << false << 2.5 << 2;
    QTest::newRow("position 20.5 rounds to 20") << false << 20.5 << 20;
    QTest::newRow("position 21.49 stays 21") << false << 21.49 << 21;
    QTest::newRow("position 21.5 rounds to 22: position 0") << false << 21.5 << 0;
}

void TestLottery::drawsRoundHalvesToEven() {
    QFETCH(bool, digit);
    QFETCH(double, scaled);
    // These must be the scales that the two draws use themselves, or the chosen u would not land
    // on the half.
    const double scale = digit ? 9.9 : 21.9;
    const double u = uFor(scale, scaled);
    QCOMPARE(scale * u, scaled); // the draw sees exactly the half
    ScriptedUniform random{u};
    QTEST(static_cast<int>(digit ? drawDigit(random) : drawPosition(random)), "result");
}

void TestLottery::digitsAreUnequallyLikely() {
    // Digit 0 comes one time in eleven, each other digit ten in 99.
    MersenneUniform random;
    // A fixed seed makes the counts the same on every run, so the limits below cannot fail by
    // chance from one run to the next.
    random.seed(20261220);
    std::array<int, 10> seen{};
    constexpr int draws = 990000;
    for (int i = 0; i < draws; ++i) {
        ++seen[drawDigit(random)];
    }
    // Digit 0 gets the values up to 0.5 and those from 9.5 to 9.9, together 0.9 of 9.9, while the
    // others get a full 1 of 9.9. That makes 90,000 against 100,000 expected draws. The standard
    // deviation is about 300, so the limit of 1,500 is five of them.
    QVERIFY(std::abs(seen[0] - draws / 11) < 1500);
    for (int digit = 1; digit < 10; ++digit) {
        QVERIFY(std::abs(seen[digit] - draws * 10 / 99) < 1500);
    }
}

void TestLottery::mersenneValuesStayBelowOne() {
    MersenneUniform random;
    random.seed(1);
    double largest = 0.0;
    for (int i = 0; i < 1000000; ++i) {
        const double u = random.next();
        QVERIFY(u >= 0.0 && u < 1.0);
        largest = std::max(largest, u);
    }
    // Guards against a generator that stays below one merely by not covering the range: among a
    // million even draws about a thousand lie above 0.999.
    QVERIFY(largest > 0.999);
    // The largest value the mapping can produce is 1 - 2^-53.
    QCOMPARE(static_cast<double>(~std::uint64_t{0} >> 11) * 0x1.0p-53, 1.0 - 0x1.0p-53);
}

QTEST_APPLESS_MAIN(TestLottery)
#include "tst_lottery.moc"
