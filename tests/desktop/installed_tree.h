#pragma once

// Checks of an installed program, shared by the `cmake --install` test and
// the Debian package test: both must put the same files in place, valid for
// the desktop's tools, and the program must start from there.
//
// The helpers record failures with Qt Test's macros; a caller stops when
// QTest::currentTestFailed() says so.

#include <QColor>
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

#include <algorithm>
#include <array>
#include <csignal>
#include "tests/support/signal_process.h"

namespace karamerio_desktop {

// The icon theme's sizes a desktop asks for, from menus and panels (16 to
// 24) to launchers and software centres (48 to 256).
inline constexpr std::array<int, 8> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// The pixel art they are made of: the drawn icon and its small redrawings.
inline const QStringList kIconDrawings = {QStringLiteral("icon.png"), QStringLiteral("icon_16.png"),
                                          QStringLiteral("icon_22.png"),
                                          QStringLiteral("icon_24.png")};

// The desktop file id: QGuiApplication::desktopFileName() in app/main.cpp.
inline const QString kDesktopFile = QStringLiteral("karamerio.desktop");

struct ToolResult {
    bool ran = false;
    int exitCode = -1;
    QString output; // standard output and error, interleaved
};

// Runs a command-line tool to its end (given up after `timeoutMs`). A tool
// missing from this machine is reported by name with the Debian package to
// install.
inline ToolResult runTool(const QString& tool, const QStringList& arguments,
                          const QString& workingDirectory = {}, int timeoutMs = 240000) {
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
    if (!process.waitForFinished(timeoutMs)) {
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
// names it): the program in `programDir`, its desktop entry, its AppStream
// metadata, its icons and its documents, and nothing else.
inline void verifyInstalledTree(const QString& prefix, const QString& programDir,
                                const QStringList& more = {}) {
    const QString metainfo = metainfoFile(prefix);
    QVERIFY2(!metainfo.isEmpty(), "share/metainfo should hold exactly one file");

    QStringList expected = {
        programDir + QStringLiteral("/karamerio"),
        QStringLiteral("share/applications/") + kDesktopFile,
        QStringLiteral("share/metainfo/") + metainfo,
        QStringLiteral("share/doc/karamerio/copyright"),
        QStringLiteral("share/man/man6/karamerio.6.gz"),
        QStringLiteral("share/doc/karamerio/changelog.gz"),
        QStringLiteral("share/doc/karamerio/README.md.gz"),
        QStringLiteral("share/icons/hicolor/scalable/apps/karamerio.svg"),
    };
    for (int size : kIconSizes) {
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/karamerio.png").arg(size);
    }
    expected << more;
    expected.sort();
    // The developers' tools (karamerio_snapshot, make_artwork,
    // karamerio_scale_icon) and the tests stay in the build tree.
    QCOMPARE(filesBelow(prefix), expected);

    const QFileInfo program(prefix + QLatin1Char('/') + programDir + QStringLiteral("/karamerio"));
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

// Japanese text: kana or kanji somewhere in it.
inline bool isJapanese(const QString& text) {
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"));
    return text.contains(japanese);
}

// The desktop entry starts the installed program (in `programDir`) and names
// its icon, speaks Japanese to a Japanese desktop, and the desktop's own
// validator finds nothing to say about it.
inline void verifyDesktopEntry(const QString& prefix, const QString& programDir) {
    const QString path = prefix + QStringLiteral("/share/applications/") + kDesktopFile;
    verifyDesktopFileIsValid(path);
    if (QTest::currentTestFailed()) {
        return;
    }
    const QMap<QString, QString> entry = desktopEntry(path);
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("カラメリオ"));
    // The program it runs is the one installed, found on the PATH.
    const QString exec = entry.value(QStringLiteral("Exec"));
    QCOMPARE(exec.section(QLatin1Char(' '), 0, 0), QStringLiteral("karamerio"));
    QVERIFY(QFileInfo::exists(prefix + QLatin1Char('/') + programDir + QLatin1Char('/') +
                              exec.section(QLatin1Char(' '), 0, 0)));
    QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("karamerio"));
    QCOMPARE(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    // A game, shown among the simulation games where menus sort them.
    QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("Game;Simulation;"));
    // Where no translation is, menus fall back to the generic name and the
    // comment: both in English, in Latin letters.
    for (const char* key : {"GenericName", "Comment"}) {
        const QString value = entry.value(QLatin1String(key));
        QVERIFY2(!value.isEmpty(), key);
        static const QRegularExpression latin(QStringLiteral("^[A-Za-z][A-Za-z0-9 ,.'-]*$"));
        QVERIFY2(latin.match(value).hasMatch(), qPrintable(value));
    }
    // A Japanese desktop shows Japanese texts and finds the entry by the
    // words its users search for.
    for (const char* key : {"Name[ja]", "GenericName[ja]", "Comment[ja]", "Keywords[ja]"}) {
        const QString value = entry.value(QLatin1String(key));
        QVERIFY2(isJapanese(value), qPrintable(QLatin1String(key) + QStringLiteral("=") + value));
    }
    QCOMPARE(entry.value(QStringLiteral("Name[ja]")), QStringLiteral("カラメリオ"));
    const QStringList keywords =
        entry.value(QStringLiteral("Keywords[ja]")).split(QLatin1Char(';'));
    for (const char* word : {"パチンコ", "デジパチ", "スロット"}) {
        QVERIFY2(keywords.contains(QString::fromUtf8(word)),
                 qPrintable(entry.value(QStringLiteral("Keywords[ja]"))));
    }
}

// What a desktop's search finds for `query` among the entries under
// `prefix`/share, through GLib's desktop index (the one GNOME Shell and
// other GLib-based launchers search), in the language of `lang`. GLib takes
// the language from the environment alone, so no locale needs to be
// generated for it; the character type stays UTF-8.
inline QStringList desktopSearch(const QString& prefix, const QString& query, const QString& lang) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return {QStringLiteral("(no scratch home)")};
    }
    static const char* script = R"(
import sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio
for group in Gio.DesktopAppInfo.search(sys.argv[1]):
    for desktop_id in group:
        print(desktop_id)
)";
    QProcess process;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), home.path());
    // Only the installed tree: no entry of this machine's or its user's.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share"));
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"), QString::fromUtf8(script), query});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return {QStringLiteral("(the search failed: ") +
                QString::fromUtf8(process.readAllStandardError()) + QLatin1Char(')')};
    }
    return QString::fromUtf8(process.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A Japanese user who types "パチンコ" into the desktop's search finds the
// machine; so does an English one who types "pachinko".
inline void verifyDesktopSearch(const QString& prefix) {
    const QStringList japanese =
        desktopSearch(prefix, QStringLiteral("パチンコ"), QStringLiteral("ja_JP.UTF-8"));
    QVERIFY2(japanese.contains(kDesktopFile), qPrintable(japanese.join(QLatin1Char(' '))));
    const QStringList digital =
        desktopSearch(prefix, QStringLiteral("デジパチ"), QStringLiteral("ja_JP.UTF-8"));
    QVERIFY2(digital.contains(kDesktopFile), qPrintable(digital.join(QLatin1Char(' '))));
    const QStringList english =
        desktopSearch(prefix, QStringLiteral("pachinko"), QStringLiteral("C.UTF-8"));
    QVERIFY2(english.contains(kDesktopFile), qPrintable(english.join(QLatin1Char(' '))));
}

// The elements of this name directly below `parent`, by their xml:lang
// ("" for the untranslated one).
inline QMap<QString, QStringList> textsByLanguage(const QDomElement& parent, const QString& name) {
    QMap<QString, QStringList> texts;
    for (QDomElement e = parent.firstChildElement(name); !e.isNull();
         e = e.nextSiblingElement(name)) {
        texts[e.attribute(QStringLiteral("xml:lang"))] << e.text().simplified();
    }
    return texts;
}

// The AppStream metadata: valid, tied to the installed desktop entry and
// program (in `programDir`), in English and Japanese, and naming the release
// this build is.
inline void verifyMetainfo(const QString& prefix, const QString& programDir) {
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
    QVERIFY(QFileInfo(prefix + QLatin1Char('/') + programDir + QLatin1Char('/') + binary)
                .isExecutable());

    // Every text a software centre shows, in Japanese too: the summary and
    // each paragraph of the description (a paragraph whose English changed
    // and whose translation did not would be left out by msgfmt).
    const QMap<QString, QStringList> summaries =
        textsByLanguage(component, QStringLiteral("summary"));
    QCOMPARE(summaries.keys(), (QStringList{QString(), QStringLiteral("ja")}));
    QVERIFY2(isJapanese(summaries.value(QStringLiteral("ja")).value(0)),
             qPrintable(summaries.value(QStringLiteral("ja")).value(0)));
    const QMap<QString, QStringList> paragraphs = textsByLanguage(
        component.firstChildElement(QStringLiteral("description")), QStringLiteral("p"));
    QCOMPARE(paragraphs.keys(), (QStringList{QString(), QStringLiteral("ja")}));
    QCOMPARE(paragraphs.value(QStringLiteral("ja")).size(), paragraphs.value(QString()).size());
    for (const QString& text : paragraphs.value(QStringLiteral("ja"))) {
        QVERIFY2(isJapanese(text), qPrintable(text));
    }

    // The balance is play money: gambling with it is OARS' "moderate".
    const QDomElement rating = component.firstChildElement(QStringLiteral("content_rating"));
    QCOMPARE(rating.attribute(QStringLiteral("type")), QStringLiteral("oars-1.1"));
    QCOMPARE(rating.firstChildElement(QStringLiteral("content_attribute"))
                 .attribute(QStringLiteral("id")),
             QStringLiteral("money-gambling"));
    QCOMPARE(elementText(rating, QStringLiteral("content_attribute")), QStringLiteral("moderate"));

    // The newest release, listed first, is the version project() declares.
    const QDomElement release = component.firstChildElement(QStringLiteral("releases"))
                                    .firstChildElement(QStringLiteral("release"));
    QCOMPARE(release.attribute(QStringLiteral("version")),
             QStringLiteral(KARAMERIO_PROJECT_VERSION));
    QVERIFY(!release.attribute(QStringLiteral("date")).isEmpty());

    // No address of a host that is not the project's: the home page and the
    // screenshot's address are given when the package is made, or left out.
    for (QDomElement url = component.firstChildElement(QStringLiteral("url")); !url.isNull();
         url = url.nextSiblingElement(QStringLiteral("url"))) {
        QVERIFY2(url.text().startsWith(QStringLiteral("https://")) &&
                     !url.text().contains(QStringLiteral("example.")),
                 qPrintable(url.text()));
    }
    const QDomElement image = component.firstChildElement(QStringLiteral("screenshots"))
                                  .firstChildElement(QStringLiteral("screenshot"))
                                  .firstChildElement(QStringLiteral("image"));
    if (!image.isNull()) {
        const QString screenshot = image.text().trimmed();
        QVERIFY2(screenshot.startsWith(QStringLiteral("https://")), qPrintable(screenshot));
        // The picture published there is the repository's, from docs/images.
        QVERIFY2(screenshot.endsWith(QStringLiteral("/docs/images/form1_large.png")),
                 qPrintable(screenshot));
        const QImage picture(QStringLiteral(KARAMERIO_SOURCE_DIR "/docs/images/form1_large.png"));
        QCOMPARE(image.attribute(QStringLiteral("width")).toInt(), picture.width());
        QCOMPARE(image.attribute(QStringLiteral("height")).toInt(), picture.height());
    }
}

// The screenshot the metadata offers when it is published: the README's
// picture of the main window with its pixels repeated, at least the 624 x
// 351 a software centre's gallery shows.
inline void verifyScreenshotPicture() {
    const QImage large(QStringLiteral(KARAMERIO_SOURCE_DIR "/docs/images/form1_large.png"));
    const QImage small(QStringLiteral(KARAMERIO_SOURCE_DIR "/docs/images/form1.png"));
    QVERIFY(!large.isNull() && !small.isNull());
    QVERIFY2(large.width() >= 624 && large.height() >= 351,
             qPrintable(QStringLiteral("%1 x %2").arg(large.width()).arg(large.height())));
    QCOMPARE(large.width() % small.width(), 0);
    const int factor = large.width() / small.width();
    QCOMPARE(large.height(), small.height() * factor);
    const QImage a = argb(large);
    const QImage b = argb(small);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x / factor, y / factor)) {
                QFAIL(qPrintable(
                    QStringLiteral("form1_large.png differs at (%1, %2)").arg(x).arg(y)));
            }
        }
    }
}

// Whether `icon` is `drawing` with every pixel a whole factor x factor block.
inline bool repeatsPixelsOf(const QImage& icon, const QImage& drawing) {
    if (icon.width() % drawing.width() != 0 || icon.height() % drawing.height() != 0 ||
        icon.width() / drawing.width() != icon.height() / drawing.height()) {
        return false;
    }
    const int factor = icon.width() / drawing.width();
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            if (icon.pixel(x, y) != drawing.pixel(x / factor, y / factor)) {
                return false;
            }
        }
    }
    return true;
}

// Each icon is one of the drawings as drawn, or a whole multiple of one in
// which every drawn pixel became a square block of its exact colour: no
// size is smoothed. The scalable icon is the 32 x 32 drawing, one square of
// its exact colour per pixel, drawn with crisp edges.
inline void verifyIcons(const QString& prefix) {
    QList<QImage> drawings;
    for (const QString& file : kIconDrawings) {
        drawings << argb(
            QImage(QStringLiteral(KARAMERIO_SOURCE_DIR "/windows/main/resources/") + file));
        QVERIFY2(!drawings.last().isNull(), qPrintable(file));
    }
    for (int size : kIconSizes) {
        const QString path =
            prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/karamerio.png").arg(size);
        QImage read(path);
        QVERIFY2(!read.isNull(), qPrintable(path));
        QCOMPARE(read.size(), QSize(size, size));
        const QImage icon = argb(read);
        const bool fromADrawing =
            std::any_of(drawings.cbegin(), drawings.cend(),
                        [&](const QImage& d) { return repeatsPixelsOf(icon, d); });
        QVERIFY2(fromADrawing,
                 qPrintable(path + QStringLiteral(" is no drawing with its pixels repeated")));
    }

    const QString svgPath =
        prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/karamerio.svg");
    const QDomElement svg = readXml(svgPath).documentElement();
    QCOMPARE(svg.tagName(), QStringLiteral("svg"));
    QCOMPARE(svg.attribute(QStringLiteral("viewBox")), QStringLiteral("0 0 32 32"));
    QCOMPARE(svg.attribute(QStringLiteral("shape-rendering")), QStringLiteral("crispEdges"));
    const QImage& drawn = drawings.first();
    QImage painted(drawn.size(), QImage::Format_ARGB32);
    painted.fill(Qt::transparent);
    int squares = 0;
    for (QDomElement rect = svg.firstChildElement(); !rect.isNull();
         rect = rect.nextSiblingElement(), ++squares) {
        QCOMPARE(rect.tagName(), QStringLiteral("rect"));
        QCOMPARE(rect.attribute(QStringLiteral("width")), QStringLiteral("1"));
        QCOMPARE(rect.attribute(QStringLiteral("height")), QStringLiteral("1"));
        bool xIsWhole = false;
        bool yIsWhole = false;
        const int x = rect.attribute(QStringLiteral("x")).toInt(&xIsWhole);
        const int y = rect.attribute(QStringLiteral("y")).toInt(&yIsWhole);
        QVERIFY(xIsWhole && yIsWhole && drawn.rect().contains(x, y));
        QVERIFY2(qAlpha(painted.pixel(x, y)) == 0,
                 qPrintable(QStringLiteral("two squares at (%1, %2)").arg(x).arg(y)));
        const QColor fill(rect.attribute(QStringLiteral("fill")));
        QVERIFY(fill.isValid());
        painted.setPixel(x, y, fill.rgba());
    }
    QCOMPARE(squares, drawn.width() * drawn.height());
    QCOMPARE(painted, drawn);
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
    QVERIFY(karamerio_test::signalProcess(process, SIGTERM));
    QVERIFY2(process.waitForFinished(10000), "the program did not end on SIGTERM");
    const QString output = QString::fromLocal8Bit(process.readAll());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QVERIFY2(process.exitCode() == 0, qPrintable(output));
}


// What a user reads of the program before starting it: the metadata's
// summaries and paragraphs and the menu entry's comments, in every language.
inline QStringList descriptionTexts(const QString& prefix) {
    QStringList texts;
    const QDomElement component =
        readXml(prefix + QStringLiteral("/share/metainfo/") + metainfoFile(prefix))
            .documentElement();
    for (const QString& name : {QStringLiteral("summary"), QStringLiteral("p")}) {
        const QDomNodeList elements = component.elementsByTagName(name);
        for (int i = 0; i < elements.size(); ++i) {
            texts << elements.at(i).toElement().text().simplified();
        }
    }
    const QMap<QString, QString> entry =
        desktopEntry(prefix + QStringLiteral("/share/applications/") + kDesktopFile);
    for (auto key = entry.cbegin(); key != entry.cend(); ++key) {
        if (key.key().startsWith(QStringLiteral("Comment"))) {
            texts << key.value();
        }
    }
    return texts;
}

// The descriptions say nothing the installed program contradicts, as its
// --help tells what it does: no "nothing is saved" beside an option that
// keeps a run in a file, and such an option said in English and Japanese.
inline void verifyDescriptionsMatchTheProgram(const QStringList& descriptions,
                                              const QString& program) {
    const ToolResult help = runTool(program, {QStringLiteral("--help")});
    QVERIFY2(help.ran && help.exitCode == 0, qPrintable(describe(program, help)));
    QVERIFY(!descriptions.isEmpty());
    const QString all = descriptions.join(QLatin1Char('\n')).simplified();
    const struct {
        const char* claim;
        const char* said;   // a pattern of the descriptions
        const char* option; // what --help offers when the claim is about it
        bool mustBeSaid;    // said when offered, or never said when offered
    } claims[] = {
        {"nothing is saved", "nothing (is|gets) (saved|kept)|no file is (written|kept)", "--record",
         false},
        {"何も保存されない", "何も(保存|記録|残)され", "--record", false},
        {"a run is kept in a file", "run is kept in a file", "--record", true},
        {"記録をファイルに残す", "記録をファイルに残", "--record", true},
        {"a data window", "data window", "--resume", true},
        {"データウィンドウ", "データウィンドウ", "--resume", true},
    };
    for (const auto& claim : claims) {
        if (!help.output.contains(QLatin1String(claim.option))) {
            continue;
        }
        const bool said =
            QRegularExpression(QString::fromUtf8(claim.said), QRegularExpression::CaseInsensitiveOption)
                .match(all)
                .hasMatch();
        QVERIFY2(said == claim.mustBeSaid,
                 qPrintable(QStringLiteral("\"%1\" %2 while the program offers %3: %4")
                                .arg(QString::fromUtf8(claim.claim),
                                     claim.mustBeSaid ? QStringLiteral("is not said")
                                                      : QStringLiteral("is said"),
                                     QLatin1String(claim.option), all)));
    }
}

} // namespace karamerio_desktop
