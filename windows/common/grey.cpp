#include "windows/common/grey.h"

#include <QPalette>
#include <QWidget>

namespace karamerio {

void paintGrey(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, kMachineGrey);
    palette.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace karamerio
