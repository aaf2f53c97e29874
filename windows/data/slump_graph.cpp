#include "windows/data/slump_graph.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/machine/money.h"
#include "core/statistics/run_statistics.h"
#include "windows/data/chart_axes.h"

namespace karamerio {

namespace {

struct Expected {
    double balance;
    double spread; // two standard deviations
};

Expected expectedAt(const RunStatistics& statistics, double game) {
    const ExpectedTotals t = statistics.expectations().totalsAt(static_cast<std::int64_t>(game));
    return {kBalancePerBall * (t.ballsPaid - t.ballsBooked),
            2 * kBalancePerJackpot * std::sqrt(std::max(0.0, t.jackpotVariance))};
}

// The margins around the plot, from the lettering's size.
QRectF plotArea(const QSize& size, const QFont& font) {
    const QFontMetricsF metrics(font);
    const double left = metrics.horizontalAdvance(QStringLiteral("-00,000,000")) + 8;
    const double top = metrics.height() + 6 + SlumpGraph::kMarkHeight;
    const double bottom = 2 * metrics.height() + 8;
    return QRectF(left, top, std::max(10.0, size.width() - left - 12),
                  std::max(10.0, size.height() - top - bottom));
}

} // namespace

SlumpGraph::SlumpGraph(const RunStatistics& statistics, QWidget* parent)
    : QWidget(parent), statistics_(statistics) {
    setObjectName(QStringLiteral("SlumpGraph"));
    setAccessibleName(QStringLiteral("スランプグラフ"));
    setFont(chart::labelFont());
}

QPointF SlumpGraph::Scale::at(double game, double balance) const {
    return {plot.left() + plot.width() * game / games,
            plot.bottom() - plot.height() * (balance - low) / (high - low)};
}

SlumpGraph::Scale SlumpGraph::scale() const {
    Scale s;
    s.plot = plotArea(size(), font());
    const SlumpStore& store = statistics_.slump();
    s.games = std::max<double>(1, static_cast<double>(store.games()));
    double low = 0;
    double high = 0;
    if (store.size() > 0) {
        const SlumpBucket whole = store.whole();
        low = std::min<double>(low, static_cast<double>(whole.minBalance));
        high = std::max<double>(high, static_cast<double>(whole.maxBalance));
    }
    // The band widens with the games; its ends at the last game bound it
    // except after a change of settings, so it is sampled along the run.
    for (int i = 1; i <= 16; ++i) {
        const Expected e = expectedAt(statistics_, s.games * i / 16);
        low = std::min(low, e.balance - e.spread);
        high = std::max(high, e.balance + e.spread);
    }
    if (high - low < 100) {
        high = low + 100;
    }
    const QVector<double> ticks = chart::niceTicks(low, high, 6);
    s.low = ticks.front();
    s.high = ticks.back();
    return s;
}

void SlumpGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter);
}

void SlumpGraph::paint(QPainter& painter) const {
    const Scale s = scale();
    const QRectF& plot = s.plot;
    painter.fillRect(rect(), chart::kBackground);
    painter.setFont(font());
    const QFontMetricsF metrics(font());

    // The band and the expected line, a sample every few pixels (the band
    // is smooth): inside a stretch of settings the balance and the variance
    // both grow linearly.
    const int columns = std::max(2, static_cast<int>(plot.width() / 3));
    QPolygonF upper;
    QPolygonF lower;
    QPolygonF expected;
    // The kinks where the settings changed are sampled exactly.
    std::vector<double> samples;
    for (int c = 0; c <= columns; ++c) {
        samples.push_back(s.games * c / columns);
    }
    const ExpectationLedger& ledger = statistics_.expectations();
    for (std::size_t i = 1; i < ledger.stretchCount(); ++i) {
        samples.push_back(static_cast<double>(ledger.stretchStart(i)));
    }
    std::sort(samples.begin(), samples.end());
    for (const double game : samples) {
        const Expected e = expectedAt(statistics_, game);
        upper << s.at(game, e.balance + e.spread);
        lower.prepend(s.at(game, e.balance - e.spread));
        expected << s.at(game, e.balance);
    }
    painter.save();
    painter.setClipRect(plot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(chart::kBand);
    painter.drawPolygon(upper + lower);
    painter.restore();

    // The grid and the numbers of both axes.
    painter.setPen(chart::kGrid);
    for (const double tick : chart::niceTicks(s.low, s.high, 6)) {
        const double y = s.at(0, tick).y();
        painter.setPen(chart::kGrid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(chart::kText);
        const QString text = chart::groupedNumber(static_cast<qint64>(tick));
        painter.drawText(QRectF(0, y - metrics.height() / 2, plot.left() - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
    const int xSteps = std::max(2, static_cast<int>(plot.width() / 110));
    for (const double tick : chart::niceTicks(0, s.games, xSteps)) {
        if (tick > s.games * 1.0001) {
            break;
        }
        const double x = s.at(tick, 0).x();
        painter.setPen(chart::kGrid);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(chart::kText);
        const QString text = chart::groupedNumber(static_cast<qint64>(tick));
        painter.drawText(QRectF(x - 60, plot.bottom() + 2, 120, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
    chart::drawAxisTitles(painter, plot, QStringLiteral("ゲーム数"),
                          QStringLiteral("収支（期待値と ±2σ の帯）"));

    painter.save();
    painter.setClipRect(plot.adjusted(0, -kMarkHeight - 1, 1, 1));
    QPen expectedPen(chart::kExpected, 1, Qt::DashLine);
    painter.setPen(expectedPen);
    painter.drawPolyline(expected);
    painter.setPen(QPen(chart::kText, 1));
    painter.drawLine(s.at(0, 0), s.at(s.games, 0)); // the zero line

    // The balance: each bucket's range and last value. Buckets that fall in
    // one device pixel column are drawn as one: the range of them all, then
    // the last; so a paint costs at most a few segments a column however
    // many games the run has.
    const SlumpStore& store = statistics_.slump();
    const double dpr = devicePixelRatioF();
    QPolygonF line;
    QVector<QLineF> ranges;
    QVector<QLineF> marks;
    line << s.at(0, 0);
    std::size_t b = 0;
    while (b < store.size()) {
        const double first = s.at(static_cast<double>(store.lastGame(b)), 0).x();
        const auto column = static_cast<long long>(std::floor(first * dpr));
        SlumpBucket group = store.bucket(b);
        bool ranged = store.gamesPerBucket() > 1;
        std::size_t last = b;
        while (last + 1 < store.size() &&
               static_cast<long long>(std::floor(
                   s.at(static_cast<double>(store.lastGame(last + 1)), 0).x() * dpr)) == column) {
            ++last;
            group = mergeBuckets(group, store.bucket(last));
            ranged = true;
        }
        const double x = s.at(static_cast<double>(store.lastGame(last)), 0).x();
        if (ranged && group.minBalance != group.maxBalance) {
            ranges << QLineF(s.at(static_cast<double>(store.lastGame(last)),
                                  static_cast<double>(group.minBalance)),
                             s.at(static_cast<double>(store.lastGame(last)),
                                  static_cast<double>(group.maxBalance)));
        }
        line << s.at(static_cast<double>(store.lastGame(last)),
                     static_cast<double>(group.lastBalance));
        if (group.jackpots > 0) {
            // The jackpots, as short red marks above the plot at their games.
            marks << QLineF(QPointF(x, plot.top() - kMarkHeight), QPointF(x, plot.top() - 1));
        }
        b = last + 1;
    }
    painter.setPen(QPen(chart::kBalance, 1));
    painter.drawLines(ranges);
    painter.drawPolyline(line);
    painter.setPen(QPen(chart::kJackpot, 1));
    painter.drawLines(marks);
    painter.restore();

    painter.setPen(chart::kFrame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
}

} // namespace karamerio
