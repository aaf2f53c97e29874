#include "windows/data/chart_axes.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace karamerio::chart {

namespace {

const QLocale& numberLocale() {
    static const QLocale locale(QLocale::Japanese, QLocale::Japan);
    return locale;
}

} // namespace

QFont labelFont() {
    QFont font = QFont();
    font.setPointSizeF(9);
    return font;
}

QString groupedNumber(qint64 value) {
    return numberLocale().toString(value);
}

QString groupedDecimal(double value) {
    return numberLocale().toString(value, 'f', 1);
}

QVector<double> niceTicks(double low, double high, int wanted) {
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
    for (double t = first; ticks.size() < 1000; t += step) {
        ticks.push_back(t);
        if (t >= high) {
            break;
        }
    }
    return ticks;
}

void drawAxisTitles(QPainter& painter, const QRectF& plot, const QString& xTitle,
                    const QString& yTitle) {
    painter.setPen(kText);
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QPointF(plot.right() - metrics.horizontalAdvance(xTitle),
                             plot.bottom() + 2 * metrics.height() + 2),
                     xTitle);
    painter.drawText(QPointF(plot.left(), metrics.ascent() + 1), yTitle);
}

} // namespace karamerio::chart
