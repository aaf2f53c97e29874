/*
 * Chooses round tick values for a chart's axes, reserves room round the plot for its texts, and
 * paints grid, titles and legend there. niceAxis() stretches an axis to its outermost ticks, and
 * plotArea() turns measured text widths into margins. The drawing functions take the resulting
 * rectangle and place their texts relative to it, with the painter's current font. That font has
 * to match the one used for measuring, or texts outgrow their margins. The gap constants are
 * shared by measuring and drawing for the same reason.
 */
#include "windows/data/chart_axes.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "windows/common/fonts.h"

namespace karamerio::chart {

namespace {

// Built once, on the first call; digit grouping does not follow the user's locale.
const QLocale& numberLocale() {
    static const QLocale locale(QLocale::Japanese, QLocale::Japan);
    return locale;
}

const QChar kMinus(0x2212);

// Swaps only a leading ASCII hyphen; a text that starts with anything else passes unchanged.
QString withMinus(QString text) {
    if (text.startsWith(QLatin1Char('-'))) {
        text[0] = kMinus;
    }
    return text;
}

constexpr double kTickGap = 4;
// Between two entries of a legend, and between the legend and the y title.
constexpr double kLegendGap = 12;
// A legend entry's sample of its mark, and the gap before its text.
constexpr double kSample = 16;
constexpr double kSampleGap = 4;

} // namespace

QFont labelFont() {
    return regularFont(kGothic, 9);
}

QString groupedNumber(qint64 value) {
    return withMinus(numberLocale().toString(value));
}

QString groupedDecimal(double value, int decimals) {
    return withMinus(numberLocale().toString(value, 'f', decimals));
}

// The step is the first of 1, 2, 5 or 10 times a power of ten that reaches the rough step. For 0
// to 730 with 5 wanted, the rough step is 146 and the power 100, so the step is 200 and the ticks
// run 0, 200, 400, 600, 800.
QVector<double> niceTicks(double low, double high, int wanted) {
    // An empty or reversed range becomes one unit wide, which keeps the rough step above zero for
    // the logarithm.
    if (!(high > low)) {
        high = low + 1;
    }
    const double rough = (high - low) / std::max(1, wanted);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough) {
            break;
        }
    }
    // Every axis counts whole things (games, droughts, money): a step below
    // one would label two ticks with the same number.
    step = std::max(step, 1.0);
    QVector<double> ticks;
    const double first = std::floor(low / step) * step;
    // The first tick lies at or below the low end and the last at or above the high end. The cap
    // of 1000 ends the loop even where adding the step no longer changes a very large value. At
    // least one tick is always pushed, which niceAxis() needs for front() and back().
    for (double t = first; ticks.size() < 1000; t += step) {
        ticks.push_back(t);
        if (t >= high) {
            break;
        }
    }
    return ticks;
}

Axis niceAxis(double low, double high, int wanted) {
    Axis axis;
    axis.ticks = niceTicks(low, high, wanted);
    axis.low = axis.ticks.front();
    axis.high = axis.ticks.back();
    // A single tick would leave a range of zero, which a scale dividing by it could not use.
    if (!(axis.high > axis.low)) {
        axis.high = axis.low + 1;
    }
    return axis;
}

// Rounds and formats just as the grid functions do, so the width measured is that of the text
// drawn.
double widestNumber(const QFont& font, const QVector<double>& ticks) {
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const double tick : ticks) {
        widest = std::max(widest, metrics.horizontalAdvance(groupedNumber(std::llround(tick))));
    }
    return widest;
}

QRectF plotArea(const QSize& size, const QFont& font, const Surround& surround) {
    const QFontMetricsF metrics(font);
    // Whole pixels, so that the grid lines at the plot's edges fall on the
    // frame's pixels.
    const double left = std::ceil(surround.yNumbers + 2 * kTickGap);
    // A number is centred on its tick: the last one reaches half its width
    // past the plot's right edge.
    const double right = std::ceil(std::max(12.0, surround.xOverhang + 2));
    // The lower limit of 10 keeps the rectangle from turning empty or inverted in a very small
    // widget, though it may then reach past the edge.
    const double width = std::max(10.0, size.width() - left - right);
    // The y title and the legend share one line if both fit with a gap. A title of 60 and a legend
    // of 200 need 272: one line in a plot 300 wide, two in one 250 wide.
    const int lines = surround.yTitle + kLegendGap + surround.legend <= width ? 1 : 2;
    const double top = lines * metrics.height() + 8;
    // Two text lines below the plot: the tick numbers, then the x title.
    const double bottom = 2 * metrics.height() + 8;
    return QRectF(left, top, width, std::max(10.0, size.height() - top - bottom));
}

void drawHorizontalGrid(QPainter& painter, const QRectF& plot, const QVector<double>& ticks,
                        const Position& yOf) {
    const QFontMetricsF metrics(painter.font());
    for (const double tick : ticks) {
        const double y = yOf(tick);
        // Half a pixel of tolerance keeps a tick on the plot's edge from being lost to
        // floating-point error.
        if (y < plot.top() - 0.5 || y > plot.bottom() + 0.5) {
            continue;
        }
        painter.setPen(kGrid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(kText);
        painter.drawText(
            QRectF(0, y - metrics.height() / 2, plot.left() - kTickGap, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, groupedNumber(std::llround(tick)));
    }
}

void drawVerticalGrid(QPainter& painter, const QRectF& plot, const QVector<double>& ticks,
                      const Position& xOf, const QColor& colour, bool labelled) {
    const QFontMetricsF metrics(painter.font());
    // Far enough left that the first number always finds room.
    double lastRight = -1e9;
    for (const double tick : ticks) {
        const double x = xOf(tick);
        if (x < plot.left() - 0.5 || x > plot.right() + 0.5) {
            continue;
        }
        painter.setPen(colour);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(kFrame);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTickGap - 1));
        if (!labelled) {
            continue;
        }
        const QString text = groupedNumber(std::llround(tick));
        const double w = metrics.horizontalAdvance(text);
        // Only the number is dropped; its grid line and tick mark are already drawn. With numbers
        // 40 wide, one at 100 ends at 120, so one at 130, starting at 110, is skipped. lastRight
        // then stays at 120, and the next number is compared with the last one drawn.
        if (x - w / 2 < lastRight + kTickGap) {
            continue; // no room beside the number before it
        }
        lastRight = x + w / 2;
        painter.setPen(kText);
        painter.drawText(QRectF(x - w / 2 - 1, plot.bottom() + kTickGap, w + 2, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

void drawAxisTitles(QPainter& painter, const QRectF& plot, const QString& xTitle,
                    const QString& yTitle) {
    painter.setPen(kText);
    const QFontMetricsF metrics(painter.font());
    // drawText() at a point takes the baseline, hence the ascent added to the line's top.
    painter.drawText(QPointF(plot.right() - metrics.horizontalAdvance(xTitle),
                             plot.bottom() + kTickGap + metrics.height() + metrics.ascent() + 2),
                     xTitle);
    // The line just above the plot: the top line, or the second where the
    // legend has the top line to itself.
    painter.drawText(QPointF(plot.left(), plot.top() - 6 - metrics.height() + metrics.ascent()),
                     yTitle);
}

// Works leftwards from the plot's right edge and takes the entries in reverse, so that they read
// left to right in the order given.
void drawLegend(QPainter& painter, const QRectF& plot, const QVector<LegendEntry>& entries) {
    const QFontMetricsF metrics(painter.font());
    const double y = metrics.height() / 2 + 2;
    double x = plot.right();
    // Pen, brush and render hint change from entry to entry; the caller gets its own back at the
    // end.
    painter.save();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const double textWidth = metrics.horizontalAdvance(it->text);
        x -= textWidth;
        painter.setPen(kText);
        painter.drawText(QPointF(x, metrics.ascent() + 2), it->text);
        x -= kSample + kSampleGap;
        const QRectF sample(x, y - 4, kSample, 8);
        switch (it->mark) {
        case Mark::Line:
        case Mark::DashedLine:
            painter.setPen(
                QPen(it->colour, 1.5, it->mark == Mark::Line ? Qt::SolidLine : Qt::DashLine));
            painter.drawLine(QPointF(sample.left(), y), QPointF(sample.right(), y));
            break;
        case Mark::Area:
        case Mark::Bar:
            painter.fillRect(sample, it->colour);
            break;
        case Mark::Tick:
            painter.setPen(QPen(it->colour, 1));
            painter.drawLine(QPointF(sample.center().x(), y - 4),
                             QPointF(sample.center().x(), y + 3));
            break;
        case Mark::Dot:
            painter.setPen(Qt::NoPen);
            painter.setBrush(it->colour);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.drawEllipse(QPointF(sample.center().x(), y), 3, 3);
            painter.setRenderHint(QPainter::Antialiasing, false);
            break;
        }
        x -= kLegendGap;
    }
    painter.restore();
}

// Has to add up the same steps drawLegend() takes. Texts 30 and 50 wide give 50 + 70 + 12 = 132;
// no entries give 0, as the gap count is held at zero.
double legendWidth(const QFont& font, const QVector<LegendEntry>& entries) {
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const LegendEntry& entry : entries) {
        width += metrics.horizontalAdvance(entry.text) + kSample + kSampleGap;
    }
    return width + kLegendGap * std::max<qsizetype>(0, entries.size() - 1);
}

} // namespace karamerio::chart
