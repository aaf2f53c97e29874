#include "windows/dialogs/form2.h"

#include "core/machine/number_text.h"
#include "core/settings/machine_settings.h"
#include "windows/common/fonts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

namespace karamerio {

namespace {

// A scroll bar that shows the keyboard focus. The styles draw none on a
// scroll bar, so a user who tabs through the dialog could not tell which
// slider the arrow keys move: this one draws the style's own focus rectangle
// inside its edges, where the style asks for it (after a focus change by
// the keyboard), without taking any room from the layout.
class FocusShowingSlider final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override {
        QScrollBar::paintEvent(event);
        if (!hasFocus()) {
            return;
        }
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(QPalette::Window);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
};

QScrollBar* addSlider(QWidget* dialog, const char* name, const QRect& geometry,
                      const SliderRange& range) {
    auto* slider = new FocusShowingSlider(Qt::Horizontal, dialog);
    slider->setObjectName(QLatin1String(name));
    slider->setGeometry(geometry);
    slider->setRange(range.minimum, range.maximum);
    slider->setSingleStep(range.arrowStep);
    slider->setPageStep(range.trackStep);
    // The value is taken when the thumb is let go (the change handler); while
    // it is dragged the scroll handler keeps the readout on the thumb.
    slider->setTracking(false);
    slider->setFocusPolicy(Qt::StrongFocus);
    return slider;
}

// Readout texts: the two probabilities as "1/" and the denominator, the
// efficiency and the speed as the bare number.
QString fractionText(int denominator) {
    return QStringLiteral("1/") + QString::fromStdString(numberText(std::int64_t{denominator}));
}

QString wholeText(int value) {
    return QString::fromStdString(numberText(std::int64_t{value}));
}

} // namespace

Form2::Form2(MachineSettings& settings, QWidget* form1)
    : MachineDialog(form1, QStringLiteral("カラメリオの設定"), QSize(369, 103)),
      settings_(settings) {

    QLabel* caption1 =
        addLabel("Label1", rectFromTwips(120, 120, 1215, 255), 9.0, QStringLiteral("大当たり確率"));
    QLabel* caption2 = addLabel("Label2", rectFromTwips(120, 480, 1335, 255), 9.0,
                                QStringLiteral("リーチ発生確率"));
    QLabel* caption3 =
        addLabel("Label3", rectFromTwips(120, 840, 1035, 255), 9.0, QStringLiteral("回転効率"));
    QLabel* caption4 = addLabel("Label4", rectFromTwips(120, 1200, 1575, 195), 9.0,
                                QStringLiteral("コンピュータ速度"));
    Label5 = addLabel("Label5", rectFromTwips(1800, 120, 855, 255), 9.75);
    Label6 = addLabel("Label6", rectFromTwips(1800, 480, 855, 255), 9.75);
    Label7 = addLabel("Label7", rectFromTwips(1800, 840, 855, 195), 9.75);
    Label8 = addLabel("Label8", rectFromTwips(1800, 1200, 855, 195), 9.75);

    HScroll1 = addSlider(this, "HScroll1", rectFromTwips(2820, 60, 1395, 330), kJackpotSlider);
    HScroll2 = addSlider(this, "HScroll2", rectFromTwips(2820, 420, 1395, 330), kReachSlider);
    HScroll3 = addSlider(this, "HScroll3", rectFromTwips(2820, 780, 1395, 330), kEfficiencySlider);
    HScroll4 = addSlider(this, "HScroll4", rectFromTwips(2820, 1140, 1395, 330), kSpeedSlider);
    Command1 =
        addButton("Command1", rectFromTwips(4560, 60, 915, 375), QStringLiteral("設\u3000定"));
    Command2 = addButton("Command2", rectFromTwips(4560, 480, 915, 375), QStringLiteral("ｷｬﾝｾﾙ"));
    // Each caption names its slider for a screen reader (labelled-by).
    caption1->setBuddy(HScroll1);
    caption2->setBuddy(HScroll2);
    caption3->setBuddy(HScroll3);
    caption4->setBuddy(HScroll4);
    setOpeningFocus(HScroll1);
    setTabOrder(HScroll1, HScroll2);
    setTabOrder(HScroll2, HScroll3);
    setTabOrder(HScroll3, HScroll4);
    setTabOrder(HScroll4, Command1);
    setTabOrder(Command1, Command2);
    for (QScrollBar* slider : {HScroll1, HScroll2, HScroll3, HScroll4}) {
        slider->installEventFilter(this);
    }

    connectReadouts();
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);

    Form_Load();
}

// The one list of which readout belongs to which slider.
void Form2::connectReadouts() {
    rows_ = {{{HScroll1, Label5, true},
              {HScroll2, Label6, true},
              {HScroll3, Label7, false},
              {HScroll4, Label8, false}}};
    for (int i = 0; i < RowCount; ++i) {
        const auto row = static_cast<SliderRow>(i);
        auto show = [this, row](int value) { showReadout(row, value); };
        connect(rows_[row].slider, &QScrollBar::valueChanged, this, show);
        connect(rows_[row].slider, &QScrollBar::sliderMoved, this, show);
    }
}

void Form2::Form_Load() {
    placeAtMainWindow();
    // Each assignment that moves a slider runs its change handler; the
    // readouts are written once more at the end, the efficiency as the
    // value held rather than the slider's whole number.
    const SliderValues values = sliderValuesFrom(settings_);
    HScroll1->setValue(values.jackpotDenominator);
    HScroll2->setValue(values.reachDenominator);
    HScroll3->setValue(values.spinEfficiency);
    HScroll4->setValue(values.speedInterval);
    showReadout(JackpotRow, settings_.jackpotDenominator);
    showReadout(ReachRow, values.reachDenominator);
    Label7->setText(
        QString::fromStdString(numberText(static_cast<double>(settings_.spinEfficiency))));
    showReadout(SpeedRow, settings_.speedInterval);
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    // Qt's scroll bars take Up and PageUp towards the minimum, which is right,
    // but on a horizontal bar they also take Right there. Here the thumb moves
    // the way the arrow key points.
    if (event->type() == QEvent::KeyPress) {
        auto* slider = qobject_cast<QScrollBar*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool leftOrRight = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
        if (slider != nullptr && leftOrRight &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const bool towardsMaximum = (key->key() == Qt::Key_Right) != slider->isRightToLeft();
            slider->triggerAction(towardsMaximum ? QAbstractSlider::SliderSingleStepAdd
                                                 : QAbstractSlider::SliderSingleStepSub);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The readout beside a slider follows its value, and its thumb while dragged
// (the position sliderMoved gives): the two probabilities as fractions, the
// efficiency and the speed as numbers.
void Form2::showReadout(SliderRow row, int value) {
    rows_[row].readout->setText(rows_[row].fraction ? fractionText(value) : wholeText(value));
}

void Form2::Command1_Click() {
    // All four are replaced, moved or not.
    storeSliderValues(settings_,
                      {HScroll1->value(), HScroll2->value(), HScroll3->value(), HScroll4->value()});
    accept();
}

void Form2::Command2_Click() {
    reject();
}

} // namespace karamerio
