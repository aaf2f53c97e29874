#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;

namespace karamerio {

// What the program's two dialogs share: a fixed-size light grey window with a
// title bar and a close box only (no minimise or maximise button, nothing in
// the layout follows a change of size), placed with its outer top-left
// corner on the main window's, where Esc means nothing (only the dialog's
// own buttons and the close box leave it) and one control has the focus when
// it opens. Layouts are given in twips, 15 to a pixel.
class MachineDialog : public QDialog {
    Q_OBJECT
protected:
    MachineDialog(QWidget* form1, const QString& title, QSize clientSize);

    // A left-aligned label in "ＭＳ ゴシック" on the dialog's grey.
    QLabel* addLabel(const char* name, const QRect& geometry, qreal pointSize,
                     const QString& text = {});
    // A push button that is no default button: Enter presses only the
    // button that has the focus.
    QPushButton* addButton(const char* name, const QRect& geometry, const QString& caption);
    // Puts the dialog at the main window's corner; the size stays its own.
    void placeAtMainWindow();
    void setOpeningFocus(QWidget* widget) { openingFocus_ = widget; }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* form1_;
    QWidget* openingFocus_ = nullptr;
};

} // namespace karamerio
