#pragma once

#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include <cstddef>

#include "core/statistics/expectations.h"
#include "windows/data/chart_axes.h"

namespace karamerio {

class RunStatistics;
struct MachineSettings;

// The droughts against the odds: a bar a bin of the run's drought histogram
// on a logarithmic axis of games, the geometric law of the jackpot odds the
// run was played at (their mixture, when it was played at several) drawn
// over it as what each bin should hold, and the drought still open marked.
//
// Bars and law are counts per quarter of a doubling: a bin's count divided
// by its width on the axis in quarters of a doubling. The wide bins are a
// quarter wide, so they show their counts; the one-game bins below 6 are
// wider and show less than their counts, so that the area of every bar is
// its count and the law's curve is smooth across the axis.
class DroughtChart : public QWidget {
    Q_OBJECT
public:
    DroughtChart(const RunStatistics& statistics, const MachineSettings& settings,
                 QWidget* parent = nullptr);

    // The bar of a bin for the widget's present size (empty for an empty bin).
    QRectF barRect(std::size_t bin) const { return barRect(bin, range()); }
    QRectF plotRect() const;
    // The x of a drought length.
    double xOf(double games) const { return xOf(games, range()); }
    // The law's curve as drawn: a point a bin, at the bin's middle.
    QPolygonF lawCurve() const { return lawCurve(range()); }
    // A bin's count (or what the law expects of it) as the chart shows it.
    static double shownHeight(std::size_t bin, double count);

    void paint(QPainter& painter) const;
    QString summary() const;

    QSize sizeHint() const override { return {640, 200}; }
    QSize minimumSizeHint() const override { return {320, 130}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Range {
        QRectF plot;
        std::size_t bins = 1; // bins shown, from the first
        double top = 1;       // the height at the top of the plot
        QVector<double> ticks;
        QVector<double> decades; // of games, labelled
        QVector<double> minor;   // 2 and 5 times a decade
    };
    // What the plot shows, worked out once a paint: it sums the bins.
    Range range() const;
    QRectF barRect(std::size_t bin, const Range& range) const;
    double xOf(double games, const Range& range) const;
    double yOf(double height, const Range& range) const;
    QPolygonF lawCurve(const Range& range) const;
    // The odds the run was played at, and the legend's words for their law.
    OddsHistory odds() const;
    QString lawCaption() const;
    double expectedCount(std::size_t bin, const OddsHistory& played) const;
    QVector<chart::LegendEntry> legend() const;
    void paintAxes(QPainter& painter, const Range& r) const;

    const RunStatistics& statistics_;
    const MachineSettings& settings_;
};

} // namespace karamerio
