#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

#include <functional>

class QPainter;

namespace karamerio {

// What the data window's two charts share: their colours, their lettering,
// number texts, the plot's margins, the axes' steps and how grids, axis
// titles and legends are drawn.
namespace chart {

inline constexpr QColor kBackground{255, 255, 255};
inline constexpr QColor kFrame{96, 96, 96};
// Not a grey, so that no edge of black lettering on white is taken for it.
inline constexpr QColor kGrid{220, 224, 232};
inline constexpr QColor kMinorGrid{238, 241, 246};
inline constexpr QColor kText{0, 0, 0};
inline constexpr QColor kBalance{0, 0, 200};
inline constexpr QColor kJackpot{220, 0, 0};
inline constexpr QColor kExpected{0, 128, 0};
inline constexpr QColor kBand{214, 238, 214};
// A plan's lines: the budget lost and the target reached.
inline constexpr QColor kBudgetLine{210, 110, 0};
inline constexpr QColor kTargetLine{140, 0, 170};
inline constexpr QColor kBar{120, 150, 210};
inline constexpr QColor kGeometric{160, 0, 0};
inline constexpr QColor kOpenDrought{230, 120, 0};

// The window's one face (the IPA proportional gothic, for kana and digits
// alike) at the charts' size.
QFont labelFont();

// An integer with its thousands grouped and a true minus sign: "−12,345".
QString groupedNumber(qint64 value);
// A real with `decimals` decimals, grouped, with a true minus sign.
QString groupedDecimal(double value, int decimals = 1);

// Round tick values (1, 2 or 5 times a power of ten apart, at least one
// apart) covering [low, high] with about `wanted` steps; the first is at or
// below low, the last at or above high.
QVector<double> niceTicks(double low, double high, int wanted);

// A linear axis whose range is final: widened to its outer ticks, so that
// every tick lies inside it.
struct Axis {
    double low = 0;
    double high = 1;
    QVector<double> ticks;
};
Axis niceAxis(double low, double high, int wanted);

// What must fit around a chart's plot, in pixels of its font: the numbers
// left of it, the last x number's half past its right edge, and the top
// line's y title and legend.
struct Surround {
    double yNumbers = 0;
    double xOverhang = 0;
    double yTitle = 0;
    double legend = 0;
};

// The widest of the numbers of `ticks` as the axes write them.
double widestNumber(const QFont& font, const QVector<double>& ticks);

// The plot inside a chart of `size`: room on the left for the widest y
// number, on the right for the last x number's overhang, one line above for
// the y title and the legend (two where they do not fit side by side), two
// lines below for the x numbers and title. Its top and bottom do not depend
// on the numbers, so the y ticks may be chosen from its height first.
QRectF plotArea(const QSize& size, const QFont& font, const Surround& surround);

// Grid lines and numbers: horizontal lines at `ticks` (y from `yOf`) with
// their numbers left of the plot, vertical ones (x from `xOf`) with their
// numbers under it. A tick outside the plot is not drawn.
using Position = std::function<double(double)>;
void drawHorizontalGrid(QPainter& painter, const QRectF& plot, const QVector<double>& ticks,
                        const Position& yOf);
void drawVerticalGrid(QPainter& painter, const QRectF& plot, const QVector<double>& ticks,
                      const Position& xOf, const QColor& colour = kGrid, bool labelled = true);

// The x title under the plot at its right, the y title on the line just
// above the plot, at its left edge.
void drawAxisTitles(QPainter& painter, const QRectF& plot, const QString& xTitle,
                    const QString& yTitle);

// A legend on the chart's top line, ending at the plot's right edge: a
// sample of each entry's mark, then its text.
enum class Mark { Line, DashedLine, Area, Dot, Tick, Bar };
struct LegendEntry {
    Mark mark;
    QColor colour;
    QString text;
};
void drawLegend(QPainter& painter, const QRectF& plot, const QVector<LegendEntry>& entries);
double legendWidth(const QFont& font, const QVector<LegendEntry>& entries);

} // namespace chart

} // namespace karamerio
