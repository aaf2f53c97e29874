#include "windows/main/window_system.h"

#include <QGuiApplication>

namespace karamerio {

namespace {

// Qt's Wayland platforms: "wayland", and "wayland-egl" or the like.
bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

bool programPlacesWindows() {
    return !onWayland();
}

bool programLearnsMinimised() {
    return !onWayland();
}

bool compositorSizesMaximisedWindows() {
    return onWayland();
}

} // namespace karamerio
