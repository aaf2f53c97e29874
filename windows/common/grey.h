#pragma once

#include <QColor>

class QWidget;

namespace karamerio {

// The light grey of every window of the machine, behind black text.
inline constexpr QColor kMachineGrey{192, 192, 192};

// Gives a window of the machine (the main window, a dialog) the grey
// palette, which its controls inherit, and has it fill its background with
// the grey. The palette is the application's for the window's class, given
// once: every window of that class opened afterwards shares the one palette,
// so the style's caches, keyed by palette, serve each new opening from what
// they hold instead of filling with new pictures.
void setMachinePalette(QWidget* window);

} // namespace karamerio
