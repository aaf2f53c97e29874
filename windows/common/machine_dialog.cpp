/*
 * Builds the common frame of the dialogs and hands out labels and buttons as children, which Qt
 * deletes with the dialog. A derived class adds its controls, names the one to focus and asks for
 * placement; the focus is then applied whenever the dialog is shown.
 */
#include "windows/common/machine_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "windows/common/fonts.h"
#include "windows/common/grey.h"

namespace karamerio {

MachineDialog::MachineDialog(QWidget* form1, const QString& title, QSize clientSize)
    : QDialog(form1), form1_(form1) {
    // CustomizeWindowHint drops the default decorations, so only the hints listed here apply.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(title);
    setFixedSize(clientSize);
    // Inside this constructor metaObject() is still MachineDialog's, so the palette is registered
    // under that class, and Qt applies it to derived dialogs too.
    setMachinePalette(this);
}

QLabel* MachineDialog::addLabel(const char* name, const QRect& geometry, qreal pointSize,
                                const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setFont(regularFont(kGothicMono, pointSize));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAutoFillBackground(true); // the dialog's grey
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

QPushButton* MachineDialog::addButton(const char* name, const QRect& geometry,
                                      const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // without focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// The main window's position is read at the call, so later moves are not followed.
void MachineDialog::placeAtMainWindow() {
    if (form1_ != nullptr) {
        move(form1_->pos()); // outer corner on outer corner
    }
}

void MachineDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (openingFocus_ != nullptr) {
        openingFocus_->setFocus(Qt::OtherFocusReason);
    }
}

void MachineDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept(); // Esc would reject the dialog
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace karamerio
