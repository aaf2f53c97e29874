#pragma once

#include <QDialog>

namespace karamerio {

class Form3 : public QDialog {
    Q_OBJECT
public:
    explicit Form3(QWidget* form1);
};

} // namespace karamerio
