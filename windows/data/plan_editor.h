#pragma once

#include <QWidget>

#include "core/statistics/run_plan.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace karamerio {

// The planner's inputs: 予算 and 目標 in yen (empty for none), the time left
// in hours or games, and 予算・目標で止める; it says the plan they set.
class PlanEditor : public QWidget {
    Q_OBJECT
public:
    explicit PlanEditor(QWidget* parent = nullptr);

    RunPlan plan() const;
    // Shows a plan without announcing it as the user's edit.
    void setPlan(const RunPlan& plan);

Q_SIGNALS:
    // The user changed the plan.
    void edited(const RunPlan& plan);

private:
    void announce();
    void setTimeRange(TimeUnit unit);

    QLineEdit* budget_;
    QLineEdit* target_;
    QSpinBox* timeLeft_;
    QComboBox* unit_;
    QCheckBox* stopOnLine_;
    bool showing_ = false; // setPlan is filling the inputs in
};

} // namespace karamerio
