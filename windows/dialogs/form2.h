#pragma once

#include <array>

#include "windows/common/machine_dialog.h"
#include "windows/common/twips.h"

class QLabel;
class QPushButton;
class QScrollBar;

namespace karamerio {

struct MachineSettings;

// The settings dialog "カラメリオの設定": one row per setting, each a caption, a
// readout of the value and a slider that picks it as a whole number, and the
// buttons "設　定" (store all four) and "ｷｬﾝｾﾙ" (leave
// without storing). A new dialog is built for every opening, so nothing an
// earlier, cancelled opening left on the sliders survives.
//
// Frame: a fixed-size dialog with a title bar and a close box only (no
// minimise or maximise button); the layout is for the one client size and
// nothing in it follows a change of size. The close box is the same as
// "ｷｬﾝｾﾙ". Neither button is a default button: Enter and Esc have no meaning for
// the dialog as a whole.
class Form2 : public MachineDialog {
    Q_OBJECT
public:
    // Builds the dialog and runs Form_Load: it is placed at form1's top-left
    // corner and its sliders stand at the current settings. Confirming
    // writes `settings` and accepts the dialog; whoever opened it applies
    // them (the main window re-times its timer).
    Form2(MachineSettings& settings, QWidget* form1);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum SliderRow { JackpotRow, ReachRow, EfficiencyRow, SpeedRow, RowCount };
    // A setting's slider and the readout beside it, which says its value as
    // a fraction or as a number.
    struct Row {
        QScrollBar* slider;
        QLabel* readout;
        bool fraction;
    };
    void connectReadouts();
    void showReadout(SliderRow row, int value);

    void Form_Load();
    void Command1_Click();
    void Command2_Click();

    MachineSettings& settings_;

    // Readouts of the jackpot denominator, the reach denominator, the spin
    // efficiency and the speed.
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* HScroll2 = nullptr;
    QScrollBar* HScroll3 = nullptr;
    QScrollBar* HScroll4 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    std::array<Row, RowCount> rows_{};
};

} // namespace karamerio
