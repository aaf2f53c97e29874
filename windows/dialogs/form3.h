#pragma once

#include "windows/common/machine_dialog.h"
#include "windows/common/twips.h"

class QPushButton;

namespace karamerio {

// The message dialog "カラメリオから一言": a few lines from the author and the
// button "確　認" that closes it. It keeps no state; every opening shows the same
// texts, placed at the main window's top-left corner. The close box does what
// "確　認" does; Enter and Esc have no meaning for the dialog as a whole.
class Form3 : public MachineDialog {
    Q_OBJECT
public:
    explicit Form3(QWidget* form1);

private:
    void Form_Load();
    void Command1_Click();

    QPushButton* Command1 = nullptr;
};

} // namespace karamerio
