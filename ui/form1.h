/*
 * Declares a top-level window that has no parent unless given one.
 */
#pragma once

#include <QMainWindow>

namespace karamerio {

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
};

} // namespace karamerio
