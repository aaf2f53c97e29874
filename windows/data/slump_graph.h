#pragma once

#include <QRectF>
#include <QWidget>

namespace karamerio {

class RunStatistics;

// The slump graph: the balance ("収支") over the games of the run, its zero
// line, the jackpots as marks along the top of the plot, and what the
// settings predict: the expected balance with a band of two standard
// deviations of the jackpot count either side.
//
// It draws from the run's bounded summary, one segment a bucket, so a
// repaint costs the same after a hundred games as after a hundred million.
class SlumpGraph : public QWidget {
    Q_OBJECT
public:
    explicit SlumpGraph(const RunStatistics& statistics, QWidget* parent = nullptr);

    // Where game g with balance b lies, for the widget's present size.
    struct Scale {
        QRectF plot;
        double games = 1;
        double low = 0;
        double high = 1;
        QPointF at(double game, double balance) const;
    };
    Scale scale() const;
    // The height of the strip above the plot where the jackpots are marked.
    static constexpr int kMarkHeight = 6;

    void paint(QPainter& painter) const;

    QSize sizeHint() const override { return {640, 300}; }
    QSize minimumSizeHint() const override { return {320, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const RunStatistics& statistics_;
};

} // namespace karamerio
