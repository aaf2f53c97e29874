#pragma once

// Checks of an installed program, shared by the `cmake --install` test and
// the Debian package test: both must put the same files in place, valid for
// the desktop's tools, and the program must start from there.
//
// The helpers record failures with Qt Test's macros; a caller stops when
// QTest::currentTestFailed() says so.

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <csignal>

namespace karamerio_desktop {

// The icon theme's sizes: the icon as drawn and its whole multiples.
inline constexpr std::array<int, 5> kIconSizes = {32, 64, 96, 128, 256};

// The desktop file id: QGuiApplication::desktopFileName() in ui/main.cpp.
inline const QString kDesktopFile = QStringLiteral("karamerio.desktop");

struct ToolResult {
    bool ran = false;
    int exitCode = -1;
    QString output; // standard output and error, interleaved
};

// Runs a command-line tool to its end. A tool missing from this machine is
// reported by name with the Debian package to install.
inline ToolResult runTool(const QString& tool, const QStringList& arguments,
                          const QString& workingDirectory = {}) {
    ToolResult result;
    const QString program =
        QFileInfo(tool).isAbsolute() ? tool : QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        result.output = tool + QStringLiteral(" is not installed (see tools/install-deps.sh)");
        return result;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty()) {
        process.setWorkingDirectory(workingDirectory);
    }
    process.start(program, arguments);
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        result.output =
            tool + QStringLiteral(" did not finish: ") + QString::fromUtf8(process.readAll());
        return result;
    }
    result.ran = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

inline QString describe(const QString& what, const ToolResult& result) {
    return what + QStringLiteral(" (exit ") + QString::number(result.exitCode) +
           QStringLiteral("):\n") + result.output;
}

// Every file below `root`, as paths relative to it, sorted.
inline QStringList filesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

// The keys of the [Desktop Entry] group of a desktop file.
inline QMap<QString, QString> desktopEntry(const QString& path) {
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return keys;
    }
    bool inEntry = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
        } else if (inEntry && line.contains(QLatin1Char('='))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

inline QDomDocument readXml(const QString& path) {
    QDomDocument document;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        document.setContent(&file);
    }
    return document;
}

// The text of the first element of this name below `parent`.
inline QString elementText(const QDomElement& parent, const QString& name) {
    return parent.firstChildElement(name).text().trimmed();
}

// desktop-file-validate exits 0 whatever it finds: the verdict is its output,
// which must be empty (no error, warning or hint).
inline void verifyDesktopFileIsValid(const QString& path) {
    const ToolResult result = runTool(QStringLiteral("desktop-file-validate"), {path});
    QVERIFY2(result.ran, qPrintable(result.output));
    QVERIFY2(result.exitCode == 0 && result.output.trimmed().isEmpty(),
             qPrintable(describe(QStringLiteral("desktop-file-validate ") + path, result)));
}

// appstreamcli fails on errors and warnings; the metadata must not raise even
// an informational or pedantic remark.
inline void verifyAppStream(const QStringList& arguments) {
    const ToolResult result = runTool(QStringLiteral("appstreamcli"),
                                      arguments + QStringList{QStringLiteral("--no-color")});
    QVERIFY2(result.ran, qPrintable(result.output));
    const QString what = QStringLiteral("appstreamcli ") + arguments.join(QLatin1Char(' '));
    QVERIFY2(result.exitCode == 0, qPrintable(describe(what, result)));
    static const QRegularExpression issue(QStringLiteral("^\\s*[EWIP]: "),
                                          QRegularExpression::MultilineOption);
    QVERIFY2(!result.output.contains(issue), qPrintable(describe(what, result)));
}

// The one metainfo file of an installed tree, checked against its file name.
inline QString metainfoFile(const QString& prefix) {
    const QDir dir(prefix + QStringLiteral("/share/metainfo"));
    const QStringList files = dir.entryList(QDir::Files);
    if (files.size() != 1) {
        return {};
    }
    return files.first();
}

// An image's pixels as 32-bit ARGB, whatever its stored format.
inline QImage argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The files under `prefix` (as --prefix or CPACK_PACKAGING_INSTALL_PREFIX
// names it): the program, its desktop entry, its AppStream metadata and its
// icons, and nothing else.
inline void verifyInstalledTree(const QString& prefix) {
    const QString metainfo = metainfoFile(prefix);
    QVERIFY2(!metainfo.isEmpty(), "share/metainfo should hold exactly one file");

    QStringList expected = {
        QStringLiteral("bin/karamerio"),
        QStringLiteral("share/applications/") + kDesktopFile,
        QStringLiteral("share/metainfo/") + metainfo,
        QStringLiteral("share/doc/karamerio/copyright"),
        QStringLiteral("share/man/man6/karamerio.6.gz"),
    };
    for (int size : kIconSizes) {
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/karamerio.png").arg(size);
    }
    expected.sort();
    // The developers' tools (karamerio_snapshot, make_artwork,
    // karamerio_scale_icon) and the tests stay in the build tree.
    QCOMPARE(filesBelow(prefix), expected);

    const QFileInfo program(prefix + QStringLiteral("/bin/karamerio"));
    QVERIFY(program.isExecutable());
    const ToolResult dynamic =
        runTool(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), program.filePath()});
    QVERIFY2(dynamic.ran && dynamic.exitCode == 0,
             qPrintable(describe(QStringLiteral("readelf"), dynamic)));
    QVERIFY2(dynamic.output.contains(QStringLiteral("libQt6Widgets.so.6")),
             qPrintable(dynamic.output));
    // Installed in the system's directories, it finds the system's libraries;
    // a run path into a build tree or next to the program has no place there.
    QVERIFY2(!dynamic.output.contains(QStringLiteral("RPATH")) &&
                 !dynamic.output.contains(QStringLiteral("RUNPATH")),
             qPrintable(dynamic.output));
}

// The desktop entry starts the installed program and names its icon, and
// the desktop's own validator finds nothing to say about it.
inline void verifyDesktopEntry(const QString& prefix) {
    const QString path = prefix + QStringLiteral("/share/applications/") + kDesktopFile;
    verifyDesktopFileIsValid(path);
    if (QTest::currentTestFailed()) {
        return;
    }
    const QMap<QString, QString> entry = desktopEntry(path);
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("カラメリオ"));
    // The program it runs is the one installed in bin.
    const QString exec = entry.value(QStringLiteral("Exec"));
    QCOMPARE(exec.section(QLatin1Char(' '), 0, 0), QStringLiteral("karamerio"));
    QVERIFY(
        QFileInfo::exists(prefix + QStringLiteral("/bin/") + exec.section(QLatin1Char(' '), 0, 0)));
    QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("karamerio"));
    QCOMPARE(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    QVERIFY(entry.value(QStringLiteral("Categories"))
                .split(QLatin1Char(';'))
                .contains(QStringLiteral("Game")));
    // Where no translation is, menus fall back to the generic name and the
    // comment: both in English, in Latin letters.
    for (const char* key : {"GenericName", "Comment"}) {
        const QString value = entry.value(QLatin1String(key));
        QVERIFY2(!value.isEmpty(), key);
        static const QRegularExpression latin(QStringLiteral("^[A-Za-z][A-Za-z0-9 ,.'-]*$"));
        QVERIFY2(latin.match(value).hasMatch(), qPrintable(value));
    }
}

// The AppStream metadata: valid, tied to the installed desktop entry and
// program, and naming the release this build is.
inline void verifyMetainfo(const QString& prefix) {
    const QString name = metainfoFile(prefix);
    QVERIFY(!name.isEmpty());
    const QString path = prefix + QStringLiteral("/share/metainfo/") + name;
    verifyAppStream({QStringLiteral("validate"), QStringLiteral("--no-net"),
                     QStringLiteral("--pedantic"), path});
    if (QTest::currentTestFailed()) {
        return;
    }
    // Across the tree: the desktop entry it launches is installed beside it.
    verifyAppStream({QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                     QStringLiteral("--pedantic"), prefix});
    if (QTest::currentTestFailed()) {
        return;
    }

    const QDomElement component = readXml(path).documentElement();
    QCOMPARE(component.tagName(), QStringLiteral("component"));
    QCOMPARE(component.attribute(QStringLiteral("type")), QStringLiteral("desktop-application"));
    QCOMPARE(elementText(component, QStringLiteral("id")) + QStringLiteral(".metainfo.xml"), name);
    QCOMPARE(elementText(component, QStringLiteral("name")), QStringLiteral("カラメリオ"));

    const QDomElement launchable = component.firstChildElement(QStringLiteral("launchable"));
    QCOMPARE(launchable.attribute(QStringLiteral("type")), QStringLiteral("desktop-id"));
    QCOMPARE(launchable.text().trimmed(), kDesktopFile);
    const QDomElement provides = component.firstChildElement(QStringLiteral("provides"));
    const QString binary = elementText(provides, QStringLiteral("binary"));
    QVERIFY(QFileInfo(prefix + QStringLiteral("/bin/") + binary).isExecutable());

    // The newest release, listed first, is the version project() declares.
    const QDomElement release = component.firstChildElement(QStringLiteral("releases"))
                                    .firstChildElement(QStringLiteral("release"));
    QCOMPARE(release.attribute(QStringLiteral("version")),
             QStringLiteral(KARAMERIO_PROJECT_VERSION));
    QVERIFY(!release.attribute(QStringLiteral("date")).isEmpty());

    QVERIFY(!component.firstChildElement(QStringLiteral("content_rating")).isNull());
    const QString screenshot = component.firstChildElement(QStringLiteral("screenshots"))
                                   .firstChildElement(QStringLiteral("screenshot"))
                                   .firstChildElement(QStringLiteral("image"))
                                   .text()
                                   .trimmed();
    QVERIFY2(screenshot.startsWith(QStringLiteral("https://")), qPrintable(screenshot));
    // The picture published there is the README's, from docs/images.
    QVERIFY(QFileInfo::exists(QStringLiteral(KARAMERIO_SOURCE_DIR "/docs/images/") +
                              QFileInfo(screenshot).fileName()));
}

// Each icon is the drawn 32 x 32 icon, or a whole multiple of it in which
// every source pixel became a square block of its exact colour.
inline void verifyIcons(const QString& prefix) {
    const QString drawnPath = QStringLiteral(KARAMERIO_SOURCE_DIR "/windows/main/resources/icon.png");
    const QImage drawn = argb(QImage(drawnPath));
    QCOMPARE(drawn.size(), QSize(32, 32));
    for (int size : kIconSizes) {
        const QString path =
            prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/karamerio.png").arg(size);
        QImage read(path);
        QVERIFY2(!read.isNull(), qPrintable(path));
        QCOMPARE(read.size(), QSize(size, size));
        const QImage icon = argb(read);
        const int factor = size / drawn.width();
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (icon.pixel(x, y) != drawn.pixel(x / factor, y / factor)) {
                    QFAIL(qPrintable(
                        QStringLiteral("%1: pixel (%2, %3) is #%4, not #%5 of the drawn icon")
                            .arg(path)
                            .arg(x)
                            .arg(y)
                            .arg(icon.pixel(x, y), 8, 16, QLatin1Char('0'))
                            .arg(drawn.pixel(x / factor, y / factor), 8, 16, QLatin1Char('0'))));
                }
            }
        }
    }
}

// The installed program, started headless in a scratch home, is still
// running after a while and ends with status 0 on SIGTERM, as when a session
// ends or a package manager stops it.
inline void verifyProgramRunsAndEndsOnSigterm(const QString& program) {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {});
    QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
    const auto pid = static_cast<pid_t>(process.processId());

    // Signalled before it catches SIGTERM, any program would die of it: wait
    // until the kernel shows the handler in place (SigCgt in its status).
    const QString status = QStringLiteral("/proc/%1/status").arg(pid);
    bool catchesSigterm = false;
    for (int i = 0; i < 200 && !catchesSigterm && process.state() == QProcess::Running; ++i) {
        QFile file(status);
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromLatin1(file.readAll());
            static const QRegularExpression caught(QStringLiteral("^SigCgt:\\s*([0-9a-f]+)$"),
                                                   QRegularExpression::MultilineOption);
            const QRegularExpressionMatch match = caught.match(text);
            catchesSigterm = match.hasMatch() &&
                             (match.captured(1).toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        }
        if (!catchesSigterm) {
            process.waitForFinished(50);
        }
    }
    QVERIFY2(catchesSigterm, qPrintable(QStringLiteral("the program did not come up:\n") +
                                        QString::fromLocal8Bit(process.readAll())));

    // A second and a half of play: the window is up and the games run.
    process.waitForFinished(1500);
    QVERIFY2(process.state() == QProcess::Running,
             qPrintable(QStringLiteral("the program ended by itself (exit %1):\n%2")
                            .arg(process.exitCode())
                            .arg(QString::fromLocal8Bit(process.readAll()))));
    ::kill(pid, SIGTERM);
    QVERIFY2(process.waitForFinished(10000), "the program did not end on SIGTERM");
    const QString output = QString::fromLocal8Bit(process.readAll());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QVERIFY2(process.exitCode() == 0, qPrintable(output));
}

} // namespace karamerio_desktop
