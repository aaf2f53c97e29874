/*
 * Draws how long the finished droughts were, as bars over a logarithmic axis, with the curve the
 * odds played would lead one to expect and a line for the drought still open. range() fixes the
 * bins shown, the axes and the plot from the record and the widget's size; paint() works it out
 * once and hands it to the helpers, so that bars, curve and grid share one scale. odds() feeds the
 * range, the curve and the caption alike. Nothing is kept between paintings, so an update() is
 * enough to show a changed record.
 */
#include "windows/data/drought_chart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/statistics/run_statistics.h"
#include "windows/data/chart_axes.h"
#include "windows/data/statistics_text.h"

namespace karamerio {

namespace {

const QString kNow = QStringLiteral("現在");
// Plain words: the tooltip says how the lengths are binned and drawn.
const QString kCountTitle = QStringLiteral("回数（長さの区間ごと）");

// The N of "1/N", rounded to the nearest whole number and at least 1: odds of 1/319.7 give 320.
// The probability must be above 0.
int denominatorOf(double probability) {
    return std::max(1, static_cast<int>(std::lround(1 / probability)));
}

} // namespace

// Gives at least one stretch even before the first game, which lawCaption() needs to name a
// denominator. The lower limit of 1 keeps a denominator of 0 from being divided by.
OddsHistory DroughtChart::odds() const {
    const ExpectationLedger& ledger = statistics_.expectations();
    if (ledger.games() == 0) {
        // Before the first game, the settings in force.
        OddsHistory now;
        now.played.push_back({1, 1.0 / std::max(1, static_cast<int>(settings_.jackpotDenominator))});
        return now;
    }
    return ledger.oddsUpTo(ledger.games());
}

// Rarest means the greatest denominator, and 0 stands for none seen yet. Stretches at 1/99 and
// 1/319 are named as a span from 1/99 to 1/319; those that round to the same number are named
// once.
QString DroughtChart::lawCaption() const {
    const OddsHistory played = odds();
    int rarest = 0;
    int commonest = 0;
    for (const JackpotStretch& s : played.played) {
        const int d = denominatorOf(s.probability);
        rarest = rarest == 0 ? d : std::max(rarest, d);
        commonest = commonest == 0 ? d : std::min(commonest, d);
    }
    const QString approximate = played.countKnown ? QString() : QStringLiteral("（近似）");
    if (rarest == commonest) {
        return QStringLiteral("設定 1/%1 での見込み").arg(rarest) + approximate;
    }
    return QStringLiteral("設定 1/%1～1/%2 を合わせた見込み").arg(commonest).arg(rarest) +
           approximate;
}

DroughtChart::DroughtChart(const RunStatistics& statistics, const MachineSettings& settings,
                           QWidget* parent)
    : QWidget(parent), statistics_(statistics), settings_(settings) {
    setObjectName(QStringLiteral("DroughtChart"));
    setAccessibleName(QStringLiteral("はまりの分布"));
    // The widget's own font is used both to measure in range() and to draw in paint(), so the room
    // reserved fits the lettering.
    setFont(chart::labelFont());
}

QRectF DroughtChart::plotRect() const {
    return range().plot;
}

// Bins differ in width on the logarithmic axis, so a count is scaled to the nominal width and a
// bar's area, not its height, stands for the count. With 3 droughts in a bin half as wide as
// nominal, the height is 6.
double DroughtChart::shownHeight(std::size_t bin, double count) {
    return count * DroughtHistogram::nominalLogWidth() / DroughtHistogram::logWidth(bin);
}

// The finished droughts times the share of them the odds put between this bin's edges: 200
// droughts and a share of 0.05 make 10.
double DroughtChart::expectedCount(std::size_t bin, const OddsHistory& played) const {
    return static_cast<double>(statistics_.droughts().droughts()) *
           mixedShare(played.played, DroughtHistogram::lowerEdge(bin),
                      DroughtHistogram::lowerEdge(bin + 1));
}

DroughtChart::Range DroughtChart::range() const {
    const DroughtHistogram& h = statistics_.droughts();
    // Wide enough for the longest drought, the open one and the geometric
    // tail to eight times the mean.
    const OddsHistory played = odds();
    double rarest = 1;
    for (const JackpotStretch& s : played.played) {
        rarest = std::min(rarest, s.probability);
    }
    // For a rarest setting of 1/319 the axis reaches at least the bin of 8 × 319 = 2,552 games.
    // The lengths below are raised to 1, as a length of 0 has no place on a logarithmic axis.
    std::size_t last = DroughtHistogram::binOf(8 * denominatorOf(rarest));
    last = std::max(last, DroughtHistogram::binOf(std::max<std::int64_t>(1, h.longest())));
    last = std::max(last,
                    DroughtHistogram::binOf(std::max<std::int64_t>(1, statistics_.openDrought())));
    Range r;
    r.bins = std::min(DroughtHistogram::kBinCount, last + 1);
    // Starting at 1 keeps the axis from having no height before the first drought; yOf() divides
    // by its top. Bars and curve are both measured, so neither rises out of the plot.
    double most = 1;
    for (std::size_t b = 0; b < r.bins; ++b) {
        most = std::max({most, shownHeight(b, static_cast<double>(h.count(b))),
                         shownHeight(b, expectedCount(b, played))});
    }
    const chart::Axis axis = chart::niceAxis(0, most * 1.05, 4);
    r.top = axis.high;
    r.ticks = axis.ticks;
    // Decades labelled, and 2 and 5 times them as minor ticks, labelled too
    // where the plot is wide.
    const double end = static_cast<double>(DroughtHistogram::lowerEdge(r.bins));
    // With the right edge at 4,000 the decades are 1, 10, 100 and 1,000. The minor ticks then run
    // to 5,000, and the one past the edge is left out by the grid drawing.
    for (double decade = 1; decade <= end; decade *= 10) {
        r.decades << decade;
        r.minor << 2 * decade << 5 * decade;
    }
    // Any of them may stand at the right edge: room for half the widest.
    const QFontMetricsF metrics(font());
    const chart::Surround surround{
        chart::widestNumber(font(), r.ticks),
        chart::widestNumber(font(), r.decades + r.minor) / 2,
        metrics.horizontalAdvance(kCountTitle), chart::legendWidth(font(), legend())};
    r.plot = chart::plotArea(size(), font(), surround);
    return r;
}

// Used to measure in range() and to draw in paintAxes(), so the width reserved is that of the
// entries drawn.
QVector<chart::LegendEntry> DroughtChart::legend() const {
    return {{chart::Mark::Bar, chart::kBar, QStringLiteral("実績")},
            {chart::Mark::Line, chart::kGeometric, lawCaption()},
            {chart::Mark::Line, chart::kOpenDrought, kNow}};
}

// One game lies on the left edge, since its logarithm is 0, and anything less is put there too.
// With the right edge at 1,000 games, 10 games lie a third of the way across.
double DroughtChart::xOf(double games, const Range& r) const {
    const QRectF& plot = r.plot;
    const double end = std::log(static_cast<double>(DroughtHistogram::lowerEdge(r.bins)));
    return plot.left() + plot.width() * std::log(std::max(1.0, games)) / end;
}

double DroughtChart::yOf(double height, const Range& r) const {
    const QRectF& plot = r.plot;
    // Pixels grow downwards, so the height is taken off the bottom: 0 lies on the bottom edge and
    // r.top on the top one.
    return plot.bottom() - plot.height() * height / r.top;
}

// An empty rectangle means no bar, either because the bin is beyond the range or because no
// drought fell into it.
QRectF DroughtChart::barRect(std::size_t bin, const Range& r) const {
    const std::int64_t count = statistics_.droughts().count(bin);
    if (bin >= r.bins || count == 0) {
        return {};
    }
    const QRectF& plot = r.plot;
    const double left = xOf(static_cast<double>(DroughtHistogram::lowerEdge(bin)), r);
    const double right = xOf(static_cast<double>(DroughtHistogram::lowerEdge(bin + 1)), r);
    const double top = yOf(shownHeight(bin, static_cast<double>(count)), r);
    return QRectF(left, top, right - left, plot.bottom() - top);
}

// One point a bin, midway between its edges in pixels, scaled like the bars so that the two can be
// compared. Without a finished drought the expected counts would all be 0, so there is no curve.
QPolygonF DroughtChart::lawCurve(const Range& r) const {
    QPolygonF curve;
    if (statistics_.droughts().droughts() == 0) {
        return curve;
    }
    const OddsHistory played = odds();
    for (std::size_t b = 0; b < r.bins; ++b) {
        const double lo = xOf(static_cast<double>(DroughtHistogram::lowerEdge(b)), r);
        const double hi = xOf(static_cast<double>(DroughtHistogram::lowerEdge(b + 1)), r);
        curve << QPointF((lo + hi) / 2, yOf(shownHeight(b, expectedCount(b, played)), r));
    }
    return curve;
}

void DroughtChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter);
}

void DroughtChart::paintAxes(QPainter& painter, const Range& r) const {
    const QRectF& plot = r.plot;
    chart::drawHorizontalGrid(painter, plot, r.ticks, [&](double v) { return yOf(v, r); });
    const auto x = [&](double g) { return xOf(g, r); };
    // The minor lines go first, so the decades are drawn over them. Their numbers need a plot
    // wider than 400 pixels.
    chart::drawVerticalGrid(painter, plot, r.minor, x, chart::kMinorGrid, plot.width() > 400);
    chart::drawVerticalGrid(painter, plot, r.decades, x);
    chart::drawAxisTitles(painter, plot, QStringLiteral("はまりの長さ（ゲーム）"), kCountTitle);
    chart::drawLegend(painter, plot, legend());
}

// The order is that of the layers: background, grid, bars, curve, the open drought's line, and the
// frame over their ends.
void DroughtChart::paint(QPainter& painter) const {
    const Range r = range();
    const QRectF& plot = r.plot;
    const QFontMetricsF metrics(font());
    painter.fillRect(rect(), chart::kBackground);
    painter.setFont(font());
    paintAxes(painter, r);

    painter.setPen(Qt::NoPen);
    painter.setBrush(chart::kBar);
    for (std::size_t b = 0; b < r.bins; ++b) {
        const QRectF bar = barRect(b, r);
        if (!bar.isEmpty()) {
            painter.drawRect(bar);
        }
    }

    const QPolygonF curve = lawCurve(r);
    if (!curve.isEmpty()) {
        // Saving and restoring confine the clip and the smoothing to the curve; the straight lines
        // after it are drawn without them.
        painter.save();
        painter.setClipRect(plot);
        painter.setPen(QPen(chart::kGeometric, 2));
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawPolyline(curve);
        painter.restore();
    }

    // An open drought of 0 games is drawn at 1, on the left edge.
    const double open =
        xOf(static_cast<double>(std::max<std::int64_t>(1, statistics_.openDrought())), r);
    painter.setPen(QPen(chart::kOpenDrought, 2));
    painter.drawLine(QPointF(open, plot.top()), QPointF(open, plot.bottom()));
    // Its name beside it, on the left where the plot's edge leaves no room
    // on the right.
    const double nameWidth = metrics.horizontalAdvance(kNow);
    // With the plot's right edge at 500, the line at 480 and a name 24 wide, the right side would
    // need 507, so the name starts at 453.
    const double nameLeft = open + 3 + nameWidth <= plot.right() ? open + 3 : open - 3 - nameWidth;
    painter.drawText(QPointF(nameLeft, plot.top() + metrics.ascent()), kNow);

    painter.setPen(chart::kFrame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
}

// The chart in words, for those who cannot see it. The four texts are filled in by one call, so a
// percent sign within one of them is not taken for a place marker.
QString DroughtChart::summary() const {
    const DroughtHistogram& h = statistics_.droughts();
    return QStringLiteral("はまり %1 回、最長 %2 ゲーム、現在 %3 ゲーム、線は%4")
        .arg(chart::groupedNumber(h.droughts()), chart::groupedNumber(longestDrought(statistics_)),
             chart::groupedNumber(statistics_.openDrought()), lawCaption());
}

} // namespace karamerio
