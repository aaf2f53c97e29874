/*
 * Shows one window, created after the application object that it needs.
 */
#include <QApplication>

#include "ui/form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    karamerio::Form1 form1;
    form1.show();
    return app.exec();
}
