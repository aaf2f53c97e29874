#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVector>

class QPainter;
class QRectF;

namespace karamerio {

// What the data window's two charts share: their colours, number texts and
// the steps of their axes.
namespace chart {

inline constexpr QColor kBackground{255, 255, 255};
inline constexpr QColor kFrame{96, 96, 96};
inline constexpr QColor kGrid{224, 224, 224};
inline constexpr QColor kText{0, 0, 0};
inline constexpr QColor kBalance{0, 0, 200};
inline constexpr QColor kJackpot{220, 0, 0};
inline constexpr QColor kExpected{0, 128, 0};
inline constexpr QColor kBand{214, 238, 214};
inline constexpr QColor kBar{120, 150, 210};
inline constexpr QColor kGeometric{160, 0, 0};
inline constexpr QColor kOpenDrought{230, 120, 0};

// The charts' lettering; its size keeps the axes readable at any scale.
QFont labelFont();

// An integer with its thousands grouped: "-12,345".
QString groupedNumber(qint64 value);
// A real with one decimal and grouped thousands: "1,234.5".
QString groupedDecimal(double value);

// Round tick values (1, 2 or 5 times a power of ten apart) covering
// [low, high] with about `wanted` steps; the first is at or below low, the
// last at or above high.
QVector<double> niceTicks(double low, double high, int wanted);

// The axis titles: the x title under the plot at its right, the y title on
// the top line over the plot's left edge.
void drawAxisTitles(QPainter& painter, const QRectF& plot, const QString& xTitle,
                    const QString& yTitle);

} // namespace chart

} // namespace karamerio
