// The simulation's report in its three formats: the csv header and lines,
// json that parses with every field, and text under the window's captions.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sstream>

#include "app/simulation_report.h"

using namespace karamerio;

class TestSimulationReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeFormats();
    void severalRunsAsATable();
    void expectedBlockInEveryFormat();
};

void TestSimulationReport::threeFormats() {
    SimulationRequest request;
    setDefaultSettings(request.settings);
    request.games = 500;
    request.runs = 2;
    request.history = true;
    std::vector<RunResult> results = simulate(request);
    results[1].partial = true;

    std::ostringstream csv;
    writeReport(csv, ReportFormat::Csv, request, results);
    const QStringList lines = QString::fromStdString(csv.str()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("seed,games,frames,jackpots,reaches,balls,balance,"
                                      "games_since_jackpot,longest_drought,expected_balance_mean,"
                                      "expected_balance_low,expected_balance_high,"
                                      "expected_chance_ahead,partial,history"));
    QVERIFY(lines[1].startsWith(QStringLiteral("0,500,%1,").arg(results[0].frames)));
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
    QCOMPARE(first["history"][0].toString().toStdString(), results[0].history.at(0));
    QVERIFY(object.contains("balance"));

    std::ostringstream text;
    writeReport(text, ReportFormat::Text, request, {results[0]});
    const QString shown = QString::fromStdString(text.str());
    for (const char* caption :
         {"総回転数", "当たり回数", "リーチ回数", "持ち玉", "収支", "はまり回数"}) {
        QVERIFY2(shown.contains(QString::fromUtf8(caption)), caption);
    }
    QVERIFY(shown.contains(QStringLiteral("総回転数          500\n")));
    QVERIFY(!shown.contains(QStringLiteral("中断")));
}

void TestSimulationReport::severalRunsAsATable() {
    SimulationRequest request;
    setDefaultSettings(request.settings);
    request.games = 100;
    std::vector<RunResult> results(3);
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
    QVERIFY2(rest.contains(QStringLiteral("収支の分布（3 回）\n平均              1250.0\n")),
             qPrintable(rest));
    QVERIFY(rest.contains(QStringLiteral("50%点             -250.0\n")));
    QVERIFY(rest.contains(QStringLiteral("プラス収支の割合  33.3%\n")));
    QVERIFY(rest.contains(QStringLiteral("中断: 途中までの結果です（* の回）")));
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
    for (const QJsonValue& run : object["runs"].toArray()) {
        const QJsonObject expected = run["expected"].toObject();
        QCOMPARE(expected["balance_mean"].toDouble(), -236.667);
        QCOMPARE(expected["balance_low"].toInteger(), -3195);
        QCOMPARE(expected["balance_high"].toInteger(), 16805);
        QCOMPARE(expected["chance_ahead"].toDouble(), 0.256548);
    }

    std::ostringstream csv;
    writeReport(csv, ReportFormat::Csv, request, results);
    const QStringList lines = QString::fromStdString(csv.str()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines[1].endsWith(QStringLiteral(",-236.667,-3195,16805,0.256548,0")));

    std::ostringstream text;
    writeReport(text, ReportFormat::Text, request, {results[0]});
    QVERIFY2(QString::fromStdString(text.str())
                 .contains(QStringLiteral("期待値（71 ゲーム）\n収支の期待値      -236.7\n"
                                          "収支の95%範囲     -3195 .. 16805\n"
                                          "プラス収支の確率  25.65%\n")),
             text.str().c_str());
}

QTEST_APPLESS_MAIN(TestSimulationReport)
#include "tst_simulation_report.moc"
