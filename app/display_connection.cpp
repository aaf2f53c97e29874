/*
 * Sets QT_XCB_NO_MITSHM for Qt, unless the environment already has it, even empty.
 */
#include "app/display_connection.h"

#include <QByteArray>
#include <QtGlobal>

namespace karamerio {

void prepareDisplayConnection() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
    }
}

} // namespace karamerio
