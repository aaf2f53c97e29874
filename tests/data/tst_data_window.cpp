// The data window with scripted runs whose balances and droughts are known:
// the slump graph's line, jackpot marks, band and axes, the drought bars and
// the law over them, the statistics as a screen reader reads them, the pace,
// the placement beside the main window, saving the graph without reading
// what the file dialog lists. Run at 1x and at 2x.

#include <QtTest>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTreeView>

#include <atomic>
#include <cstdio>
#include <functional>
#include <numeric>
#include <thread>
#include <unistd.h>

#include "core/statistics/run_statistics.h"
#include "windows/common/file_dialog.h"
#include "windows/common/fonts.h"
#include "windows/common/qt_translations.h"
#include "windows/common/window_commands.h"
#include "windows/data/chart_axes.h"
#include "windows/data/data_window.h"
#include "windows/data/drought_chart.h"
#include "windows/data/slump_graph.h"
#include "windows/data/statistics_text.h"
#include "windows/data/window_placement.h"

using namespace karamerio;

namespace {

// A run recorded game by game with the default settings: 18 balls a game,
// 4000 a jackpot.
struct ScriptedRun {
    ScriptedRun() { setDefaultSettings(settings); }
    void play(int games, const std::function<bool(int)>& jackpotAt,
              const std::function<bool(int)>& reachAt = nullptr) {
        for (int i = 0; i < games; ++i) {
            const int game = static_cast<int>(statistics.games()) + 1;
            const bool jackpot = jackpotAt(game);
            ballsHeld += (jackpot ? 4000 : 0) - 18;
            balances.push_back(balanceOf(ballsHeld));
            statistics.record(
                {ballsHeld, jackpot, jackpot || (reachAt && reachAt(game)), settings});
        }
    }
    MachineSettings settings;
    RunStatistics statistics;
    std::int64_t ballsHeld = 0;
    std::vector<std::int64_t> balances; // after game 1, 2, ...
};

QImage grabbed(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether a pixel of `colour` lies within a logical pixel of `point`.
bool colourNear(const QImage& image, QPointF point, const QColor& colour) {
    const qreal dpr = image.devicePixelRatio();
    const int reach = static_cast<int>(std::ceil(dpr));
    const QPoint centre(static_cast<int>(std::floor(point.x() * dpr)),
                        static_cast<int>(std::floor(point.y() * dpr)));
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p = centre + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixelColor(p) == colour) {
                return true;
            }
        }
    }
    return false;
}

// The topmost and bottommost pixel of `colour` in the device pixel column
// at logical x; (-1, -1) when there is none.
std::pair<double, double> colourSpan(const QImage& image, double x, const QColor& colour) {
    const qreal dpr = image.devicePixelRatio();
    const int column = static_cast<int>(std::floor(x * dpr));
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(column, y) == colour) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return {top / dpr, (bottom + 1) / dpr};
}

// The columns of ink (pixels darker than mid grey) in `region` of `image`,
// in device pixels: the first and one past the last; (0, 0) when none.
std::pair<int, int> inkColumns(const QImage& image, const QRect& region) {
    int first = -1;
    int last = -1;
    const QRect r = region.intersected(image.rect());
    for (int x = r.left(); x <= r.right(); ++x) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
}

// How wide the ink of `text` is, drawn alone in `font` at `dpr`.
int inkWidth(const QString& text, const QFont& font, qreal dpr) {
    const QFontMetrics metrics(font);
    QImage image(QSize(metrics.horizontalAdvance(text) + 20, metrics.height() + 4) * dpr,
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, metrics.ascent() + 2), text);
    painter.end();
    const auto [first, end] = inkColumns(image, image.rect());
    return end - first;
}

// An integer as the axes should write it: grouped by threes, with a true
// minus sign.
QString axisNumber(long long value) {
    QString digits = QString::number(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
        digits.insert(i, QLatin1Char(','));
    }
    return value < 0 ? QChar(0x2212) + digits : digits;
}

struct Shown {
    explicit Shown(ScriptedRun& run) : window(run.statistics, run.settings) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.refresh();
    }
    DataWindow window;
};

} // namespace

class TestDataWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void axisTicksAreWholeAndDistinct_data();
    void axisTicksAreWholeAndDistinct();
    void graphFollowsTheBalance();
    void bandEdgesAtTheExactQuantiles();
    void ticksStayInsideThePlot_data();
    void ticksStayInsideThePlot();
    void axisNumbersUncut_data();
    void axisNumbersUncut();
    void droughtLawIsSmooth_data();
    void droughtLawIsSmooth();
    void flatDroughtsDrawFlat();
    void droughtBarsCountTheDroughts();
    void droughtSummaryAgreesWithTheStatistics_data();
    void droughtSummaryAgreesWithTheStatistics();
    void droughtChanceOfAShortRun_data();
    void droughtChanceOfAShortRun();
    void statisticsReadAsText();
    void stretchesOfSettingsListed_data();
    void stretchesOfSettingsListed();
    void paceFromTheSettings_data();
    void paceFromTheSettings();
    void freshWindowShowsTheSettings();
    void buttonsAskTheOwner();
    void savesTheGraph();
    void idleWhileHidden();
    void placedBesideTheMainWindow_data();
    void placedBesideTheMainWindow();
    void saveDialogReadsNothingItLists();
    void qtDialogsSpeakJapanese();
};

void TestDataWindow::initTestCase() {
    installFontSubstitutions();
}

void TestDataWindow::axisTicksAreWholeAndDistinct_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QVector<double>>("ticks");
    QTest::newRow("one drought") << 0.0 << 1.05 << QVector<double>{0, 1, 2};
    QTest::newRow("three droughts") << 0.0 << 3.15 << QVector<double>{0, 1, 2, 3, 4};
    QTest::newRow("tens") << 0.0 << 36.75 << QVector<double>{0, 10, 20, 30, 40};
    QTest::newRow("balance around zero")
        << -20000.0 << 38000.0 << QVector<double>{-20000, 0, 20000, 40000};
}

// The labels are whole numbers: ticks must never be closer than one apart,
// or two of them read the same (a count of one drawn as 0, 0, 1, 1).
void TestDataWindow::axisTicksAreWholeAndDistinct() {
    QFETCH(double, low);
    QFETCH(double, high);
    QTEST(chart::niceTicks(low, high, 4), "ticks");
}

void TestDataWindow::graphFollowsTheBalance() {
    ScriptedRun run;
    run.play(40, [](int g) { return g == 10 || g == 25; });
    Shown shown(run);
    SlumpGraph* graph = shown.window.slumpGraph();
    const QImage image = grabbed(graph);
    QCOMPARE(image.devicePixelRatio(), qApp->devicePixelRatio());
    const SlumpGraph::Scale s = graph->scale();
    QVERIFY(s.balance.low <= -45 * 9 && s.balance.high >= run.balances[24]);

    // The line passes through every game's balance.
    QVERIFY(colourNear(image, s.at(0, 0), chart::kBalance));
    for (int g = 1; g <= 40; ++g) {
        const QPointF p = s.at(g, static_cast<double>(run.balances[g - 1]));
        QVERIFY2(colourNear(image, p, chart::kBalance),
                 qPrintable(QStringLiteral("game %1").arg(g)));
    }
    // Where no balance was, there is no line: high above game 5, and the
    // zero line runs clear under the jackpots' gains.
    QVERIFY(!colourNear(image, s.at(5, s.balance.high * 0.9), chart::kBalance));
    QVERIFY(colourNear(image, s.at(30, 0), chart::kText));
    QVERIFY(s.at(25, static_cast<double>(run.balances[24])).y() <
            s.at(25, 0).y() - s.plot.height() / 4);

    // The jackpots are marked on the line at their games, and only there.
    for (int g = 1; g <= 40; ++g) {
        const QPointF on = s.at(g, static_cast<double>(run.balances[g - 1]));
        const bool marked = colourNear(image, on, chart::kJackpot);
        const bool jackpot = g == 10 || g == 25;
        const bool besideJackpot = g == 9 || g == 11 || g == 24 || g == 26;
        if (!besideJackpot) {
            QVERIFY2(marked == jackpot, qPrintable(QStringLiteral("game %1").arg(g)));
        }
    }
    // The graph tells a screen reader what it shows.
    QCOMPARE(graph->accessibleDescription(),
             QStringLiteral("40 ゲーム、収支 %1 円、期待値 −133 円、95 % の範囲 "
                            "−1,800～8,200 円、大当たり 2 回")
                 .arg(chart::groupedNumber(run.balances.back())));
}

// 200 games at the defaults, a jackpot at game 30: at game 71 the band runs
// from the balance of the 2.5 % quantile of the jackpot count to that of the
// 97.5 % one (0 and 2 jackpots: −3,195 and 16,805 yen), and the expected
// line is at −237 yen.
void TestDataWindow::bandEdgesAtTheExactQuantiles() {
    ScriptedRun run;
    run.play(200, [](int g) { return g == 30; });
    Shown shown(run);
    SlumpGraph* graph = shown.window.slumpGraph();
    const QImage image = grabbed(graph);
    const SlumpGraph::Scale s = graph->scale();
    const auto [top, bottom] = colourSpan(image, s.at(71, 0).x(), chart::kBand);
    QVERIFY2(std::abs(top - s.at(71, 16805).y()) <= 1.5,
             qPrintable(QStringLiteral("%1 against %2").arg(top).arg(s.at(71, 16805).y())));
    QVERIFY2(std::abs(bottom - s.at(71, -3195).y()) <= 1.5,
             qPrintable(QStringLiteral("%1 against %2").arg(bottom).arg(s.at(71, -3195).y())));
    QVERIFY(colourNear(image, s.at(71, -236.67), chart::kExpected) ||
            colourNear(image, s.at(71.5, -236.67), chart::kExpected)); // a dashed line

    // Between two games the edge is the straight line joining them, not the
    // value of either held: in a run of 20 games the upper edge leaps from
    // −270 yen (no jackpot) at game 6 to 9,685 (one) at game 7.
    ScriptedRun shortRun;
    shortRun.play(20, [](int) { return false; });
    Shown shortShown(shortRun);
    SlumpGraph* shortGraph = shortShown.window.slumpGraph();
    const SlumpGraph::Scale ss = shortGraph->scale();
    const QImage shortImage = grabbed(shortGraph);
    const auto [midTop, midBottom] = colourSpan(shortImage, ss.at(6.5, 0).x(), chart::kBand);
    Q_UNUSED(midBottom);
    QVERIFY2(
        std::abs(midTop - ss.at(6.5, (-270 + 9685) / 2.0).y()) <= 2,
        qPrintable(
            QStringLiteral("%1 against %2").arg(midTop).arg(ss.at(6.5, (-270 + 9685) / 2.0).y())));
}

void TestDataWindow::ticksStayInsideThePlot_data() {
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("every"); // a jackpot every this many games; 0: none
    QTest::newRow("fresh") << 0 << 240 << 0;
    QTest::newRow("one game") << 1 << 240 << 0;
    QTest::newRow("losing at 1/20") << 970 << 20 << 0;
    QTest::newRow("winning at 1/20") << 970 << 20 << 5;
    QTest::newRow("71 at the defaults") << 71 << 240 << 0;
    QTest::newRow("a long losing run") << 30000 << 240 << 0;
    QTest::newRow("even") << 5000 << 240 << 240;
}

// Every tick and grid line lies inside the plot: nothing of the grid below
// the frame, over the numbers, cut off in a saved picture.
void TestDataWindow::ticksStayInsideThePlot() {
    QFETCH(int, games);
    QFETCH(int, denominator);
    QFETCH(int, every);
    ScriptedRun run;
    run.settings.jackpotDenominator = static_cast<std::int16_t>(denominator);
    run.play(games, [&](int g) { return every > 0 && g % every == 0; });
    Shown shown(run);
    SlumpGraph* graph = shown.window.slumpGraph();
    const SlumpGraph::Scale s = graph->scale();
    QVERIFY(s.balance.ticks.size() >= 2);
    for (const double tick : s.balance.ticks) {
        const double y = s.at(0, tick).y();
        QVERIFY2(y >= s.plot.top() - 0.5 && y <= s.plot.bottom() + 0.5,
                 qPrintable(QString::number(tick)));
    }
    for (const BandPoint& p : graph->band()) {
        QVERIFY(p.low >= s.balance.low && p.high <= s.balance.high);
    }
    const QImage image = grabbed(graph);
    const qreal dpr = image.devicePixelRatio();
    const QRect inside((s.plot.toAlignedRect().topLeft()) * dpr,
                       (s.plot.toAlignedRect().bottomRight() + QPoint(1, 1)) * dpr);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == chart::kGrid && !inside.contains(x, y)) {
                QFAIL(qPrintable(QStringLiteral("grid at %1, %2 outside %3,%4 %5x%6").arg(x).arg(y).arg(inside.x()).arg(inside.y()).arg(inside.width()).arg(inside.height())));
            }
        }
    }
}

void TestDataWindow::axisNumbersUncut_data() {
    QTest::addColumn<int>("games");
    QTest::addColumn<qint64>("lastBallsHeld"); // the last game jumps there
    QTest::addColumn<int>("width");            // of the graph
    QTest::newRow("6,000 games") << 6000 << qint64{-6000 * 18} << 660;
    QTest::newRow("100,000 games") << 100000 << qint64{-100000 * 18} << 660;
    QTest::newRow("three billion yen lost")
        << 2000 << qint64{-1'200'000'000} << 660;
    QTest::newRow("three billion yen lost, narrow")
        << 2000 << qint64{-1'200'000'000} << 420;
    QTest::newRow("a billion yen won") << 2000 << qint64{400'000'000} << 660;
}

// Every number on the slump graph's axes shows whole, its minus sign too:
// each y number's ink is as wide as the number drawn alone, and so is the
// last x number's, however large the numbers and at any scale.
void TestDataWindow::axisNumbersUncut() {
    QFETCH(int, games);
    QFETCH(qint64, lastBallsHeld);
    QFETCH(int, width);
    ScriptedRun run;
    run.play(games - 1, [](int) { return false; });
    run.statistics.record({lastBallsHeld, false, false, run.settings});
    Shown shown(run);
    SlumpGraph* graph = shown.window.slumpGraph();
    graph->resize(width, graph->height());
    const QImage image = grabbed(graph);
    const qreal dpr = image.devicePixelRatio();
    const SlumpGraph::Scale s = graph->scale();
    const QFontMetricsF metrics(graph->font());
    QVERIFY(s.balance.ticks.size() >= 2);
    const bool large = std::abs(balanceOf(lastBallsHeld)) >= 1'000'000'000;
    QVERIFY(!large || axisNumber(std::llround(s.balance.ticks.front())).size() >= 13 ||
            axisNumber(std::llround(s.balance.ticks.back())).size() >= 13);
    for (const double tick : s.balance.ticks) {
        const QString text = axisNumber(std::llround(tick));
        const double y = s.at(0, tick).y();
        const QRect strip(0, static_cast<int>((y - metrics.height() / 2) * dpr),
                          static_cast<int>((s.plot.left() - 1) * dpr),
                          static_cast<int>(metrics.height() * dpr));
        const auto [first, end] = inkColumns(image, strip);
        QVERIFY2(first > 0 && std::abs((end - first) - inkWidth(text, graph->font(), dpr)) <= 1,
                 qPrintable(QStringLiteral("%1: ink from %2 to %3").arg(text).arg(first).arg(end)));
    }
    // The last x number, at the right edge or near it.
    const double last = s.gameTicks.back();
    const QString text = axisNumber(std::llround(last));
    const double x = s.at(last, 0).x();
    const double half = metrics.horizontalAdvance(text) / 2 + 2;
    const QRect row(static_cast<int>((x - half) * dpr), static_cast<int>((s.plot.bottom() + 3) * dpr),
                    image.width(), static_cast<int>(metrics.height() * dpr));
    const auto [first, end] = inkColumns(image, row);
    QVERIFY2(end < image.width() && std::abs((end - first) - inkWidth(text, graph->font(), dpr)) <= 1,
             qPrintable(QStringLiteral("%1: ink from %2 to %3 of %4")
                            .arg(text).arg(first).arg(end).arg(image.width())));
}

void TestDataWindow::droughtLawIsSmooth_data() {
    QTest::addColumn<int>("denominator");
    QTest::newRow("1/20") << 20;
    QTest::newRow("1/240") << 240;
    QTest::newRow("1/500") << 500;
}

// The law drawn over the bars: at each bin, the share of droughts the
// geometric law gives its games, over its width in quarters of a doubling;
// and so one peak only, near the mean drought D (the density of ln k is
// k p (1 - p)^(k - 1), largest at k = D).
void TestDataWindow::droughtLawIsSmooth() {
    QFETCH(int, denominator);
    ScriptedRun run;
    run.settings.jackpotDenominator = static_cast<std::int16_t>(denominator);
    run.play(50 * denominator, [&](int g) { return g % denominator == 0; });
    Shown shown(run);
    DroughtChart* chart = shown.window.droughtChart();
    const QPolygonF curve = chart->lawCurve();
    QVERIFY(curve.size() > 10);
    const QRectF plot = chart->plotRect();
    const double droughts = static_cast<double>(run.statistics.droughts().droughts());
    const double p = 1.0 / denominator;
    const double quarter = std::log(2.0) / 4;
    double highest = 0;
    for (int b = 0; b < curve.size(); ++b) {
        highest = std::max(highest, plot.bottom() - curve[b].y());
    }
    // The heights, against the law computed here, relative to the highest.
    std::vector<double> law;
    for (int b = 0; b < curve.size(); ++b) {
        const auto lo =
            static_cast<double>(DroughtHistogram::lowerEdge(static_cast<std::size_t>(b)));
        const auto hi =
            static_cast<double>(DroughtHistogram::lowerEdge(static_cast<std::size_t>(b) + 1));
        law.push_back(droughts * (std::pow(1 - p, lo - 1) - std::pow(1 - p, hi - 1)) * quarter /
                      std::log(hi / lo));
    }
    const double lawHighest = *std::max_element(law.begin(), law.end());
    int peak = 0;
    for (int b = 0; b < curve.size(); ++b) {
        const double height = plot.bottom() - curve[b].y();
        QVERIFY2(std::abs(height / highest - law[b] / lawHighest) < 0.01,
                 qPrintable(QStringLiteral("bin %1: %2 against %3")
                                .arg(b)
                                .arg(height / highest)
                                .arg(law[b] / lawHighest)));
        if (height > plot.bottom() - curve[peak].y()) {
            peak = b;
        }
    }
    for (int b = 1; b < curve.size(); ++b) {
        // Rising to the peak, falling after it (y grows downwards).
        QVERIFY2(b <= peak ? curve[b].y() <= curve[b - 1].y() + 0.01
                           : curve[b].y() >= curve[b - 1].y() - 0.01,
                 qPrintable(QStringLiteral("bin %1").arg(b)));
    }
    const double peakGames =
        std::exp((std::log(static_cast<double>(
                      DroughtHistogram::lowerEdge(static_cast<std::size_t>(peak)))) +
                  std::log(static_cast<double>(
                      DroughtHistogram::lowerEdge(static_cast<std::size_t>(peak) + 1)))) /
                 2);
    QVERIFY2(peakGames > denominator / 1.5 && peakGames < denominator * 1.5,
             qPrintable(QString::number(peakGames)));
    // Each point of the law stands over the middle of its bin's bar, the
    // droughts it is read against.
    int bars = 0;
    for (int b = 0; b < curve.size(); ++b) {
        const QRectF bar = chart->barRect(static_cast<std::size_t>(b));
        if (bar.isEmpty()) {
            continue;
        }
        ++bars;
        QVERIFY2(std::abs(curve[b].x() - bar.center().x()) < 0.5,
                 qPrintable(QStringLiteral("bin %1: the law at x %2, its bar from %3 to %4")
                                .arg(b)
                                .arg(curve[b].x())
                                .arg(bar.left())
                                .arg(bar.right())));
    }
    QVERIFY(bars > 0);
    // And the picture shows it there.
    const QImage image = grabbed(chart);
    QVERIFY(colourNear(image, curve[peak], chart::kGeometric));
}

// Droughts recorded so that each bin holds what a flat density of ln k puts
// in it (length k about 20,000 ln((k + 1) / k) times): every bar as high as
// the others, one-game bins and wide bins alike.
void TestDataWindow::flatDroughtsDrawFlat() {
    ScriptedRun run;
    run.settings.jackpotDenominator = 500;
    const std::int64_t longest = 600;
    std::vector<int> lengths;
    for (std::int64_t k = 1; k <= longest; ++k) {
        const auto times = std::llround(20000 * std::log(static_cast<double>(k + 1) / k));
        for (std::int64_t i = 0; i < times; ++i) {
            lengths.push_back(static_cast<int>(k));
        }
    }
    std::size_t next = 0;
    int left = lengths[0];
    run.play(std::accumulate(lengths.begin(), lengths.end(), 0), [&](int) {
        if (--left > 0) {
            return false;
        }
        if (++next < lengths.size()) {
            left = lengths[next];
        }
        return true;
    });
    Shown shown(run);
    DroughtChart* chart = shown.window.droughtChart();
    const std::size_t lastFull = DroughtHistogram::binOf(longest + 1) - 1;
    const double first = chart->barRect(0).height();
    QVERIFY(first > 20);
    for (std::size_t b = 0; b <= lastFull; ++b) {
        QVERIFY2(std::abs(chart->barRect(b).height() - first) <= 1,
                 qPrintable(QStringLiteral("bin %1: %2 against %3")
                                .arg(b)
                                .arg(chart->barRect(b).height())
                                .arg(first)));
    }
}

void TestDataWindow::droughtBarsCountTheDroughts() {
    // Droughts 1, 1, 5, 5, 5 and 300, then 60 games still open.
    ScriptedRun run;
    const QList<int> jackpots{1, 2, 7, 12, 17, 317};
    run.play(377, [&](int g) { return jackpots.contains(g); });
    QCOMPARE(run.statistics.openDrought(), std::int64_t{60});
    Shown shown(run);
    DroughtChart* chart = shown.window.droughtChart();
    const QImage image = grabbed(chart);
    const qreal dpr = image.devicePixelRatio();
    const QRectF plot = chart->plotRect();

    // A bar's height, read from the picture: the topmost bar pixel of its
    // middle column.
    const auto barHeight = [&](std::int64_t drought) {
        const QRectF bar = chart->barRect(DroughtHistogram::binOf(drought));
        if (bar.isEmpty()) {
            return 0.0;
        }
        const int x = static_cast<int>(bar.center().x() * dpr);
        const int bottom = static_cast<int>(plot.bottom() * dpr) - 1;
        int top = bottom + 1;
        for (int y = bottom; y > static_cast<int>(plot.top() * dpr); --y) {
            if (image.pixelColor(x, y) == chart::kBar) {
                top = y;
            }
        }
        return (bottom + 1 - top) / dpr;
    };
    // Each bar's area is its count: its height is the count over its width
    // in quarters of a doubling ([1, 2) is four, [5, 6) ln 1.2 / (ln 2 / 4)).
    const double quarter = std::log(2.0) / 4;
    const double perCount = barHeight(300) * std::log(323.0 / 272.0) / quarter;
    QVERIFY(perCount > 10);
    QVERIFY(std::abs(barHeight(1) - 2 * perCount / 4) <= 2);
    QVERIFY(std::abs(barHeight(5) - 3 * perCount * quarter / std::log(1.2)) <= 2);
    QCOMPARE(chart->barRect(DroughtHistogram::binOf(50)), QRectF());
    const int emptyX = static_cast<int>(chart->xOf(50.5) * dpr);
    QVERIFY(image.pixelColor(emptyX, static_cast<int>(plot.bottom() * dpr) - 2) != chart::kBar);
    // Longer droughts lie further right, the open one is marked at 60.
    QVERIFY(chart->xOf(300) > chart->xOf(60) && chart->xOf(60) > chart->xOf(5));
    QVERIFY(colourNear(image, QPointF(chart->xOf(60), plot.center().y()), chart::kOpenDrought));
}

void TestDataWindow::droughtSummaryAgreesWithTheStatistics_data() {
    QTest::addColumn<int>("games");
    QTest::addColumn<QList<int>>("jackpots");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("row");
    QTest::newRow("no jackpot yet") << 229 << QList<int>{}
        << QStringLiteral("はまり 0 回、最長 229 ゲーム、現在 229 ゲーム、線は設定 1/240 での見込み")
        << QStringLiteral("最長はまり: 229 ゲーム（現在 229 ゲーム）");
    QTest::newRow("the open one longest") << 300 << QList<int>{10, 40}
        << QStringLiteral("はまり 2 回、最長 260 ゲーム、現在 260 ゲーム、線は設定 1/240 での見込み")
        << QStringLiteral("最長はまり: 260 ゲーム（現在 260 ゲーム）");
    QTest::newRow("a closed one longest") << 300 << QList<int>{250, 280}
        << QStringLiteral("はまり 2 回、最長 250 ゲーム、現在 20 ゲーム、線は設定 1/240 での見込み")
        << QStringLiteral("最長はまり: 250 ゲーム（現在 20 ゲーム）");
}

// The drought chart tells a screen reader the longest drought the
// statistics name, the one still open counted.
void TestDataWindow::droughtSummaryAgreesWithTheStatistics() {
    QFETCH(int, games);
    QFETCH(QList<int>, jackpots);
    ScriptedRun run;
    run.play(games, [&](int g) { return jackpots.contains(g); });
    Shown shown(run);
    QTEST(shown.window.droughtChart()->accessibleDescription(), "summary");
    QTEST(shown.window.statisticsTexts()[10], "row");
}

// A short run whose settings went to 1/20 partway, its longest drought the
// one still open or one just ended, read at two refreshes (the second goes
// on from the chain the first kept): the chance of a drought at least that
// long, from the misses in a row it needs, computed here.
void TestDataWindow::droughtChanceOfAShortRun_data() {
    QTest::addColumn<int>("atDefaults"); // games at 1/240 first
    QTest::addColumn<int>("jackpotAt");  // 0: none
    QTest::addColumn<QString>("longest");
    QTest::addColumn<double>("chance");
    // 36 games, all misses but perhaps the last: 35 misses in games 1 .. 35.
    QTest::newRow("36 at 1/20, open") << 0 << 0 << QStringLiteral("36 ゲーム（現在 36 ゲーム）")
                                      << std::pow(0.95, 35);
    QTest::newRow("36 at 1/20, ended by a jackpot")
        << 0 << 36 << QStringLiteral("36 ゲーム（現在 0 ゲーム）") << std::pow(0.95, 35);
    QTest::newRow("10 at 1/240, then 26 at 1/20") << 10 << 0
        << QStringLiteral("36 ゲーム（現在 36 ゲーム）")
        << std::pow(239.0 / 240, 10) * std::pow(0.95, 25);
}

void TestDataWindow::droughtChanceOfAShortRun() {
    QFETCH(int, atDefaults);
    QFETCH(int, jackpotAt);
    QFETCH(QString, longest);
    QFETCH(double, chance);
    ScriptedRun run;
    run.play(atDefaults, [](int) { return false; });
    run.settings.jackpotDenominator = 20;
    const auto jackpot = [&](int g) { return g == jackpotAt; };
    run.play(30 - atDefaults, jackpot);
    Shown shown(run);
    run.play(6, jackpot);
    shown.window.refresh();
    const QStringList texts = shown.window.statisticsTexts();
    QCOMPARE(texts[10], QStringLiteral("最長はまり: ") + longest);
    QCOMPARE(texts[11], QStringLiteral("このはまり以上の確率: %1 %")
                            .arg(QLocale::c().toString(100 * chance, 'f', 2)));
}

void TestDataWindow::statisticsReadAsText() {
    ScriptedRun run;
    run.play(
        480, [](int g) { return g == 100 || g == 340; }, [](int g) { return g % 5 == 0; });
    Shown shown(run);
    shown.window.setFrameInterval(10);
    // The law's figures computed independently: 480 games at 1/240, 18
    // balls a game, from exact binomial sums.
    const QStringList expected{
        QStringLiteral("ゲーム数: 480 ゲーム"),
        QStringLiteral("当たり: 2 回（実測 1/240.0、設定 1/240）"),
        QStringLiteral("当たりの 95 % 区間: 1/66.4～1/874.6"),
        QStringLiteral("リーチ: 96 回（期待 95.0 回）"),
        QStringLiteral("出玉率: 92.6 %（期待 92.6 %）"),
        QStringLiteral("収支: −1,600 円"),
        QStringLiteral("収支の期待値: −1,600 円"),
        QStringLiteral("収支の 95 % の範囲: −21,600～28,400 円"),
        QStringLiteral("プラス収支の確率: 32.33 %"),
        QStringLiteral("この収支以上の確率: 59.46 %"),
        QStringLiteral("最長はまり: 240 ゲーム（現在 140 ゲーム）"),
        QStringLiteral("このはまり以上の確率: 73.67 %"),
        QStringLiteral("設定の区間: 1 区間"),
        QStringLiteral("速さ: 1 時間に 1,573 ゲーム"),
    };
    QCOMPARE(shown.window.statisticsTexts(), expected);
    // The stretch in full, to a screen reader and under the pointer.
    const auto* stretches = shown.window.findChild<QLabel*>(QStringLiteral("Statistics_12"));
    const QString line = QStringLiteral("1～480 ゲーム　1/240・1/5・18.5　当たり 2 回（期待 2.00 回）");
    // After what the figure means.
    QVERIFY(stretches->accessibleDescription().endsWith(QLatin1Char('\n') + line));
    QVERIFY(stretches->toolTip().endsWith(QStringLiteral("\n\n") + line));
    // Label and value are labels of their own, the value right-aligned; the
    // value's accessible name is the pair a screen reader reads.
    for (int i = 0; i < expected.size(); ++i) {
        auto* value = shown.window.findChild<QLabel*>(QStringLiteral("Statistics_%1").arg(i));
        auto* label = shown.window.findChild<QLabel*>(QStringLiteral("StatisticsLabel_%1").arg(i));
        QVERIFY(value != nullptr && label != nullptr);
        QCOMPARE(label->text() + QStringLiteral(": ") + value->text(), expected[i]);
        QVERIFY(value->alignment() & Qt::AlignRight);
        QVERIFY(value->geometry().left() > label->geometry().left());
    }
    shown.window.setPaused(true);
    QCOMPARE(shown.window.statisticsTexts().last(), QStringLiteral("速さ: 一時停止中"));
}

// Each stretch of settings a line: its games, jackpot, reach and spin
// efficiency, its jackpots and their expectation (games / denominator); a run
// of more stretches than the list shows names how many came before.
void TestDataWindow::stretchesOfSettingsListed_data() {
    QTest::addColumn<int>("stretches");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("firstLines");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("three") << 3 << QStringLiteral("設定の区間: 3 区間")
                           << QStringList{QStringLiteral("1～100 ゲーム　1/20・1/5・18.5　"
                                                         "当たり 5 回（期待 5.00 回）"),
                                          QStringLiteral("101～150 ゲーム　1/400・1/2・9.0　"
                                                         "当たり 0 回（期待 0.13 回）")}
                           << QStringLiteral("151～250 ゲーム　1/20・1/5・18.5　"
                                             "当たり 5 回（期待 5.00 回）");
    // 40 stretches: the 10 oldest go unlisted; the 11th is 1/400's (odd).
    QTest::newRow("forty") << 40 << QStringLiteral("設定の区間: 40 区間")
                           << QStringList{QStringLiteral("ほかに先の 10 区間"),
                                          QStringLiteral("501～550 ゲーム　1/20・1/5・18.5　"
                                                         "当たり 2 回（期待 2.50 回）")}
                           << QStringLiteral("1,951～2,000 ゲーム　1/400・1/2・9.0　"
                                             "当たり 0 回（期待 0.13 回）");
}

void TestDataWindow::stretchesOfSettingsListed() {
    QFETCH(int, stretches);
    QFETCH(QString, value);
    QFETCH(QStringList, firstLines);
    QFETCH(QString, lastLine);
    ScriptedRun run;
    const MachineSettings usual = run.settings;
    MachineSettings other = run.settings;
    storeSliderValues(other, {400, 2, 9, 10});
    for (int i = 0; i < stretches; ++i) {
        // The first and every even stretch at the defaults but at 1/20,
        // jackpots at every 20th game; the others 50 games without one.
        run.settings = i % 2 == 0 ? usual : other;
        run.settings.jackpotDenominator = i % 2 == 0 ? 20 : 400;
        const int games = stretches == 3 && i % 2 == 0 ? 100 : 50;
        run.play(games, [&](int g) { return i % 2 == 0 && g % 20 == 0; });
    }
    Shown shown(run);
    QCOMPARE(shown.window.statisticsTexts()[12], value);
    const auto* label = shown.window.findChild<QLabel*>(QStringLiteral("Statistics_12"));
    // After the sentence of what the figure means.
    const QStringList lines = label->accessibleDescription().split('\n').mid(1);
    QCOMPARE(lines.size(), std::min(stretches, kListedStretches) + (stretches > 30 ? 1 : 0));
    QCOMPARE(lines.mid(0, 2), firstLines);
    QCOMPARE(lines.last(), lastLine);
    QVERIFY(label->toolTip().endsWith(lines.join('\n')));
}

void TestDataWindow::paceFromTheSettings_data() {
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<QString>("pace");
    // 3,600,000 ms an hour over 228.889 frames a game at the defaults
    // (126 to stop the left and right drums, then a miss 74, a reach 218
    // and a jackpot 310.78 frames, by their chances), and over 229.84 at 1/20
    // (there a reach, jackpots aside, comes with 1/8 and a jackpot with 1/20).
    QTest::newRow("1 ms") << 1 << 240 << QStringLiteral("速さ: 1 時間に 15,728 ゲーム");
    QTest::newRow("10 ms") << 10 << 240 << QStringLiteral("速さ: 1 時間に 1,573 ゲーム");
    QTest::newRow("200 ms") << 200 << 240 << QStringLiteral("速さ: 1 時間に 79 ゲーム");
    QTest::newRow("1 ms at 1/20") << 1 << 20 << QStringLiteral("速さ: 1 時間に 15,663 ゲーム");
}

void TestDataWindow::paceFromTheSettings() {
    QFETCH(int, interval);
    QFETCH(int, denominator);
    ScriptedRun run;
    run.settings.jackpotDenominator = static_cast<std::int16_t>(denominator);
    Shown shown(run);
    shown.window.setFrameInterval(interval);
    QTEST(shown.window.statisticsTexts().last(), "pace");
}

void TestDataWindow::freshWindowShowsTheSettings() {
    ScriptedRun run;
    run.settings.jackpotDenominator = 20;
    run.settings.spinEfficiency = 10;
    Shown shown(run);
    const QStringList texts = shown.window.statisticsTexts();
    QCOMPARE(texts[0], QStringLiteral("ゲーム数: 0 ゲーム"));
    QCOMPARE(texts[1], QStringLiteral("当たり: 0 回（実測 1/—、設定 1/20）"));
    QCOMPARE(texts[2], QStringLiteral("当たりの 95 % 区間: 1/—～1/—"));
    // 4000 / 20 balls paid against 10 booked.
    QCOMPARE(texts[4], QStringLiteral("出玉率: —（期待 2,000.0 %）"));
    QCOMPARE(texts[7], QStringLiteral("収支の 95 % の範囲: 0～0 円"));
    // Zero in the middle of an empty graph.
    const SlumpGraph::Scale s = shown.window.slumpGraph()->scale();
    QCOMPARE(s.balance.low, -s.balance.high);
}

void TestDataWindow::buttonsAskTheOwner() {
    ScriptedRun run;
    Shown shown(run);
    QSignalSpy pause(&shown.window, &DataWindow::pauseToggled);
    QSignalSpy reset(&shown.window, &DataWindow::resetRequested);
    auto* pauseButton = shown.window.findChild<QPushButton*>(QStringLiteral("PauseButton"));
    QCOMPARE(pauseButton->text(), QStringLiteral("一時停止"));
    pauseButton->click();
    QCOMPARE(pause.count(), 1);
    // The owner answers; the button then offers to resume.
    QCOMPARE(pauseButton->text(), QStringLiteral("一時停止"));
    shown.window.setPaused(true);
    QCOMPARE(pauseButton->text(), QStringLiteral("再開"));
    shown.window.findChild<QPushButton*>(QStringLiteral("ResetButton"))->click();
    QCOMPARE(reset.count(), 1);
    // The main window's keys, offered here, reach the same commands; the
    // pause key is not the button.
    WindowCommands commands;
    commands.offerIn(shown.window);
    QSignalSpy pauseKey(commands.action(WindowCommands::Pause), &QAction::triggered);
    QSignalSpy help(commands.action(WindowCommands::Help), &QAction::triggered);
    QSignalSpy quit(commands.action(WindowCommands::Quit), &QAction::triggered);
    shown.window.activateWindow();
    QTest::keyClick(&shown.window, Qt::Key_Pause);
    QCOMPARE(pauseKey.count(), 1);
    QCOMPARE(pause.count(), 1);
    QTest::keyClick(&shown.window, Qt::Key_F1);
    QCOMPARE(help.count(), 1);
    QTest::keyClick(&shown.window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(quit.count(), 1);
    QCOMPARE(shown.window.windowTitle(), QStringLiteral("カラメリオのデータ"));
    QCOMPARE(shown.window.findChild<QPushButton*>(QStringLiteral("SaveButton"))->text(),
             QStringLiteral("画像を保存"));
}

void TestDataWindow::savesTheGraph() {
    ScriptedRun run;
    run.play(100, [](int g) { return g == 50; });
    Shown shown(run);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slump.png"));
    QVERIFY(shown.window.saveGraph(path));
    QImage saved(path);
    QCOMPARE(saved.size(), shown.window.slumpGraph()->size() * qApp->devicePixelRatio());
    QVERIFY(!shown.window.saveGraph(dir.filePath(QStringLiteral("missing/slump.png"))));
}

void TestDataWindow::idleWhileHidden() {
    ScriptedRun run;
    Shown shown(run);
    auto* timer = shown.window.findChild<QTimer*>(QStringLiteral("RefreshTimer"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 100); // ten times a second at most
    shown.window.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!timer->isActive());
    shown.window.setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(timer->isActive());
    shown.window.hide();
    QVERIFY(!timer->isActive());
}

void TestDataWindow::placedBesideTheMainWindow_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("stacked"); // the stacked layout's least size
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<bool>("compact");
    // The main window's frame is 569 x 191, its face and counters the left
    // 386 of it. The stacked layout wants 680 x 680 (or its least size,
    // where that is larger) and needs at least 400 x 300; the compact one
    // wants 440 x 560 and needs at least 360 x 320.
    const QSize least(400, 300);
    QTest::newRow("right on a wide screen")
        << QRect(100, 300, 569, 191) << QRect(0, 0, 1920, 1200) << least
        << QRect(669, 300, 680, 680) << false;
    QTest::newRow("right, raised to fit")
        << QRect(100, 900, 569, 191) << QRect(0, 0, 1920, 1200) << least
        << QRect(669, 520, 680, 680) << false;
    QTest::newRow("below when the right is narrow")
        << QRect(675, 100, 569, 191) << QRect(0, 0, 1920, 1200) << least
        << QRect(675, 291, 680, 680) << false;
    QTest::newRow("left when right and below are short")
        << QRect(700, 600, 569, 191) << QRect(0, 0, 1400, 1000) << least
        << QRect(20, 320, 680, 680) << false;
    QTest::newRow("above when only the top has room")
        << QRect(300, 800, 569, 191) << QRect(0, 0, 1400, 1000) << least
        << QRect(300, 120, 680, 680) << false;
    QTest::newRow("a panel's strip kept free")
        << QRect(100, 300, 569, 191) << QRect(0, 30, 1920, 1170) << least
        << QRect(669, 300, 680, 680) << false;
    QTest::newRow("another screen")
        << QRect(2020, 300, 569, 191) << QRect(1920, 0, 1920, 1200) << least
        << QRect(2589, 300, 680, 680) << false;
    QTest::newRow("shrunk to the right")
        << QRect(100, 100, 569, 191) << QRect(0, 0, 1200, 700) << least
        << QRect(669, 20, 531, 680) << false;
    // 1024 x 768 with the main window centred: no side holds the stacked
    // layout, none of the main window's the compact one; right of the
    // counters it fits, over the history, as wide as the room there.
    QTest::newRow("small screen") << QRect(228, 289, 569, 191) << QRect(0, 0, 1024, 768) << least
                                  << QRect(614, 208, 410, 560) << true;
    // Scale 2 on 1920 x 1200: 960 x 600.
    QTest::newRow("scaled screen") << QRect(196, 205, 569, 191) << QRect(0, 0, 960, 600) << least
                                   << QRect(582, 40, 378, 560) << true;
    // Scale 2 on 2560 x 1440: right of the main window is a little short of
    // the compact layout's least width; right of the counters it fits whole.
    QTest::newRow("scaled large screen")
        << QRect(355, 264, 569, 191) << QRect(0, 0, 1280, 720) << least
        << QRect(741, 160, 440, 560) << true;
    // Long numbers widen the stacked layout past the room on every side;
    // the compact one fits right of the main window, covering nothing.
    QTest::newRow("long numbers") << QRect(515, 404, 569, 191) << QRect(0, 0, 1600, 1000)
                                  << QSize(780, 500) << QRect(1084, 404, 440, 560) << true;
    // No side holds even the compact layout: the corner away from the main
    // window's middle.
    QTest::newRow("main window in the top left corner")
        << QRect(0, 0, 569, 191) << QRect(0, 0, 640, 400) << least << QRect(200, 0, 440, 400)
        << true;
}

void TestDataWindow::placedBesideTheMainWindow() {
    QFETCH(QRect, main);
    QFETCH(QRect, available);
    QFETCH(QSize, stacked);
    const QRect keep(main.topLeft(), QSize(386, main.height()));
    const Placement placed =
        placeBeside(main, keep, available, {QSize(680, 680).expandedTo(stacked), stacked},
                    {QSize(440, 560), QSize(360, 320)});
    QVERIFY(available.contains(placed.frame));
    QVERIFY(!placed.frame.intersects(keep) || QTest::currentDataTag() ==
                                                  QByteArray("main window in the top left corner"));
    QTEST(placed.frame, "placed");
    QTEST(placed.compact, "compact");
}

// A save dialog over /proc, where reading /proc/kmsg waits for the kernel's
// next message: the dialog lists it, names its type and draws its icon
// without reading it, so the program goes on (a watchdog ends the test
// should it hang). It needs the right to read that file.
void TestDataWindow::saveDialogReadsNothingItLists() {
    if (::access("/proc/kmsg", R_OK) != 0) {
        QSKIP("/proc/kmsg cannot be read here: nothing would block");
    }
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!done) {
            std::fputs("FAIL: the save dialog hung reading a file it lists\n", stderr);
            std::_Exit(1);
        }
    });
    {
        std::unique_ptr<QFileDialog> dialog(makeSaveDialog(nullptr, QStringLiteral("画像を保存"),
                                                           QStringLiteral("slump.png"),
                                                           QStringLiteral("PNG (*.png)")));
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        dialog->setViewMode(QFileDialog::Detail);
        dialog->setNameFilter(QStringLiteral("*"));
        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY(model != nullptr);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog->setDirectory(QStringLiteral("/proc"));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTRY_VERIFY_WITH_TIMEOUT(model->index(QStringLiteral("/proc/kmsg")).isValid(), 10000);
        const QModelIndex kmsg = model->index(QStringLiteral("/proc/kmsg"));
        // The type column and the icon, as the list shows them.
        QCOMPARE(model->data(kmsg.siblingAtColumn(2)).toString(), QStringLiteral("ファイル"));
        QVERIFY(!model->data(kmsg, Qt::DecorationRole).isNull());
        dialog->grab();
        QTest::qWait(300);
        QVERIFY(model->index(QStringLiteral("/proc/kmsg")).isValid());
    }
    done = true;
    watchdog.join();
}

// Qt's own texts in the save dialog and in a message box, in Japanese.
void TestDataWindow::qtDialogsSpeakJapanese() {
    QVERIFY(installQtTranslations());
    std::unique_ptr<QFileDialog> dialog(makeSaveDialog(nullptr, QStringLiteral("画像を保存"),
                                                       QStringLiteral("slump.png"),
                                                       QStringLiteral("PNG (*.png)")));
    QStringList texts;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        texts << button->text();
    }
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        texts << label->text();
    }
    QVERIFY2(texts.contains(QStringLiteral("保存(&S)")) &&
                 texts.contains(QStringLiteral("キャンセル")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("カラメリオのデータ"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

QTEST_MAIN(TestDataWindow)
#include "tst_data_window.moc"
