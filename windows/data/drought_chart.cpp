#include "windows/data/drought_chart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/statistics/run_statistics.h"
#include "windows/data/chart_axes.h"

namespace karamerio {

DroughtChart::DroughtChart(const RunStatistics& statistics, const MachineSettings& settings,
                           QWidget* parent)
    : QWidget(parent), statistics_(statistics), settings_(settings) {
    setObjectName(QStringLiteral("DroughtChart"));
    setAccessibleName(QStringLiteral("はまりの分布"));
    setFont(chart::labelFont());
}

QRectF DroughtChart::plotRect() const {
    const QFontMetricsF metrics(font());
    const double left = metrics.horizontalAdvance(QStringLiteral("000,000")) + 8;
    const double top = metrics.height() + 6;
    const double bottom = 2 * metrics.height() + 8;
    return QRectF(left, top, std::max(10.0, width() - left - 12),
                  std::max(10.0, height() - top - bottom));
}

double DroughtChart::expectedCount(std::size_t bin) const {
    const double p = 1.0 / std::max(1, static_cast<int>(settings_.jackpotDenominator));
    return static_cast<double>(statistics_.droughts().droughts()) *
           geometricShare(p, DroughtHistogram::lowerEdge(bin),
                          DroughtHistogram::lowerEdge(bin + 1));
}

DroughtChart::Range DroughtChart::range() const {
    const DroughtHistogram& h = statistics_.droughts();
    // Wide enough for the longest drought, the open one and the geometric
    // tail to eight times the mean.
    std::size_t last =
        DroughtHistogram::binOf(8 * std::max(1, static_cast<int>(settings_.jackpotDenominator)));
    last = std::max(last, DroughtHistogram::binOf(std::max<std::int64_t>(1, h.longest())));
    last = std::max(last,
                    DroughtHistogram::binOf(std::max<std::int64_t>(1, statistics_.openDrought())));
    Range r;
    r.bins = std::min(DroughtHistogram::kBinCount, last + 1);
    double most = 1;
    for (std::size_t b = 0; b < r.bins; ++b) {
        most = std::max({most, static_cast<double>(h.count(b)), expectedCount(b)});
    }
    r.top = chart::niceTicks(0, most * 1.05, 4).back();
    return r;
}

double DroughtChart::xOf(double games, const Range& r) const {
    const QRectF plot = plotRect();
    const double end = std::log(static_cast<double>(DroughtHistogram::lowerEdge(r.bins)));
    return plot.left() + plot.width() * std::log(std::max(1.0, games)) / end;
}

QRectF DroughtChart::barRect(std::size_t bin, const Range& r) const {
    const std::int64_t count = statistics_.droughts().count(bin);
    if (bin >= r.bins || count == 0) {
        return {};
    }
    const QRectF plot = plotRect();
    const double left = xOf(static_cast<double>(DroughtHistogram::lowerEdge(bin)), r);
    const double right = xOf(static_cast<double>(DroughtHistogram::lowerEdge(bin + 1)), r);
    const double height = plot.height() * static_cast<double>(count) / r.top;
    return QRectF(left, plot.bottom() - height, right - left, height);
}

void DroughtChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter);
}

void DroughtChart::paint(QPainter& painter) const {
    const Range r = range();
    const QRectF plot = plotRect();
    const QFontMetricsF metrics(font());
    painter.fillRect(rect(), chart::kBackground);
    painter.setFont(font());

    for (const double tick : chart::niceTicks(0, r.top, 4)) {
        const double y = plot.bottom() - plot.height() * tick / r.top;
        painter.setPen(chart::kGrid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(chart::kText);
        painter.drawText(QRectF(0, y - metrics.height() / 2, plot.left() - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         chart::groupedNumber(static_cast<qint64>(tick)));
    }
    const double end = static_cast<double>(DroughtHistogram::lowerEdge(r.bins));
    for (double decade = 1; decade <= end; decade *= 10) {
        const double x = xOf(decade, r);
        painter.setPen(chart::kGrid);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(chart::kText);
        painter.drawText(QRectF(x - 60, plot.bottom() + 2, 120, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop,
                         chart::groupedNumber(static_cast<qint64>(decade)));
    }
    chart::drawAxisTitles(painter, plot, QStringLiteral("はまり（ゲーム数、対数目盛）"),
                          QStringLiteral("回数（線は設定どおりの幾何分布）"));

    painter.setPen(Qt::NoPen);
    painter.setBrush(chart::kBar);
    for (std::size_t b = 0; b < r.bins; ++b) {
        const QRectF bar = barRect(b, r);
        if (!bar.isEmpty()) {
            painter.drawRect(bar);
        }
    }

    if (statistics_.droughts().droughts() > 0) {
        // Each bin's expected count at its middle on the log axis.
        QPolygonF curve;
        for (std::size_t b = 0; b < r.bins; ++b) {
            const double lo = xOf(static_cast<double>(DroughtHistogram::lowerEdge(b)), r);
            const double hi = xOf(static_cast<double>(DroughtHistogram::lowerEdge(b + 1)), r);
            curve << QPointF((lo + hi) / 2,
                             plot.bottom() - plot.height() * expectedCount(b) / r.top);
        }
        painter.setPen(QPen(chart::kGeometric, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawPolyline(curve);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    const double open =
        xOf(static_cast<double>(std::max<std::int64_t>(1, statistics_.openDrought())), r);
    painter.setPen(QPen(chart::kOpenDrought, 2));
    painter.drawLine(QPointF(open, plot.top()), QPointF(open, plot.bottom()));
    painter.drawText(QPointF(open + 3, plot.top() + metrics.ascent()), QStringLiteral("現在"));

    painter.setPen(chart::kFrame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
}

} // namespace karamerio
