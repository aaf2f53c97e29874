// The settings record, the sliders' conversions and the number text.

#include <QtTest>

#include <cmath>
#include <limits>

#include "core/machine/number_text.h"
#include "core/settings/machine_settings.h"

using namespace karamerio;

// Checks how the settings record is filled, how its stored floats convert to whole slider
// positions and back, and how numbers become display text. Qt Test calls each private slot in
// turn; where a slot has a twin ending in _data, the twin fills a table first and the slot then
// runs once per row, reading the columns with QFETCH by name and type. The tests share no state:
// those that need a settings record build their own, so they can run in any order.
class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void reachDenominatorRoundTrip_data();
    void reachDenominatorRoundTrip();
    void sliderReadBackRoundsHalvesToEven_data();
    void sliderReadBackRoundsHalvesToEven();
    void confirmingUntouchedRewritesEveryValue();
    void integerNumberText_data();
    void integerNumberText();
    void realNumberText_data();
    void realNumberText();
    void fixedFieldKeepsTheLastCharacters_data();
    void fixedFieldKeepsTheLastCharacters();
};

void TestSettings::defaults() {
    MachineSettings settings;
    setDefaultSettings(settings);
    QCOMPARE(settings.jackpotDenominator, 240);
    // The literal is the float nearest to 0.2 written out in full. Widening the field to double
    // makes the comparison fine enough to tell it from the double 0.2, about 3e-9 away.
    QCOMPARE(static_cast<double>(settings.reachProbability), 0.20000000298023223876953125);
    QCOMPARE(settings.speedInterval, 10);
    QCOMPARE(settings.spinEfficiency, kDefaultSpinEfficiency);
    // The default must stand inside the efficiency slider once rounded.
    const int slider = efficiencySliderValue(settings.spinEfficiency);
    QVERIFY(slider >= kEfficiencySlider.minimum && slider <= kEfficiencySlider.maximum);
    // The slider holds M of a probability 1/M, so 0.2 reads back as 5.
    QCOMPARE(reachSliderValue(settings.reachProbability), 5);
}

void TestSettings::reachDenominatorRoundTrip_data() {
    QTest::addColumn<int>("denominator");
    for (int m = kReachSlider.minimum; m <= kReachSlider.maximum; ++m) {
        QTest::addRow("1/%d", m) << m;
    }
}

void TestSettings::reachDenominatorRoundTrip() {
    QFETCH(int, denominator);
    const float held = reachProbabilityFromSlider(denominator);
    // Held as the float nearest to 1/M: no float lies closer.
    const double exact = 1.0 / denominator;
    const double error = std::fabs(static_cast<double>(held) - exact);
    // The neighbouring floats on either side must be no closer to 1/M; widening to double is
    // exact, so only the float's own rounding is measured.
    QVERIFY(error <= std::fabs(static_cast<double>(std::nextafter(held, 1.0f)) - exact));
    QVERIFY(error <= std::fabs(static_cast<double>(std::nextafter(held, 0.0f)) - exact));
    QCOMPARE(reachSliderValue(held), denominator);
}

void TestSettings::sliderReadBackRoundsHalvesToEven_data() {
    QTest::addColumn<float>("efficiency");
    QTest::addColumn<int>("slider");
    QTest::newRow("whole") << 7.0f << 7;
    // 2.5, 3.5 and 18.5 are exact in binary, so these rows are true ties. Rounding halves up would
    // give 3 and 19 for the first and last.
    QTest::newRow("2.5 goes down to 2") << 2.5f << 2;
    QTest::newRow("3.5 goes up to 4") << 3.5f << 4;
    QTest::newRow("default 18.5 goes to 18") << 18.5f << 18;
    QTest::newRow("just above a half") << 18.51f << 19;
    QTest::newRow("top of the range") << 100.0f << 100;
}

void TestSettings::sliderReadBackRoundsHalvesToEven() {
    QFETCH(float, efficiency);
    QFETCH(int, slider);
    QCOMPARE(efficiencySliderValue(efficiency), slider);
}

void TestSettings::confirmingUntouchedRewritesEveryValue() {
    MachineSettings settings;
    setDefaultSettings(settings);
    // Reads the sliders and stores them straight back. This is not lossless: an efficiency of 18.5
    // reads as 18 and is stored as 18.
    storeSliderValues(settings, sliderValuesFrom(settings));
    QCOMPARE(settings.jackpotDenominator, 240);
    QCOMPARE(settings.reachProbability, 0.2f);
    QCOMPARE(settings.spinEfficiency, 18.0f); // the default, rounded
    QCOMPARE(settings.speedInterval, 10);

    storeSliderValues(settings, {500, 7, 100, 200});
    QCOMPARE(settings.jackpotDenominator, 500);
    QVERIFY(static_cast<double>(settings.reachProbability) > 1.0 / 7); // nearest float lies above
    QCOMPARE(settings.spinEfficiency, 100.0f);
    QCOMPARE(settings.speedInterval, 200);
    const SliderValues back = sliderValuesFrom(settings);
    // Because the float lies above 1/7, its exact reciprocal is about 6.9999997; truncating that
    // instead of rounding would give 6.
    QCOMPARE(back.reachDenominator, 7);
}

void TestSettings::integerNumberText_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    // Zero and positive numbers carry a space where a minus sign would stand.
    QTest::newRow("zero") << qint64(0) << " 0";
    QTest::newRow("positive") << qint64(1234) << " 1234";
    QTest::newRow("negative") << qint64(-27) << "-27";
    QTest::newRow("no grouping") << qint64(10000000) << " 10000000";
    // This value has no positive counterpart in 64 bits, so negating it before formatting would
    // overflow.
    QTest::newRow("widest negative")
        << std::numeric_limits<qint64>::min() << "-9223372036854775808";
}

void TestSettings::integerNumberText() {
    // qint64 is long long, while std::int64_t is plain long on some platforms; the cast selects
    // the integer form exactly.
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(numberText(static_cast<std::int64_t>(value))), text);
}

void TestSettings::realNumberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number has no point") << 10.0 << " 10";
    QTest::newRow("default efficiency") << static_cast<double>(kDefaultSpinEfficiency) << " 18.5";
    QTest::newRow("no 0 before the point") << 0.5 << " .5";
    // Widened to double this is about 0.200000003; seven significant digits leave .2000000, and
    // the trailing zeros go.
    QTest::newRow("float 0.2 shows as .2") << static_cast<double>(0.2f) << " .2";
    QTest::newRow("seven significant digits") << 1.0 / 3.0 << " .3333333";
    QTest::newRow("trailing zeros dropped") << 12.25 << " 12.25";
    // The eighth digit, 6, rounds up and carries through every nine, so the point disappears as
    // well.
    QTest::newRow("rounded at the seventh digit") << 99.999996 << " 100";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("negative below 1") << -0.25 << "-.25";
    QTest::newRow("zero") << 0.0 << " 0";
}

void TestSettings::realNumberText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(numberText(value)), text);
}

void TestSettings::fixedFieldKeepsTheLastCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("field");
    QTest::newRow("short text is right-aligned") << " 1" << 3 << "  1";
    QTest::newRow("exact fit keeps the sign space") << " 12" << 3 << " 12";
    // The leading space counts as a character: of these five, the last three are kept.
    QTest::newRow("long text loses leading digits") << " 1000" << 3 << "000";
    QTest::newRow("five wide") << " 245" << 5 << "  245";
    QTest::newRow("six digits in five") << " 123456" << 5 << "23456";
}

void TestSettings::fixedFieldKeepsTheLastCharacters() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, field);
    QCOMPARE(QString::fromStdString(fixedField(text.toStdString(), width)), field);
}

// Supplies a main() that creates no application object. The moc include after it is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
