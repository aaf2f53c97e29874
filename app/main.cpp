#include <QApplication>

#include "windows/common/fonts.h"
#include "windows/main/form1.h"
#include "windows/main/termination.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("karamerio"));
    QApplication::setApplicationVersion(QStringLiteral(KARAMERIO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("karamerio"));
    karamerio::quitOnTerminationSignals();
    // Before any widget exists: a font looked up once keeps its family.
    karamerio::installFontSubstitutions();

    karamerio::Form1 form1;
    form1.show();
    return QApplication::exec();
}
