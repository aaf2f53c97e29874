#pragma once

#include <QColor>

class QWidget;

namespace karamerio {

// The light grey of every window of the machine, behind black text.
inline constexpr QColor kMachineGrey{192, 192, 192};

// Gives a widget the grey background (filled by the widget itself) and
// black text.
void paintGrey(QWidget* widget);

} // namespace karamerio
