/*
 * Lays out a two-row form for a RunPlan and turns the user's changes into an edited signal that
 * carries the whole plan. The widgets themselves hold the state: plan() reads them afresh and
 * setPlan() writes them. While setPlan() writes, showing_ keeps announce() silent, so the signals
 * its own writes set off do not come out as edits. The range of the time field depends on the
 * unit, so the unit and its range have to be in place before the value.
 */
#include "windows/data/plan_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace karamerio {

namespace {

// Whole yen, twelve digits at most (kMostPlanYen), spelled without leading
// zeros; 0 itself only where `zero` allows it.
QLineEdit* yenEdit(QWidget* parent, const QString& objectName, const QString& caption, bool zero) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(caption);
    edit->setPlaceholderText(QStringLiteral("なし"));
    edit->setAlignment(Qt::AlignRight);
    // The pattern stops a thirteenth digit and a leading zero as they are typed, so what the user
    // enters always fits toLongLong. The edit owns the validator.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(zero ? QStringLiteral("0|[1-9][0-9]{0,11}")
                                : QStringLiteral("[1-9][0-9]{0,11}")),
        edit));
    // Room for fourteen digits: the twelve allowed and some for the frame and margins.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 14);
    return edit;
}

// Empty text means no line at all, which differs from a typed 0: a target of "0" comes back as 0,
// not as nullopt.
std::optional<std::int64_t> yenOf(const QLineEdit* edit) {
    if (edit->text().isEmpty()) {
        return std::nullopt;
    }
    return edit->text().toLongLong();
}

QString textOf(const std::optional<std::int64_t>& yen) {
    return yen ? QString::number(*yen) : QString();
}

QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

PlanEditor::PlanEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlanEditor"));
    // A budget of 0 is none at all: it is not typed. A target of 0 is
    // getting back to even.
    budget_ = yenEdit(this, QStringLiteral("BudgetEdit"), QStringLiteral("予算"), false);
    target_ = yenEdit(this, QStringLiteral("TargetEdit"), QStringLiteral("目標"), true);
    timeLeft_ = new QSpinBox(this);
    timeLeft_->setObjectName(QStringLiteral("TimeLeftSpin"));
    timeLeft_->setAccessibleName(QStringLiteral("残り時間"));
    timeLeft_->setGroupSeparatorShown(true);
    unit_ = new QComboBox(this);
    unit_->setObjectName(QStringLiteral("TimeUnitBox"));
    unit_->setAccessibleName(QStringLiteral("残り時間の単位"));
    unit_->addItem(QStringLiteral("時間"));
    unit_->addItem(QStringLiteral("ゲーム"));
    stopOnLine_ = new QCheckBox(QStringLiteral("予算・目標で止める"), this);
    stopOnLine_->setObjectName(QStringLiteral("StopOnLineBox"));

    // Two rows, narrow enough for the compact layout's 420 pixels.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(caption(this, QStringLiteral("予算"), budget_), 0, 0);
    grid->addWidget(budget_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("円"), this), 0, 2);
    grid->addWidget(caption(this, QStringLiteral("目標"), target_), 0, 3);
    grid->addWidget(target_, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("円"), this), 0, 5);
    grid->addWidget(caption(this, QStringLiteral("残り時間"), timeLeft_), 1, 0);
    grid->addWidget(timeLeft_, 1, 1);
    grid->addWidget(unit_, 1, 2);
    grid->addWidget(stopOnLine_, 1, 3, 1, 3);
    // Column 6 holds no widget; it takes the spare width, so that the inputs stay packed to the
    // left.
    grid->setColumnStretch(6, 1);

    // Filled before the connections below are made, so the first plan also sets the time range
    // itself rather than through the unit's signal.
    setPlan(RunPlan{});
    connect(budget_, &QLineEdit::textChanged, this, &PlanEditor::announce);
    connect(target_, &QLineEdit::textChanged, this, &PlanEditor::announce);
    connect(timeLeft_, &QSpinBox::valueChanged, this, &PlanEditor::announce);
    // The range changes first, so the plan announced holds a value valid for the new unit. If the
    // new range clamps the value, valueChanged announces too, and edited comes twice with the same
    // plan.
    connect(unit_, &QComboBox::currentIndexChanged, this, [this](int index) {
        setTimeRange(index == 0 ? TimeUnit::Hours : TimeUnit::Games);
        announce();
    });
    connect(stopOnLine_, &QCheckBox::toggled, this, &PlanEditor::announce);
}

RunPlan PlanEditor::plan() const {
    RunPlan plan;
    plan.budget = yenOf(budget_);
    plan.target = yenOf(target_);
    plan.unit = unit_->currentIndex() == 0 ? TimeUnit::Hours : TimeUnit::Games;
    plan.timeLeft = timeLeft_->value();
    plan.stopOnLine = stopOnLine_->isChecked();
    return plan;
}

void PlanEditor::setPlan(const RunPlan& plan) {
    showing_ = true;
    budget_->setText(textOf(plan.budget));
    target_->setText(textOf(plan.target));
    unit_->setCurrentIndex(plan.unit == TimeUnit::Hours ? 0 : 1);
    // Called even though the unit's signal may already have done it: setCurrentIndex emits nothing
    // when the index stays the same. It must come before setValue, which would clamp a count of
    // games to the range left from hours.
    setTimeRange(plan.unit);
    timeLeft_->setValue(static_cast<int>(plan.timeLeft));
    stopOnLine_->setChecked(plan.stopOnLine);
    showing_ = false;
}

void PlanEditor::setTimeRange(TimeUnit unit) {
    timeLeft_->setRange(
        0, static_cast<int>(unit == TimeUnit::Hours ? kMostHoursLeft : kMostGamesLeft));
}

void PlanEditor::announce() {
    if (!showing_) {
        Q_EMIT edited(plan());
    }
}

} // namespace karamerio
