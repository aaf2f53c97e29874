/*
 * Gives the main window its title and adds no child widgets.
 */
#include "ui/form1.h"

namespace karamerio {

Form1::Form1(QWidget* parent) : QMainWindow(parent) { setWindowTitle(QStringLiteral("カラメリオ")); }

} // namespace karamerio
