#pragma once

// For the main window's tests (they link karamerio_windows).

#include <QMenuBar>
#include <QSize>

#include "windows/main/form1.h"

namespace karamerio::testing {

// The main window's fixed size: the 562 x 145 px client area below the menu
// bar, whose height is the style's.
inline QSize fixedSize(const Form1& form) {
    return QSize(562, 145 + form.menuBar()->height());
}

} // namespace karamerio::testing
