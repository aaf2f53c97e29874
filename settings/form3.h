#pragma once

#include <QDialog>

class QKeyEvent;
class QPushButton;
class QShowEvent;

namespace karamerio {

// The message dialog "カラメリオから一言": a few lines from the author and the
// button "確　認" that closes it. It keeps no state; every opening shows the same
// texts, placed at the main window's top-left corner.
//
// Frame: fixed size with a title bar and a close box only, like the settings
// dialog; the close box does what "確　認" does. Enter and Esc have no meaning for
// the dialog as a whole.
class Form3 : public QDialog {
    Q_OBJECT
public:
    explicit Form3(QWidget* form1);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void Command1_Click();

    QWidget* form1_;
    QPushButton* Command1 = nullptr;
};

} // namespace karamerio
