#include "windows/common/grey.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace karamerio {

void setMachinePalette(QWidget* window) {
    const char* className = window->metaObject()->className();
    const QPalette current = QApplication::palette(className);
    if (current.color(QPalette::Window) != kMachineGrey ||
        current.color(QPalette::WindowText) != QColor(Qt::black)) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, kMachineGrey);
        palette.setColor(QPalette::WindowText, Qt::black);
        // Nothing marked as set: the windows take it as their natural
        // palette and share it as it is, rather than each resolving a copy
        // of its own.
        palette.setResolveMask(0);
        QApplication::setPalette(palette, className);
    }
    window->setAutoFillBackground(true);
}

} // namespace karamerio
