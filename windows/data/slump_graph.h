#pragma once

#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/statistics/balance_outlook.h"
#include "windows/data/chart_axes.h"

namespace karamerio {

class RunStatistics;

// The slump graph: the balance ("収支", in 円) over the games of the run, its
// zero line, the jackpots marked on the balance line, and what the settings
// predict: the expected balance and the central 95 % range of the balance
// from the exact law of the jackpot count; and a plan's lines where the
// player set them: -予算 and +目標 of the balance.
//
// It draws from the run's bounded summary, one segment a bucket, so a
// repaint costs the same after a hundred games as after a hundred million.
class SlumpGraph : public QWidget {
    Q_OBJECT
public:
    explicit SlumpGraph(const RunStatistics& statistics, QWidget* parent = nullptr);

    // Where game g with balance b lies, for the widget's present size, and
    // the ticks of both axes, all inside the plot.
    struct Scale {
        QRectF plot;
        double games = 1;
        chart::Axis balance;
        QVector<double> gameTicks;
        QPointF at(double game, double value) const;
    };
    Scale scale() const;
    // The expected balance and its range at whole games, as drawn.
    const std::vector<BandPoint>& band() const;
    // At most this many jackpots are drawn as dots on the line; beyond, as
    // ticks along the top of the plot.
    static constexpr int kMostDots = 120;
    static constexpr double kDotRadius = 3;

    // The plan's lines, in yen of the run's balance: none when empty.
    void setLines(std::optional<std::int64_t> budget, std::optional<std::int64_t> target);

    void paint(QPainter& painter) const;
    // A summary for a screen reader: games, balance, its range, jackpots.
    QString summary() const;

    QSize sizeHint() const override { return {640, 280}; }
    QSize minimumSizeHint() const override { return {320, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::pair<double, double> balanceExtent() const;
    void paintBand(QPainter& painter, const Scale& s) const;
    void paintAxes(QPainter& painter, const Scale& s) const;
    void paintLines(QPainter& painter, const Scale& s) const;
    // Draws the balance and its jackpots; true when they are dots.
    bool paintBalance(QPainter& painter, const Scale& s) const;

    const RunStatistics& statistics_;
    mutable BalanceBand band_;
    std::optional<std::int64_t> budget_;
    std::optional<std::int64_t> target_;
};

} // namespace karamerio
