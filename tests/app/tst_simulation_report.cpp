// The simulation's report in its three formats: the csv header and lines,
// json that parses with every field, and text under the window's captions.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <sstream>

#include "app/simulation_report.h"

using namespace karamerio;

// Each slot builds a SimulationRequest, gets its RunResults from simulate or fills them in by
// hand, and compares what writeReport or SideBySideWriter puts into a string stream. Results
// filled in by hand need not be a possible play; they pin down layout, rounding and labels without
// depending on the random numbers. The slots share no state, so they can run singly or in any
// order.
class TestSimulationReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeFormats();
    void severalRunsAsATable();
    // Qt Test pairs this with the test by the _data suffix and runs the test once per row, so the
    // two names must change together.
    void exactSeedsAndNoNegativeZero_data();
    void exactSeedsAndNoNegativeZero();
    void expectedBlockInEveryFormat();
    void sideBySideTableLinesUp();
};

void TestSimulationReport::threeFormats() {
    SimulationRequest request;
    setDefaultSettings(request.settings);
    request.games = 500;
    request.runs = 2;
    request.history = true;
    std::vector<RunResult> results = simulate(request);
    // Only the second run is marked, which separates two rules checked below: a csv row carries
    // its own run's flag, while json's top-level flag is true as soon as one run is partial.
    results[1].partial = true;

    std::ostringstream csv;
    writeReport(csv, ReportFormat::Csv, request, results);
    const QStringList lines = QString::fromStdString(csv.str()).split('\n', Qt::SkipEmptyParts);
    // One header and one row per run. The count also shows that a history of several entries stays
    // inside its cell without a raw line break, which would split the row here.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("seed,games,frames,jackpots,reaches,balls,balance,"
                                      "games_since_jackpot,longest_drought,expected_balance_mean,"
                                      "expected_balance_low,expected_balance_high,"
                                      "expected_chance_ahead,expected_exact,expected_balance_p05,"
                                      "expected_balance_p50,expected_balance_p95,"
                                      "expected_longest_drought_chance,"
                                      "expected_longest_drought_p05,expected_longest_drought_p50,"
                                      "expected_longest_drought_p95,player_border,player_spin_rate,"
                                      "player_hourly,partial,history"));
    QVERIFY(lines[1].startsWith(QStringLiteral("0,500,%1,").arg(results[0].frames)));
    // The partial cell is 1 and the quoted history cell follows it directly.
    QVERIFY(lines[2].contains(QStringLiteral(",1,\"")));

    std::ostringstream json;
    writeReport(json, ReportFormat::Json, request, results);
    QJsonParseError error;
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.str()), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(object["partial"].toBool(), true);
    QCOMPARE(object["settings"]["efficiency"].toDouble(), 18.5);
    const QJsonObject first = object["runs"][0].toObject();
    QCOMPARE(first["balance"].toInteger(), results[0].balance);
    QCOMPARE(first["history"].toArray().size(), static_cast<qsizetype>(results[0].history.size()));
    // at(0) throws on an empty history, so this needs the first run, seed 0, to have at least one
    // history line in its 500 games. Fewer games may leave it with none.
    QCOMPARE(first["history"][0].toString().toStdString(), results[0].history.at(0));
    // The spread of the balance over the runs sits beside the runs array, under its own top-level
    // key.
    QVERIFY(object.contains("balance"));

    std::ostringstream text;
    // The request and the results passed must agree on the number of runs. Only the unmarked first
    // run is given, so the notice about an interrupted run has to be absent below.
    request.runs = 1;
    writeReport(text, ReportFormat::Text, request, {results[0]});
    const QString shown = QString::fromStdString(text.str());
    for (const char* caption :
         {"総回転数", "当たり回数", "リーチ回数", "持ち玉", "収支", "はまり回数"}) {
        QVERIFY2(shown.contains(QString::fromUtf8(caption)), caption);
    }
    // Captions are padded to 18 terminal columns, not 18 characters: 総回転数 takes 8 columns, so 10
    // spaces follow before the value.
    QVERIFY(shown.contains(QStringLiteral("総回転数          500\n")));
    QVERIFY(!shown.contains(QStringLiteral("中断")));
}

void TestSimulationReport::severalRunsAsATable() {
    SimulationRequest request;
    setDefaultSettings(request.settings);
    request.games = 100;
    request.runs = 3;
    std::vector<RunResult> results(3);
    // With the third run left out, the mean is (-250 + 5000) / 2 = 2375.0. Counting it would give
    // 3750 / 3 = 1250.0, so the expected text tells the two apart.
    const std::int64_t balances[] = {-250, 5000, -1000};
    for (int r = 0; r < 3; ++r) {
        results[r].seed = 10 + r;
        results[r].games = 100;
        results[r].balance = balances[r];
    }
    results[2].partial = true;
    std::ostringstream text;
    writeReport(text, ReportFormat::Text, request, results);
    const QStringList lines = QString::fromStdString(text.str()).split('\n');
    // The header's captions are full-width: two columns a character, so
    // each caption ends where its column's numbers end (収支 is as wide as
    // -1000 below it).
    const QString header = lines[4];
    QCOMPARE(header,
             QStringLiteral("シード  総回転数  フレーム数  当たり回数  リーチ回数  持ち玉   "
                            "収支  はまり回数  最大はまり回数"));
    QCOMPARE(lines[5],
             QStringLiteral("    10       100           0           0           0       0   "
                            "-250           0               0"));
    QVERIFY(lines[7].endsWith(QStringLiteral("  *")));
    const QString rest = lines.mid(8).join('\n');
    // The run cut short is shown, not counted: the spread is that of the
    // two played to their end.
    QVERIFY2(rest.contains(QStringLiteral("収支の分布（3 回中 2 回）\n平均              2375.0\n")),
             qPrintable(rest));
    // With two values the median lies halfway between them, which here equals the mean. One of the
    // two balances is positive, hence 50.0% below.
    QVERIFY(rest.contains(QStringLiteral("50%点             2375.0\n")));
    QVERIFY(rest.contains(QStringLiteral("プラス収支の割合  50.0%\n")));
    QVERIFY(rest.contains(QStringLiteral("中断: 途中までの結果です（* の回）")));
}

// A seed is exact in JSON for any 64-bit value, and a spread that rounds to
// zero is written 0.0, never -0.0.
void TestSimulationReport::exactSeedsAndNoNegativeZero_data() {
    QTest::addColumn<int>("runs");
    QTest::addColumn<quint64>("firstSeed");
    // The last of the 100 seeds is 18446744073709551614, one below the largest 64-bit value, so
    // adding the run number does not wrap. More runs in this row would need a lower first seed.
    QTest::newRow("mean -0.01, seeds near 2^64") << 100 << quint64(18446744073709551515u);
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. A seed that
    // passed through a double would come out changed.
    QTest::newRow("mean -0.0001, seeds past 2^53") << 10001 << quint64(9007199254740993u);
}

void TestSimulationReport::exactSeedsAndNoNegativeZero() {
    QFETCH(int, runs);
    QFETCH(quint64, firstSeed);
    SimulationRequest request;
    setDefaultSettings(request.settings);
    request.games = 10;
    request.runs = runs;
    std::vector<RunResult> results(static_cast<std::size_t>(runs));
    for (int r = 0; r < runs; ++r) {
        results[r].seed = firstSeed + static_cast<quint64>(r);
        results[r].games = 10;
    }
    // The other balances stay 0, so the mean is -1 / runs: negative, but too small to survive
    // rounding to one decimal.
    results[0].balance = -1;
    // Matches a minus sign before a zero with nothing but zeros after its point. The lookahead
    // lets real small values through: -0.0 matches, -0.01 does not, because a digit still follows
    // wherever the match could stop.
    static const QRegularExpression negativeZero(QStringLiteral("-0(\\.0*)?(?![0-9.])"));
    for (const ReportFormat format : {ReportFormat::Text, ReportFormat::Json}) {
        std::ostringstream out;
        writeReport(out, format, request, results);
        const QString shown = QString::fromStdString(out.str());
        QVERIFY2(!negativeZero.match(shown).hasMatch(),
                 qPrintable(negativeZero.match(shown).captured(0)));
        QVERIFY(shown.contains(QString::number(firstSeed + static_cast<quint64>(runs - 1))));
    }
    std::ostringstream json;
    writeReport(json, ReportFormat::Json, request, results);
    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.str())).object();
    const QJsonArray shownRuns = report["runs"].toArray();
    QCOMPARE(shownRuns.size(), runs);
    // The seed has to be a JSON string. For a JSON number toString() gives an empty string, which
    // would convert to 0 and fail.
    QCOMPARE(shownRuns.last()["seed"].toString().toULongLong(),
             firstSeed + static_cast<quint64>(runs - 1));
}

// 71 games at the defaults: 0 to 2 jackpots make the central 95 % range,
// −3,195 to 16,805 yen, the mean is −236.667 and the chance of being ahead
// 1 − (239/240)^71 = 25.6548 % (exact binomial sums, computed apart).
void TestSimulationReport::expectedBlockInEveryFormat() {
    SimulationRequest request;
    setDefaultSettings(request.settings);
    request.games = 71;
    request.runs = 2;
    const std::vector<RunResult> results = simulate(request);

    std::ostringstream json;
    writeReport(json, ReportFormat::Json, request, results);
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.str())).object();
    QCOMPARE(object["runs"].toArray().size(), 2);
    // Both runs have the same expected block whatever they won, since it follows from the settings
    // and the number of games. The mean is -3195 + 71 / 240 × 10000, and json holds it rounded to
    // three decimals; the unrounded value would fail this comparison.
    for (const QJsonValue& run : object["runs"].toArray()) {
        const QJsonObject expected = run["expected"].toObject();
        QCOMPARE(expected["balance_mean"].toDouble(), -236.667);
        QCOMPARE(expected["balance_low"].toInteger(), -3195);
        QCOMPARE(expected["balance_high"].toInteger(), 16805);
        QCOMPARE(expected["chance_ahead"].toDouble(), 0.256548);
    }

    // The balance's points: the smallest K whose binomial sum reaches the
    // level, 10,000 yen a jackpot above the range's low end at K = 0.
    const auto point = [](double level) {
        const long double p = 1.0L / 240;
        long double term = std::pow(1 - p, 71.0L);
        long double sum = term;
        qint64 k = 0;
        while (sum < level) {
            // Turns P(k) into P(k + 1), so it has to use the old k; the increment comes last.
            term *= (71 - k) * p / ((k + 1) * (1 - p));
            sum += term;
            ++k;
        }
        return -3195 + 10000 * k;
    };
    const QJsonObject expected = object["runs"][0]["expected"].toObject();
    QCOMPARE(expected["exact"].toBool(), true);
    QCOMPARE(expected["balance_p05"].toInteger(), point(0.05));
    QCOMPARE(expected["balance_p50"].toInteger(), point(0.50));
    QCOMPARE(expected["balance_p95"].toInteger(), point(0.95));

    // Each csv column holds what json's expected block holds under its name.
    std::ostringstream csv;
    writeReport(csv, ReportFormat::Csv, request, results);
    const QStringList lines = QString::fromStdString(csv.str()).split('\n', Qt::SkipEmptyParts);
    const QStringList names = lines[0].split(',');
    // Splitting on bare commas works only while no cell is quoted, which is why this request does
    // not ask for history.
    const QStringList cells = lines[1].split(',');
    QCOMPARE(cells.size(), names.size());
    int checked = 0;
    for (const QString& key : expected.keys()) {
        const qsizetype column = names.indexOf(QStringLiteral("expected_") + key);
        QVERIFY2(column >= 0, qPrintable(key));
        const QJsonValue value = expected[key];
        const double shown = value.isBool() ? (value.toBool() ? 1 : 0) : value.toDouble();
        QCOMPARE(cells[column].toDouble(), shown);
        ++checked;
    }
    // Keeps the loop from passing on an empty or shortened block. A field added to the expected
    // block must be counted here too.
    QCOMPARE(checked, 12);
    QVERIFY(lines[1].endsWith(QStringLiteral(",0")));

    const QString block = QStringLiteral("期待値（71 ゲーム）\n収支の期待値      -236.7\n"
                                         "収支の95%範囲     -3195 .. 16805\n"
                                         "プラス収支の確率  25.65%\n");
    std::ostringstream several;
    writeReport(several, ReportFormat::Text, request, results);
    QVERIFY2(QString::fromStdString(several.str()).contains(block), several.str().c_str());
    request.runs = 1;
    std::ostringstream one;
    writeReport(one, ReportFormat::Text, request, {results[0]});
    QVERIFY2(QString::fromStdString(one.str()).contains(block), one.str().c_str());
}

// Settings side by side for people: every row of the table is as wide as
// its header in a terminal's columns (a full-width caption takes two), so
// each value ends under its combination's name; a heading whose games differ
// between the combinations keeps the part they share.
void TestSimulationReport::sideBySideTableLinesUp() {
    std::ostringstream text;
    // Call order per combination is beginSection, add, finishSection; finish comes once after the
    // last, and the text is read only then.
    SideBySideWriter writer(text, ReportFormat::Text);
    const int denominators[] = {20, 500};
    const std::int64_t games[] = {1200, 37};
    for (int s = 0; s < 2; ++s) {
        SimulationRequest request;
        setDefaultSettings(request.settings);
        request.settings.jackpotDenominator = static_cast<std::int16_t>(denominators[s]);
        request.games = 1200;
        request.lines.budget = 5000;
        writer.beginSection(request);
        RunResult run;
        run.seed = 3;
        run.games = games[s];
        run.balance = s == 0 ? 123456 : -5010;
        run.ended = s == 0 ? SessionEnd::Games : SessionEnd::Budget;
        writer.add(run);
        writer.finishSection();
    }
    writer.finish();
    // Counts terminal columns: 収支 is 2 characters but 4 columns. The 0x1100 limit is a rough rule
    // that fits the kana, kanji and full-width brackets used here; half-width katakana would be
    // counted too wide.
    const auto columns = [](const QString& line) {
        int width = 0;
        for (const QChar c : line) {
            width += c.unicode() >= 0x1100 ? 2 : 1;
        }
        return width;
    };
    const QStringList lines = QString::fromStdString(text.str()).split('\n');
    QVERIFY2(lines[0].endsWith(QStringLiteral("  1/20 1/5 18.5  1/500 1/5 18.5")),
             qPrintable(lines[0]));
    int rows = 0;
    for (int i = 1; i < lines.size(); ++i) {
        // Headings follow an empty line and hold no values, so they are exempt from the width
        // check, as are the empty lines themselves.
        const bool heading = lines[i].isEmpty() || (i > 0 && lines[i - 1].isEmpty());
        if (!heading) {
            QCOMPARE(columns(lines[i]), columns(lines[0]));
            ++rows;
        }
    }
    // Without this the loop could pass by taking every line for a heading.
    QVERIFY(rows > 15);
    QVERIFY(lines.contains(QStringLiteral("期待値")));
    QVERIFY(lines.contains(QStringLiteral("打ち手の目安（1000円あたりの回転数、1時間の収支）")));
    // Returns the values of the first row with this caption, joined by single spaces so that
    // padding does not matter. The space after the caption stops 収支 from matching longer captions
    // that begin with it. A missing row gives an empty string, which fails the comparison.
    const auto row = [&](const char* caption) {
        for (const QString& line : lines) {
            if (line.startsWith(QString::fromUtf8(caption) + ' ')) {
                return line.split(' ', Qt::SkipEmptyParts).mid(1).join(' ');
            }
        }
        return QString();
    };
    QCOMPARE(row("収支"), QStringLiteral("123456 -5010"));
    QCOMPARE(row("終了理由"), QStringLiteral("回転数 予算"));
    // The border is the number of games per 1,000 yen at which jackpots of 10,000 yen pay for the
    // play: 20 × 1000 / 10000 = 2.0 and 500 × 1000 / 10000 = 50.0.
    QCOMPARE(row("ボーダー"), QStringLiteral("2.0 50.0"));
}

// Runs without an application object, which is enough because these tests only build and compare
// text.
QTEST_APPLESS_MAIN(TestSimulationReport)
#include "tst_simulation_report.moc"
