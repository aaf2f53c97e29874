/*
 * Finds out, with a few connections and file lookups of its own, whether a Qt platform could open
 * the window. missingForWindow goes through the candidate platforms and stops at the first one
 * that platformProblem has nothing against; that function looks at the display first and at the
 * plugin file second. An X connection that succeeds is handed up by reference to
 * WindowSystemCheck, which owns it and closes it. screenProblem belongs to a later moment: it asks
 * Qt's application object, which must exist by then.
 */
#include "app/display_check.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include "app/command_line.h"

namespace karamerio {

namespace {

// The folders Qt looks in for platform plugins.
QStringList pluginFolders() {
    QStringList folders;
    for (const QString& path : QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH"))
                                   .split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // These entries name the plugin folder itself, while those of QT_PLUGIN_PATH name its
        // parent and get "/platforms" added.
        folders << path;
    }
    for (const QString& path : QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH"))
                                   .split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        folders << path + QStringLiteral("/platforms");
    }
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

// Tests only that a file is there: "xcb" looks for libqxcb.so in each folder. A plugin that is
// present but cannot start passes here and shows itself when the application object is made.
bool pluginInstalled(const QString& platform) {
    // Each plugin is named after its key; "wayland" is served by the generic
    // Wayland plugin.
    QStringList files{QStringLiteral("libq") + platform + QStringLiteral(".so")};
    if (platform == QLatin1String("wayland")) {
        files << QStringLiteral("libqwayland-generic.so");
    }
    for (const QString& folder : pluginFolders()) {
        for (const QString& file : files) {
            if (QFile::exists(folder + QLatin1Char('/') + file)) {
                return true;
            }
        }
    }
    return false;
}

// On success `held` is the connection made, for the caller to close.
std::string xcbProblem(const QByteArray& chosenDisplay, xcb_connection_t*& held) {
    // The -display option comes before the environment; a DISPLAY that is set but empty counts as
    // not set.
    const QByteArray display = chosenDisplay.isEmpty() ? qgetenv("DISPLAY") : chosenDisplay;
    if (display.isEmpty()) {
        return "no display: DISPLAY is not set";
    }
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect reports failure through the connection's error state, not a null pointer, and a
    // failed connection has to be disconnected too.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return "cannot connect to the X display " + quotedArgument(QString::fromLocal8Bit(display));
    }
    held = connection;
    return {};
}

std::string waylandProblem() {
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty()) {
        return "no display: WAYLAND_DISPLAY is not set";
    }
    QByteArray path = name;
    // An absolute name is the socket's path itself. Otherwise "wayland-0" with the runtime folder
    // /run/user/1000 gives /run/user/1000/wayland-0.
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            return "cannot reach the Wayland display: XDG_RUNTIME_DIR is not set";
        }
        path = runtime + '/' + name;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Strictly less, so that one byte of the zeroed array is left to end the path. A path that is
    // too long is reported like a display that does not answer.
    const bool fits = static_cast<std::size_t>(path.size()) < sizeof address.sun_path;
    bool reached = false;
    if (fits) {
        std::copy(path.begin(), path.end(), address.sun_path);
        // Unlike the X connection this one is closed at once, whether the connect succeeded or
        // not.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        reached = fd >= 0 &&
                  ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!reached) {
        return "cannot connect to the Wayland display " +
               quotedArgument(QString::fromLocal8Bit(name));
    }
    return {};
}

// What one platform needs, or empty when it has it (and then `held` may be
// the X connection the check made).
std::string platformProblem(const QString& platform, const QByteArray& display,
                            xcb_connection_t*& held) {
    // A platform that is neither xcb nor a Wayland one, such as offscreen, needs only its plugin.
    std::string problem;
    if (platform == QLatin1String("xcb")) {
        problem = xcbProblem(display, held);
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        problem = waylandProblem();
    }
    if (problem.empty() && !pluginInstalled(platform)) {
        problem = "the Qt platform plugin " + quotedArgument(platform) +
                  " is not installed (Debian: qt6-qpa-plugins" +
                  (platform.startsWith(QLatin1String("wayland")) ? ", qt6-wayland" : "") + ")";
    }
    // The X server answered but the plugin is missing. The connection is closed and the pointer
    // cleared here, so `held` is set only for a platform that passed, and a later candidate cannot
    // overwrite an open connection.
    if (!problem.empty() && held != nullptr) {
        xcb_disconnect(held);
        held = nullptr;
    }
    return problem;
}

std::string missingForWindow(const std::string& platform, const std::string& display,
                             xcb_connection_t*& held) {
    // QT_QPA_PLATFORM may list fall-backs ("wayland;xcb"), each with
    // arguments after a colon; without it Qt takes Wayland in a Wayland
    // session and X11 otherwise.
    QString chosen = platform.empty() ? QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"))
                                      : QString::fromStdString(platform);
    const bool platformNamed = !chosen.isEmpty();
    if (!platformNamed) {
        if (qgetenv("XDG_SESSION_TYPE") == "wayland") {
            chosen = QStringLiteral("wayland;xcb");
        } else {
            chosen = QStringLiteral("xcb");
        }
    }
    // The reason reported is that of the first candidate, the one preferred; the later ones are
    // fall-backs.
    std::string first;
    for (const QString& entry : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Arguments after a colon are cut off: "xcb:name=value" is checked as "xcb".
        const std::string problem = platformProblem(entry.section(QLatin1Char(':'), 0, 0),
                                                    QByteArray::fromStdString(display), held);
        if (problem.empty()) {
            return {};
        }
        if (first.empty()) {
            first = problem;
        }
    }
    // Qt's own choice: either display would do.
    if (!platformNamed && display.empty() && first == "no display: DISPLAY is not set" &&
        qgetenv("WAYLAND_DISPLAY").isEmpty()) {
        // The condition compares with xcbProblem's message word for word, so the two texts have to
        // be changed together.
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    return first;
}

} // namespace

WindowSystemCheck::WindowSystemCheck(const std::string& platform, const std::string& display) {
    // In the body: the connection's member is initialised after the text's.
    missing_ = missingForWindow(platform, display, heldConnection_);
}

WindowSystemCheck::~WindowSystemCheck() {
    // Null when no X connection was kept: the check failed, or a platform other than xcb passed.
    if (heldConnection_ != nullptr) {
        xcb_disconnect(heldConnection_);
    }
}

std::string screenProblem() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return "the platform " + quotedArgument(QGuiApplication::platformName()) + " has no screen";
    }
    // A depth of 15 is refused and 16 accepted.
    if (screen->depth() < 16) {
        return "the display has " + std::to_string(screen->depth()) +
               " bits a pixel, and the window needs 16 or more";
    }
    return {};
}

} // namespace karamerio
