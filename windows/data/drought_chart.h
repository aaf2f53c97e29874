#pragma once

#include <QRectF>
#include <QWidget>

#include <cstddef>

namespace karamerio {

class RunStatistics;
struct MachineSettings;

// The droughts against the odds: a bar a bin of the run's drought histogram
// on a logarithmic axis of games, the geometric distribution of the jackpot
// setting in force drawn over it as the count each bin should hold, and the
// drought still open marked.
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

    void paint(QPainter& painter) const;

    QSize sizeHint() const override { return {640, 220}; }
    QSize minimumSizeHint() const override { return {320, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Range {
        std::size_t bins = 1; // bins shown, from the first
        double top = 1;       // the count at the top of the plot
    };
    // What the plot shows, worked out once a paint: it sums the bins.
    Range range() const;
    QRectF barRect(std::size_t bin, const Range& range) const;
    double xOf(double games, const Range& range) const;
    double expectedCount(std::size_t bin) const;

    const RunStatistics& statistics_;
    const MachineSettings& settings_;
};

} // namespace karamerio
