#include "windows/data/slump_graph.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/machine/money.h"
#include "core/statistics/run_statistics.h"

namespace karamerio {

namespace {

const QString kGamesTitle = QStringLiteral("総回転数（ゲーム）");
const QString kBalanceTitle = QStringLiteral("収支（円）");

const QString kBudgetName = QStringLiteral("予算");
const QString kTargetName = QStringLiteral("目標");

// The legend; the jackpots' mark is a dot or a tick, as they are drawn, and
// a plan's lines are named only where they are drawn.
QVector<chart::LegendEntry> legendOf(bool dots, bool budget, bool target) {
    QVector<chart::LegendEntry> legend{
        {chart::Mark::Line, chart::kBalance, QStringLiteral("実績")},
        {chart::Mark::DashedLine, chart::kExpected, QStringLiteral("期待値")},
        {chart::Mark::Area, chart::kBand, QStringLiteral("95 % の範囲")},
        {dots ? chart::Mark::Dot : chart::Mark::Tick, chart::kJackpot, QStringLiteral("大当たり")}};
    if (budget) {
        legend.push_back({chart::Mark::Line, chart::kBudgetLine, kBudgetName});
    }
    if (target) {
        legend.push_back({chart::Mark::Line, chart::kTargetLine, kTargetName});
    }
    return legend;
}

} // namespace

SlumpGraph::SlumpGraph(const RunStatistics& statistics, QWidget* parent)
    : QWidget(parent), statistics_(statistics) {
    setObjectName(QStringLiteral("SlumpGraph"));
    setAccessibleName(QStringLiteral("スランプグラフ"));
    setFont(chart::labelFont());
}

// Linear in both directions, with the balance axis turned because pixel y grows downwards. With an
// axis from -1,000 to 3,000, a balance of 0 lies a quarter of the way up. Both divisors must be
// above zero, which scale() ensures with at least one game and a span of at least 100.
QPointF SlumpGraph::Scale::at(double game, double value) const {
    return {plot.left() + plot.width() * game / games,
            plot.bottom() - plot.height() * (value - balance.low) / (balance.high - balance.low)};
}

// scale(), paintBand() and summary() all take their points from here, so the axis covers the very
// band that is drawn and described.
const std::vector<BandPoint>& SlumpGraph::band() const {
    return band_.points(statistics_.expectations());
}

void SlumpGraph::setLines(std::optional<std::int64_t> budget, std::optional<std::int64_t> target) {
    if (budget != budget_ || target != target_) {
        budget_ = budget;
        target_ = target;
        update();
    }
}

// The lowest and highest balance drawn: the run's, its band's, zero and the
// plan's lines.
std::pair<double, double> SlumpGraph::balanceExtent() const {
    const SlumpStore& store = statistics_.slump();
    double low = 0;
    double high = 0;
    if (store.size() > 0) {
        const SlumpBucket whole = store.whole();
        low = std::min<double>(low, static_cast<double>(whole.minBalance));
        high = std::max<double>(high, static_cast<double>(whole.maxBalance));
    }
    for (const BandPoint& p : band()) {
        low = std::min(low, static_cast<double>(p.low));
        high = std::max(high, static_cast<double>(p.high));
    }
    if (budget_) {
        low = std::min(low, -static_cast<double>(*budget_));
    }
    if (target_) {
        high = std::max(high, static_cast<double>(*target_));
    }
    if (store.games() == 0 && !budget_ && !target_) {
        // A fresh run: zero in the middle, a jackpot's worth either side.
        high = std::max(high, kBalancePerJackpot);
        low = -high;
    }
    if (high - low < 100) {
        high = low + 100;
    }
    return {low, high};
}

// The ticks follow the plot's size and the plot's margins follow the
// ticks' numbers: the margins grow until the numbers they must hold fit,
// which takes a pass or two (the margins only grow, so it ends).
SlumpGraph::Scale SlumpGraph::scale() const {
    Scale s;
    s.games = std::max<double>(1, static_cast<double>(statistics_.slump().games()));
    const auto [low, high] = balanceExtent();
    const QFontMetricsF metrics(font());
    chart::Surround surround{
        0, 0, metrics.horizontalAdvance(kBalanceTitle),
        chart::legendWidth(font(), legendOf(true, budget_.has_value(), target_.has_value()))};
    for (int pass = 0; pass < 4; ++pass) {
        s.plot = chart::plotArea(size(), font(), surround);
        const int ySteps = std::max(2, static_cast<int>(s.plot.height() / 40));
        s.balance = chart::niceAxis(low, high, ySteps);
        const int xSteps = std::max(2, static_cast<int>(s.plot.width() / 110));
        s.gameTicks.clear();
        for (const double tick : chart::niceTicks(0, s.games, xSteps)) {
            if (tick <= s.games) {
                s.gameTicks.push_back(tick);
            }
        }
        const double yNumbers = chart::widestNumber(font(), s.balance.ticks);
        const double xOverhang = chart::widestNumber(font(), s.gameTicks) / 2;
        if (yNumbers <= surround.yNumbers && xOverhang <= surround.xOverhang) {
            break;
        }
        surround.yNumbers = std::max(surround.yNumbers, yNumbers);
        surround.xOverhang = std::max(surround.xOverhang, xOverhang);
    }
    return s;
}

void SlumpGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter);
}

void SlumpGraph::paint(QPainter& painter) const {
    const Scale s = scale();
    painter.fillRect(rect(), chart::kBackground);
    painter.setFont(font());
    paintAxes(painter, s);
    paintBand(painter, s);
    paintLines(painter, s);
    const bool dots = paintBalance(painter, s);
    chart::drawLegend(painter, s.plot, legendOf(dots, budget_.has_value(), target_.has_value()));
    painter.setPen(chart::kFrame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(s.plot);
}

void SlumpGraph::paintAxes(QPainter& painter, const Scale& s) const {
    chart::drawHorizontalGrid(painter, s.plot, s.balance.ticks,
                              [&](double v) { return s.at(0, v).y(); });
    chart::drawVerticalGrid(painter, s.plot, s.gameTicks, [&](double g) { return s.at(g, 0).x(); });
    chart::drawAxisTitles(painter, s.plot, kGamesTitle, kBalanceTitle);
}

// The expected balance and its range at their points, joined by straight
// lines: every whole game while the run is short, so nothing is held flat
// between games.
void SlumpGraph::paintBand(QPainter& painter, const Scale& s) const {
    QPolygonF upper;
    QPolygonF lower;
    QPolygonF expected;
    for (const BandPoint& p : band()) {
        const double game = static_cast<double>(p.game);
        upper << s.at(game, static_cast<double>(p.high));
        // The lower edge is collected backwards, so that upper + lower runs out along the top and
        // home along the bottom. In forward order the outline would cross itself.
        lower.prepend(s.at(game, static_cast<double>(p.low)));
        expected << s.at(game, p.mean);
    }
    painter.save();
    painter.setClipRect(s.plot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(chart::kBand);
    painter.drawPolygon(upper + lower);
    painter.setPen(QPen(chart::kExpected, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(expected);
    painter.setPen(QPen(chart::kText, 1));
    // Drawn after the band, which would otherwise cover it.
    painter.drawLine(s.at(0, 0), s.at(s.games, 0)); // the zero line
    painter.restore();
}

// The plan's lines across the whole run, under the balance.
void SlumpGraph::paintLines(QPainter& painter, const Scale& s) const {
    painter.save();
    painter.setClipRect(s.plot);
    if (budget_) {
        painter.setPen(QPen(chart::kBudgetLine, 2));
        const double y = -static_cast<double>(*budget_);
        painter.drawLine(s.at(0, y), s.at(s.games, y));
    }
    if (target_) {
        painter.setPen(QPen(chart::kTargetLine, 2));
        const double y = static_cast<double>(*target_);
        painter.drawLine(s.at(0, y), s.at(s.games, y));
    }
    painter.restore();
}

// The balance: each bucket's range and last value. Buckets that fall in one
// device pixel column are drawn as one: the range of them all, then the
// last; so a paint costs at most a few segments a column however many games
// the run has.
bool SlumpGraph::paintBalance(QPainter& painter, const Scale& s) const {
    const SlumpStore& store = statistics_.slump();
    const double dpr = devicePixelRatioF();
    // Works in device pixels, not widget units: at a ratio of 2, x = 100.4 falls in column 200 and
    // x = 100.6 in column 201.
    const auto columnOf = [&](std::size_t bucket) {
        return static_cast<long long>(
            std::floor(s.at(static_cast<double>(store.lastGame(bucket)), 0).x() * dpr));
    };
    QPolygonF line;
    QVector<QLineF> ranges;
    QVector<QPointF> jackpots;
    // The line begins at game 0 with a balance of 0, ahead of the first bucket.
    line << s.at(0, 0);
    std::size_t b = 0;
    while (b < store.size()) {
        const long long column = columnOf(b);
        SlumpBucket group = store.bucket(b);
        // A lone bucket of one game has a single balance and needs no range; longer buckets, and
        // any merged below, may have moved up and down inside.
        bool ranged = store.gamesPerBucket() > 1;
        std::size_t last = b;
        // Buckets are in order of play, so those sharing a column are neighbours and a look ahead
        // finds them all. The later bucket is merged second, keeping the group in that order.
        while (last + 1 < store.size() && columnOf(last + 1) == column) {
            ++last;
            group = mergeBuckets(group, store.bucket(last));
            ranged = true;
        }
        // The whole group is placed at the game of its last bucket, where its final balance
        // belongs.
        const double game = static_cast<double>(store.lastGame(last));
        if (ranged && group.minBalance != group.maxBalance) {
            ranges << QLineF(s.at(game, static_cast<double>(group.minBalance)),
                             s.at(game, static_cast<double>(group.maxBalance)));
        }
        line << s.at(game, static_cast<double>(group.lastBalance));
        if (group.jackpots > 0) {
            // A jackpot lifts the balance: its mark sits at the column's top.
            jackpots << s.at(game,
                             static_cast<double>(ranged ? group.maxBalance : group.lastBalance));
        }
        // Continues behind the group just drawn; `last` is at least b, so the loop moves on at
        // every turn.
        b = last + 1;
    }
    painter.save();
    // Widened by a dot's radius, so that marks on the plot's edge, such as one at the newest game,
    // are not cut in half.
    painter.setClipRect(s.plot.adjusted(-kDotRadius, -kDotRadius, kDotRadius + 1, kDotRadius));
    // The dots under the line, so that the line runs on through them.
    if (jackpots.size() <= kMostDots) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(chart::kJackpot);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const QPointF& p : jackpots) {
            painter.drawEllipse(p, kDotRadius, kDotRadius);
        }
    } else {
        // Too many to tell apart as dots: a tick a column along the top.
        painter.setPen(QPen(chart::kJackpot, 1));
        for (const QPointF& p : jackpots) {
            painter.drawLine(QPointF(p.x(), s.plot.top() + 1), QPointF(p.x(), s.plot.top() + 6));
        }
    }
    // Off again for the thin lines, which would blur across neighbouring pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(chart::kBalance, 1));
    painter.setBrush(Qt::NoBrush);
    // Ranges first, then the line through the last balances on top of them.
    painter.drawLines(ranges);
    painter.drawPolyline(line);
    painter.restore();
    // The same test as the one that chose the marks above; the two must stay alike, or the legend
    // would show the wrong sample.
    return jackpots.size() <= kMostDots;
}

QString SlumpGraph::summary() const {
    const BandPoint last = band().empty() ? BandPoint{} : band().back();
    QString lines;
    if (budget_) {
        lines += QStringLiteral("、%1 %2 円").arg(kBudgetName, chart::groupedNumber(-*budget_));
    }
    if (target_) {
        lines += QStringLiteral("、%1 %2 円").arg(kTargetName, chart::groupedNumber(*target_));
    }
    return QStringLiteral(
               "%1 ゲーム、収支 %2 円、期待値 %3 円、95 % の範囲 %4～%5 円、大当たり %6 回")
        .arg(chart::groupedNumber(statistics_.games()), chart::groupedNumber(statistics_.balance()),
             chart::groupedNumber(std::llround(last.mean)), chart::groupedNumber(last.low),
             chart::groupedNumber(last.high), chart::groupedNumber(statistics_.jackpots())) +
           lines;
}

} // namespace karamerio
