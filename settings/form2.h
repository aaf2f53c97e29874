/*
 * Declares a dialog that adds only a constructor to QDialog.
 */
#pragma once

#include <QDialog>

namespace karamerio {

class Form2 : public QDialog {
    Q_OBJECT
public:
    explicit Form2(QWidget* form1);
};

} // namespace karamerio
