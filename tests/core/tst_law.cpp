// The law of the jackpot count and what it says about the balance and the
// droughts, against values computed independently (exact rational sums of
// binomial terms, a Markov chain over the open drought), brute-force
// convolutions of binomials over up to 481 odds, and the normal law where
// only the approximation serves.

#include <QtTest>

#include <cmath>
#include <vector>

#include "core/simulation/simulation.h"
#include "core/statistics/balance_outlook.h"
#include "core/statistics/drought_histogram.h"
#include "core/statistics/drought_law.h"
#include "core/statistics/expectations.h"
#include "core/statistics/run_outlook.h"
#include "tests/support/exact_laws.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

// The defaults go in first, because they would overwrite the two fields set here. The reach
// probability stays at its default, and d has to fit in 16 bits.
MachineSettings settingsOf(int d, float cost) {
    MachineSettings s;
    setDefaultSettings(s);
    s.jackpotDenominator = static_cast<std::int16_t>(d);
    s.spinEfficiency = cost;
    return s;
}

// A run's odds as stretches of (games, denominator).
using Stretches = std::vector<std::pair<qint64, int>>;

OddsHistory historyOf(const Stretches& stretches) {
    OddsHistory odds;
    for (const auto& [games, d] : stretches) {
        odds.played.push_back({games, 1.0 / d});
    }
    return odds;
}

// The smallest K whose P(longest <= K) reaches the level, K from 1 up.
qint64 naiveDroughtPoint(const Stretches& stretches, double level) {
    for (qint64 k = 1;; ++k) {
        if (1 - droughtChanceOf(stretches, k + 1) >= level) {
            return k;
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(Stretches)

class TestLaw : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void balanceOutlookOfOneSetting_data();
    void balanceOutlookOfOneSetting();
    void quantileIsTheSmallestCountReachingTheLevel_data();
    void quantileIsTheSmallestCountReachingTheLevel();
    void twoStretchesAreTheirConvolution();
    void wideMixIsExact_data();
    void wideMixIsExact();
    void mixOfManyOddsIsExact_data();
    void mixOfManyOddsIsExact();
    void beyondTheWidestWindowIsApproximate();
    void ledgerGivesTheLawOfItsStretches();
    void droughtChance_data();
    void droughtChance();
    void droughtAcrossSettings_data();
    void droughtAcrossSettings();
    void longestDroughtPoints_data();
    void longestDroughtPoints();
    void jackpotCountAfterMergedStretches();
    void keptChainChangesNoChance();
    void mixedShareWeighsTheStretches();
    void bandFollowsTheRun();
    void meanFramesOfAGame_data();
    void meanFramesOfAGame();
};

void TestLaw::balanceOutlookOfOneSetting_data() {
    QTest::addColumn<qint64>("games");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<float>("cost");
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("ahead");
    // Exact sums of the binomial terms in 40-digit arithmetic.
    QTest::newRow("71 at the defaults") << qint64{71} << 240 << 18.5f << qint64{-3195}
                                        << qint64{16805} << -236.666666667 << 0.256548219662;
    // Only two balances are possible: -25 with no jackpot and 9975 with one. No jackpot has a
    // chance of 0.95, short of the 0.975 that the upper end asks for, so the upper end is the
    // jackpot.
    QTest::newRow("one game at 1/20")
        << qint64{1} << 20 << 10.0f << qint64{-25} << qint64{9975} << 475.0 << 0.05;
    // The ends stand for 37 and 64 jackpots around a mean of 50. Three jackpots already cover the
    // 25,000 spent, so the chance of being ahead rounds to 1.
    QTest::newRow("1,000 at 1/20, cost 10")
        << qint64{1000} << 20 << 10.0f << qint64{345000} << qint64{615000} << 475000.0 << 1.0;
    QTest::newRow("5,000 at the defaults") << qint64{5000} << 240 << 18.5f << qint64{-105000}
                                           << qint64{75000} << -16666.6666667 << 0.345606449972;
    // The balls come to 4,500,000, which 450 jackpots match exactly. A balance of zero is not
    // ahead, so the expected chance counts from 451 jackpots.
    QTest::newRow("100,000 at the defaults") << qint64{100000} << 240 << 18.5f << qint64{-730000}
                                             << qint64{70000} << -333333.333333 << 0.0497479537566;
    // An odd count of balls booked: the counter's truncation moves the mean.
    QTest::newRow("3,333 at 1/100, cost 19") << qint64{3333} << 100 << 19.0f << qint64{71682}
                                             << qint64{291682} << 174982.000296 << 0.999703828602;
    // The balls come to 625,000,000. Being ahead would take more than 62,500 jackpots where 20,000
    // are expected, so the chance is zero within the tolerance.
    QTest::newRow("10^7 at 1/500, cost 25")
        << qint64{10'000'000} << 500 << 25.0f << qint64{-427760000} << qint64{-422230000}
        << -425000000.0 << 0.0;
}

void TestLaw::balanceOutlookOfOneSetting() {
    QFETCH(qint64, games);
    QFETCH(int, denominator);
    QFETCH(float, cost);
    QFETCH(double, mean);
    QFETCH(double, ahead);
    const BalanceOutlook o = outlookOf(settingsOf(denominator, cost), games);
    // One setting needs no convolution, so even the row of ten million games must come out exact.
    QVERIFY(o.exact);
    // QTEST reads the column as the type of the value it is given, so the value is made a qint64
    // to match the column.
    QTEST(qint64{o.low}, "low");
    QTEST(qint64{o.high}, "high");
    // The tolerance is relative for large means and absolute below 1, as the table gives the means
    // rounded to about twelve digits.
    QVERIFY2(std::abs(o.mean - mean) <= 1e-6 * std::max(1.0, std::abs(mean)),
             qPrintable(QString::number(o.mean, 'f', 9)));
    QVERIFY2(std::abs(o.chanceAhead - ahead) <= 1e-10, qPrintable(QString::number(o.chanceAhead)));
}

void TestLaw::quantileIsTheSmallestCountReachingTheLevel_data() {
    QTest::addColumn<qint64>("games");
    QTest::addColumn<double>("probability");
    // No jackpot at all has a chance of about 0.81 here, so the levels up to 0.7 must all return
    // 0, while 0.975 returns 1.
    QTest::newRow("short, rare") << qint64{50} << 1.0 / 240;
    QTest::newRow("short, often") << qint64{40} << 1.0 / 20;
    QTest::newRow("long") << qint64{4000} << 1.0 / 240;
    QTest::newRow("long, often") << qint64{3000} << 1.0 / 20;
}

void TestLaw::quantileIsTheSmallestCountReachingTheLevel() {
    QFETCH(qint64, games);
    QFETCH(double, probability);
    const std::vector<double> terms = binomialTerms(games, probability);
    const JackpotStretch stretch{games, probability};
    const JackpotLaw law(std::span(&stretch, 1));
    for (const double level : {1e-6, 0.01, 0.025, 0.3, 0.5, 0.7, 0.975, 0.99, 0.999999}) {
        const std::int64_t k = law.quantile(level);
        QCOMPARE(k, countAt(terms, level));
        QVERIFY(law.cdf(k) >= level && (k == 0 || law.cdf(k - 1) < level));
    }
}

void TestLaw::twoStretchesAreTheirConvolution() {
    const std::vector<JackpotStretch> stretches{{300, 1.0 / 20}, {700, 1.0 / 240}, {200, 1.0 / 20}};
    const JackpotLaw law(stretches);
    QVERIFY(law.isExact());
    const std::vector<double> terms =
        convolved(binomialTerms(500, 1.0 / 20), binomialTerms(700, 1.0 / 240));
    double below = 0;
    for (std::size_t k = 0; k < 80; ++k) {
        below += terms[k];
        QVERIFY2(std::abs(law.cdf(static_cast<std::int64_t>(k)) - below) <= 1e-12,
                 qPrintable(QString::number(k)));
        QVERIFY(std::abs(law.atLeast(static_cast<std::int64_t>(k + 1)) - (1 - below)) <= 1e-12);
    }
    for (const double level : {0.001, 0.025, 0.5, 0.975, 0.999}) {
        QCOMPARE(law.quantile(level), countAt(terms, level));
    }
    QCOMPARE(law.mean(), 500 / 20.0 + 700 / 240.0);
}

void TestLaw::wideMixIsExact_data() {
    QTest::addColumn<qint64>("often");
    QTest::addColumn<qint64>("rare");
    QTest::newRow("balanced") << qint64{20000} << qint64{400000};
    QTest::newRow("mostly often") << qint64{200000} << qint64{10000};
    QTest::newRow("mostly rare") << qint64{2000} << qint64{2000000};
}

// Wide laws, against their convolution done here in full.
void TestLaw::wideMixIsExact() {
    QFETCH(qint64, often);
    QFETCH(qint64, rare);
    const std::vector<JackpotStretch> stretches{{often, 1.0 / 20}, {rare, 1.0 / 500}};
    const JackpotLaw law(stretches);
    QVERIFY(law.isExact());
    // Each binomial's terms where they matter, convolved.
    const auto window = [](std::int64_t n, double p) {
        const std::vector<double> all = binomialTerms(n, p);
        const double mean = static_cast<double>(n) * p;
        const double sd = std::sqrt(mean * (1 - p));
        const auto lo = static_cast<std::size_t>(std::max(0.0, mean - 14 * sd));
        const auto hi = static_cast<std::size_t>(mean + 14 * sd);
        return std::pair(lo, std::vector<double>(all.begin() + static_cast<std::ptrdiff_t>(lo),
                                                 all.begin() + static_cast<std::ptrdiff_t>(hi)));
    };
    const auto [loA, a] = window(often, 1.0 / 20);
    const auto [loB, b] = window(rare, 1.0 / 500);
    const std::vector<double> terms = convolved(a, b);
    const auto first = static_cast<std::int64_t>(loA + loB);
    for (const double level : {0.001, 0.025, 0.16, 0.5, 0.84, 0.975, 0.999}) {
        const std::int64_t exact = first + countAt(terms, level);
        QVERIFY2(law.quantile(level) == exact, qPrintable(QStringLiteral("level %1: %2 against %3")
                                                              .arg(level)
                                                              .arg(law.quantile(level))
                                                              .arg(exact)));
    }
}

// `count` odds spread evenly over 1/20 ... 1/500, `games` split evenly
// between them (the first ones take what is left over).
static std::vector<std::pair<std::int64_t, int>> evenMix(int count, std::int64_t games) {
    std::vector<std::pair<std::int64_t, int>> mix;
    for (int i = 0; i < count; ++i) {
        const int d = count == 1 ? 20 : 20 + static_cast<int>(std::lround(480.0 * i / (count - 1)));
        mix.emplace_back(games / count + (i < games % count ? 1 : 0), d);
    }
    return mix;
}

// Binomial(n, p)'s terms over k in [lo, hi], each from the log-gamma
// function in long double.
static std::vector<long double> binomialWindow(std::int64_t n, long double p, std::int64_t lo,
                                               std::int64_t hi) {
    std::vector<long double> terms;
    const long double nd = static_cast<long double>(n);
    for (std::int64_t k = lo; k <= hi; ++k) {
        const long double kd = static_cast<long double>(k);
        terms.push_back(std::exp(std::lgamma(nd + 1) - std::lgamma(kd + 1) -
                                 std::lgamma(nd - kd + 1) + kd * std::log(p) +
                                 (nd - kd) * std::log1p(-p)));
    }
    return terms;
}

void TestLaw::mixOfManyOddsIsExact_data() {
    QTest::addColumn<int>("odds");
    QTest::addColumn<qint64>("games");
    QTest::newRow("2 odds, 1,000 games") << 2 << qint64{1000};
    QTest::newRow("2 odds, 10^6 games") << 2 << qint64{1'000'000};
    QTest::newRow("10 odds, 1,000 games") << 10 << qint64{1000};
    QTest::newRow("10 odds, 10^6 games") << 10 << qint64{1'000'000};
    QTest::newRow("50 odds, 500 games") << 50 << qint64{500};
    QTest::newRow("50 odds, 10^6 games") << 50 << qint64{1'000'000};
    QTest::newRow("481 odds, 1,443 games") << 481 << qint64{1443};
    QTest::newRow("481 odds, 10^6 games") << 481 << qint64{1'000'000};
}

// Against the binomials convolved here one after the other in long double,
// each kept over its mean +- 14 sd and the running sum over its own.
void TestLaw::mixOfManyOddsIsExact() {
    QFETCH(int, odds);
    QFETCH(qint64, games);
    std::vector<JackpotStretch> stretches;
    std::int64_t first = 0;
    std::vector<long double> terms{1.0L};
    long double mean = 0;
    long double variance = 0;
    for (const auto& [n, d] : evenMix(odds, games)) {
        const long double p = 1.0L / d;
        stretches.push_back({n, 1.0 / d});
        const long double m = n * p;
        const long double sd = std::sqrt(m * (1 - p));
        const auto lo = std::max<std::int64_t>(0, std::llround(std::floor(m - 14 * sd - 10)));
        const auto hi = std::min<std::int64_t>(n, std::llround(std::ceil(m + 14 * sd + 10)));
        const std::vector<long double> part = binomialWindow(n, p, lo, hi);
        mean += m;
        variance += m * (1 - p);
        // Keep the running sum over its mean +- 14 sd only.
        const auto keepLo = std::max<std::int64_t>(
            first + lo, std::llround(std::floor(mean - 14 * std::sqrt(variance) - 10)));
        const auto keepHi = std::min<std::int64_t>(
            first + lo + static_cast<std::int64_t>(terms.size() + part.size()) - 2,
            std::llround(std::ceil(mean + 14 * std::sqrt(variance) + 10)));
        std::vector<long double> next(static_cast<std::size_t>(keepHi - keepLo + 1), 0.0L);
        for (std::size_t i = 0; i < terms.size(); ++i) {
            for (std::size_t j = 0; j < part.size(); ++j) {
                const std::int64_t k = first + lo + static_cast<std::int64_t>(i + j);
                if (k >= keepLo && k <= keepHi) {
                    next[static_cast<std::size_t>(k - keepLo)] += terms[i] * part[j];
                }
            }
        }
        terms = std::move(next);
        first = keepLo;
    }
    const JackpotLaw law(stretches);
    QVERIFY(law.isExact());
    long double below = 0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const std::int64_t k = first + static_cast<std::int64_t>(i);
        QVERIFY2(std::abs(law.atLeast(k) - static_cast<double>(1 - below)) <= 1e-9,
                 qPrintable(QStringLiteral("P(K >= %1)").arg(k)));
        below += terms[i];
        QVERIFY2(std::abs(law.cdf(k) - static_cast<double>(below)) <= 1e-9,
                 qPrintable(QStringLiteral("P(K <= %1): %2 against %3")
                                .arg(k)
                                .arg(law.cdf(k), 0, 'g', 15)
                                .arg(static_cast<double>(below), 0, 'g', 15)));
    }
    for (const double level : {1e-6, 0.025, 0.05, 0.3, 0.5, 0.7, 0.95, 0.975, 0.999999}) {
        long double sum = 0;
        std::int64_t k = first;
        for (std::size_t i = 0; i < terms.size(); ++i, ++k) {
            sum += terms[i];
            if (sum >= level) {
                break;
            }
        }
        QCOMPARE(law.quantile(level), k);
    }
}

// 2 * 10^11 games at 1/20 and 1/500: a window wider than the exact law
// computes, so an approximation, marked; its quartiles still where the
// normal law puts them (the skewness is negligible there).
void TestLaw::beyondTheWidestWindowIsApproximate() {
    const std::vector<JackpotStretch> stretches{{100'000'000'000, 1.0 / 20},
                                                {100'000'000'000, 1.0 / 500}};
    const JackpotLaw law(stretches);
    QVERIFY(!law.isExact());
    const double mean = 1e11 / 20 + 1e11 / 500;
    const double sd = std::sqrt(1e11 / 20 * 19 / 20 + 1e11 / 500 * 499 / 500);
    // The normal law's quartiles are mean -+ 0.6744897501960817 sd.
    QVERIFY(std::abs(law.quantile(0.25) - (mean - 0.6744897501960817 * sd)) <= 2);
    QVERIFY(std::abs(law.quantile(0.75) - (mean + 0.6744897501960817 * sd)) <= 2);
    // Just inside the widest window a user's mix is still exact: 10^9 games
    // over all 481 odds.
    std::vector<JackpotStretch> wide;
    for (const auto& [n, d] : evenMix(481, 1'000'000'000)) {
        wide.push_back({n, 1.0 / d});
    }
    QVERIFY(JackpotLaw(wide).isExact());
}

void TestLaw::ledgerGivesTheLawOfItsStretches() {
    ExpectationLedger ledger;
    for (int g = 0; g < 30; ++g) {
        ledger.add(settingsOf(20, 10), false);
    }
    for (int g = 0; g < 41; ++g) {
        ledger.add(settingsOf(240, 18.5f), false);
    }
    const std::vector<JackpotStretch> at50 = ledger.oddsUpTo(50).played;
    QCOMPARE(at50.size(), std::size_t{2});
    QCOMPARE(at50[0].games, std::int64_t{30});
    QCOMPARE(at50[1].games, std::int64_t{20});
    QCOMPARE(at50[1].probability, 1.0 / 240);
    // 30 games at cost 10 and 41 at 18: the balance of 0, 1, ... jackpots.
    const BalanceOutlook o = outlookAt(ledger, 71);
    const std::vector<double> terms =
        convolved(binomialTerms(30, 1.0 / 20), binomialTerms(41, 1.0 / 240));
    const std::int64_t booked = 30 * 10 + 41 * 18;
    QCOMPARE(o.low, balanceWith(countAt(terms, 0.025), booked));
    QCOMPARE(o.high, balanceWith(countAt(terms, 0.975), booked));
    QCOMPARE(o.low, std::int64_t{-2595});
}

// The values count a drought of length L as L - 1 games in a row without a jackpot and one more
// game played after them, whatever that game brings. In the short row, four misses in a row must
// therefore fall within the first nine of the ten games.
void TestLaw::droughtChance_data() {
    QTest::addColumn<qint64>("games");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<double>("chance");
    // A Markov chain over the open drought, game by game.
    QTest::newRow("short") << qint64{10} << 20 << qint64{5} << 0.9849617909355467;
    QTest::newRow("2,000 at 1/20") << qint64{2000} << 20 << qint64{60} << 0.9963934695207725;
    QTest::newRow("5,000 at 1/240") << qint64{5000} << 240 << qint64{1500} << 0.029659223636301812;
    QTest::newRow("150,000 (asymptotic)")
        << qint64{150000} << 240 << qint64{3000} << 0.002234290218898054;
    QTest::newRow("10^6 (asymptotic)")
        << qint64{1000000} << 240 << qint64{3600} << 0.0012355125845787776;
    // Needs no miss at all, so any run with at least one game contains it.
    QTest::newRow("a drought of one") << qint64{100} << 240 << qint64{1} << 1.0;
    // The first 99 games must all miss and the last is free, which gives (239/240)^99, about
    // 0.6614.
    QTest::newRow("the whole run") << qint64{100} << 240 << qint64{100} << 0.6614229567966445;
    QTest::newRow("longer than the run") << qint64{100} << 240 << qint64{101} << 0.0;
}

void TestLaw::droughtChance() {
    QFETCH(qint64, games);
    QFETCH(int, denominator);
    QFETCH(qint64, length);
    QFETCH(double, chance);
    // One stretch, and the same games split in two at one setting.
    OddsHistory whole;
    whole.played = {{games, 1.0 / denominator}};
    OddsHistory split;
    split.played = {{games / 3, 1.0 / denominator}, {games - games / 3, 1.0 / denominator}};
    for (const OddsHistory& odds : {whole, split}) {
        const DroughtLaw::Chance c = DroughtLaw(odds).atLeast(length);
        QVERIFY(c.exact);
        QVERIFY2(std::abs(c.chance - chance) <= 1e-9,
                 qPrintable(QString::number(c.chance, 'g', 17)));
    }
}

void TestLaw::droughtAcrossSettings_data() {
    QTest::addColumn<Stretches>("stretches");
    QTest::addColumn<qint64>("length");
    Stretches alternating;
    for (int i = 0; i < 20; ++i) {
        alternating.push_back({1000, i % 2 == 0 ? 499 : 500});
    }
    QTest::newRow("20 x 1000 at 1/499 and 1/500") << alternating << qint64{2704};
    QTest::newRow("longer than any stretch")
        << Stretches{{300, 20}, {300, 240}, {300, 20}} << qint64{400};
    QTest::newRow("a short rare stretch in between")
        << Stretches{{2000, 20}, {50, 500}, {2000, 20}} << qint64{90};
    QTest::newRow("one game after a change") << Stretches{{100, 240}, {1, 20}} << qint64{60};
    // Long enough at 1/20 for the chain to settle, then a change.
    QTest::newRow("settled, then rare")
        << Stretches{{200000, 20}, {3000, 500}, {100000, 20}} << qint64{1500};
    QTest::newRow("settled at a long run") << Stretches{{150000, 20}, {20000, 240}} << qint64{190};
}

// The chain through the stretches against every entry moved game by game.
void TestLaw::droughtAcrossSettings() {
    QFETCH(Stretches, stretches);
    QFETCH(qint64, length);
    const DroughtLaw::Chance c = DroughtLaw(historyOf(stretches)).atLeast(length);
    const double truth = droughtChanceOf(stretches, length);
    QVERIFY(c.exact);
    QVERIFY2(std::abs(c.chance - truth) <= 1e-9,
             qPrintable(
                 QStringLiteral("%1 against %2").arg(c.chance, 0, 'g', 15).arg(truth, 0, 'g', 15)));
}

void TestLaw::longestDroughtPoints_data() {
    QTest::addColumn<Stretches>("stretches");
    QTest::addColumn<double>("level");
    const Stretches mixed{{300, 20}, {400, 240}, {300, 60}};
    for (const double level : {0.05, 0.5, 0.95}) {
        QTest::addRow("three stretches, %g", level) << mixed << level;
        QTest::addRow("one stretch, %g", level) << Stretches{{1200, 100}} << level;
    }
    QTest::newRow("a single game") << Stretches{{1, 20}} << 0.5;
}

void TestLaw::longestDroughtPoints() {
    QFETCH(Stretches, stretches);
    QFETCH(double, level);
    QCOMPARE(DroughtLaw(historyOf(stretches)).quantile(level), naiveDroughtPoint(stretches, level));
}

// 600 stretches alternating 1/20 and 1/500: more than the ledger keeps, yet
// the count's law at the end is the convolution of two binomials.
void TestLaw::jackpotCountAfterMergedStretches() {
    ExpectationLedger ledger;
    for (int i = 0; i < 600; ++i) {
        for (int g = 0; g < 10; ++g) {
            ledger.add(settingsOf(i % 2 == 0 ? 20 : 500, 18), false);
        }
    }
    QVERIFY(ledger.stretchCount() < 600);
    const std::vector<double> terms =
        convolved(binomialTerms(3000, 1.0 / 20), binomialTerms(3000, 1.0 / 500));
    const BalanceOutlook o = outlookAt(ledger, 6000);
    QVERIFY(o.exact);
    const std::int64_t booked = 6000 * 18;
    QCOMPARE(o.low, balanceWith(countAt(terms, 0.025), booked));
    QCOMPARE(o.high, balanceWith(countAt(terms, 0.975), booked));
    QVERIFY(std::abs(o.mean - 2.5 * (4000 * (150 + 6.0) - booked)) < 1e-6);
    // Inside the merged stretches the order is gone: nothing exact there,
    // but the mean is: 50 stretches at each odds, 25 + 1 jackpots expected.
    const BalanceOutlook early = outlookAt(ledger, 1000);
    QVERIFY(!early.exact);
    QVERIFY(std::abs(early.mean - 2.5 * (4000 * (25 + 1.0) - 1000 * 18)) < 1e-6);
    // Each stretch listed expects its games at its odds (a merged one at
    // theirs together): 156 jackpots in all.
    double listed = 0;
    for (const StretchSummary& s : ledger.summaries()) {
        listed += s.expectedJackpots;
    }
    QVERIFY(std::abs(listed - 156) < 1e-9);
    const DroughtLaw droughts(ledger.oddsUpTo(6000));
    QVERIFY(!droughts.isExact());
    // So the run's figures together are not exact, though the balance's are.
    const RunOutlook whole = runOutlook(ledger, {150, 100, booked}, false);
    QVERIFY(whole.balance.exact);
    QVERIFY(!whole.exact);
    // The bound holds the chance in the order the games were played.
    Stretches played;
    for (int i = 0; i < 600; ++i) {
        played.push_back({10, i % 2 == 0 ? 20 : 500});
    }
    for (const qint64 length : {100, 400, 900}) {
        const DroughtLaw::Chance c = droughts.atLeast(length);
        QVERIFY(!c.exact);
        QVERIFY2(std::abs(c.chance - droughtChanceOf(played, length)) <= c.error + 1e-12,
                 qPrintable(QString::number(length)));
    }
}

// A window's refreshes keep the drought chance's chain through the finished
// stretches: after more games of the last stretch, a new stretch, a merge or
// a new length, the chance is the one a fresh law gives.
void TestLaw::keptChainChangesNoChance() {
    ExpectationLedger ledger;
    DroughtChainCache cache;
    const auto same = [&](std::int64_t length) {
        const OddsHistory odds = ledger.oddsUpTo(ledger.games());
        const DroughtLaw::Chance kept = DroughtLaw(odds, &cache).atLeast(length);
        const DroughtLaw::Chance fresh = DroughtLaw(odds).atLeast(length);
        QCOMPARE(kept.chance, fresh.chance);
        QCOMPARE(kept.error, fresh.error);
    };
    int stretch = 0;
    const auto play = [&](int games) {
        for (int g = 0; g < games; ++g) {
            ledger.add(settingsOf(stretch % 3 == 0 ? 20 : stretch % 3 == 1 ? 240 : 500, 18), false);
        }
    };
    for (; stretch < 700 && !QTest::currentTestFailed(); ++stretch) {
        play(37);
        same(90); // the first time for this stretch: a new walk
        play(5);
        same(90); // the kept walk, the last stretch longer
        if (stretch % 97 == 0) {
            same(400); // another length beside it
            same(90);
        }
    }
    QVERIFY(ledger.stretchCount() < 700); // merges came and went
}

void TestLaw::mixedShareWeighsTheStretches() {
    const std::vector<JackpotStretch> played{{300, 1.0 / 20}, {600, 1.0 / 240}};
    // 15 and 2.5 jackpots expected: the shares weighted 15 : 2.5.
    for (const auto& [first, end] : {std::pair{1, 2}, {6, 7}, {24, 28}, {200, 240}}) {
        double direct = 0;
        for (qint64 len = first; len < end; ++len) {
            direct += 15.0 / 17.5 * std::pow(19.0 / 20, len - 1) / 20 +
                      2.5 / 17.5 * std::pow(239.0 / 240, len - 1) / 240;
        }
        QVERIFY(std::abs(mixedShare(played, first, end) - direct) <= 1e-12);
    }
}

void TestLaw::bandFollowsTheRun() {
    ExpectationLedger ledger;
    BalanceBand band;
    for (int g = 0; g < 71; ++g) {
        ledger.add(settingsOf(240, 18.5f), false);
    }
    std::vector<BandPoint> points = band.points(ledger);
    // Every game of a short run is a point.
    QCOMPARE(points.size(), std::size_t{72});
    QCOMPARE(points.back().low, std::int64_t{-3195});
    QCOMPARE(points.back().high, std::int64_t{16805});
    QCOMPARE(points.front().high, std::int64_t{0});
    // Long runs keep a bounded number of points, and a fresh run forgets.
    for (int g = 0; g < 100000; ++g) {
        ledger.add(settingsOf(20, 10), false);
    }
    points = band.points(ledger);
    QVERIFY(points.size() <= static_cast<std::size_t>(BalanceBand::kSamples) + 3);
    QCOMPARE(points.back().game, std::int64_t{100071});
    QCOMPARE(points.back().low, outlookAt(ledger, 100071).low);
    ledger.clear();
    ledger.add(settingsOf(20, 10), false);
    QCOMPARE(band.points(ledger).size(), std::size_t{2});
    QCOMPARE(band.points(ledger).back().high, std::int64_t{9975});
}

void TestLaw::meanFramesOfAGame_data() {
    // The reach column is the slider's value, the n of a 1/n chance.
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("reach");
    QTest::newRow("defaults") << 240 << 5;
    QTest::newRow("1/20, reach 1/2") << 20 << 2;
    QTest::newRow("1/500, reach 1/50") << 500 << 50;
}

// The pace the window states comes from this mean: it must be the mean
// length of the games the machine plays, here a million simulated ones.
void TestLaw::meanFramesOfAGame() {
    QFETCH(int, denominator);
    QFETCH(int, reach);
    // settingsOf leaves the default reach probability in place, so it is replaced afterwards for
    // every row, the defaults included.
    MachineSettings settings = settingsOf(denominator, 18.5f);
    settings.reachProbability = reachProbabilityFromSlider(reach);
    constexpr std::int64_t kGames = 1'000'000;
    const RunResult run = simulateRun(settings, 11, kGames, false);
    const double observed = static_cast<double>(run.frames) / kGames;
    // The frames of a game spread by about 80 either side: five standard
    // errors of a million games are 0.4 frames.
    QVERIFY2(
        std::abs(expectationOf(settings).frames - observed) < 0.4,
        qPrintable(
            QStringLiteral("%1 against %2").arg(expectationOf(settings).frames).arg(observed)));
}

QTEST_APPLESS_MAIN(TestLaw)
#include "tst_law.moc"
