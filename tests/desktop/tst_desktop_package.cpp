// The Debian package CPack builds from this build tree: what lintian says
// of it, its control fields, its dependencies, its files unpacked into a
// scratch root, and the program started from there.

#include "installed_tree.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace karamerio_desktop;

namespace {

// Package names of a Depends field, without versions or alternatives' bars.
QStringList dependencyNames(const QString& depends) {
    QStringList names;
    static const QRegularExpression separator(QStringLiteral("[,|]"));
    for (const QString& item : depends.split(separator, Qt::SkipEmptyParts)) {
        names << item.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
    }
    return names;
}

// A program's standard output as bytes, or empty if it failed.
QByteArray rawOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return process.readAllStandardOutput();
}

// The modification times of a tar archive's entries, by name.
QMap<QString, qint64> tarTimes(const QByteArray& tar) {
    QMap<QString, qint64> times;
    for (qsizetype at = 0; at + 512 <= tar.size();) {
        const QByteArray header = tar.mid(at, 512);
        if (header.count('\0') == 512) {
            break; // the end-of-archive blocks
        }
        const QString name = QString::fromUtf8(header.left(100).constData());
        const qint64 size = header.mid(124, 12).trimmed().toLongLong(nullptr, 8);
        times.insert(name, header.mid(136, 12).trimmed().toLongLong(nullptr, 8));
        at += 512 + (size + 511) / 512 * 512;
    }
    return times;
}

// The dates of an ar archive's members (a .deb is one), by name.
QMap<QString, qint64> arTimes(const QByteArray& archive) {
    QMap<QString, qint64> times;
    for (qsizetype at = 8; archive.startsWith("!<arch>\n") && at + 60 <= archive.size();) {
        const QByteArray header = archive.mid(at, 60);
        const qint64 size = header.mid(48, 10).trimmed().toLongLong();
        times.insert(QString::fromLatin1(header.left(16)).trimmed(),
                     header.mid(16, 12).trimmed().toLongLong());
        at += 60 + size + size % 2;
    }
    return times;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lintian();
    void controlFields();
    void dependencies();
    void packagedPaths();
    void datesAreTheLastCommits();
    void installedFiles();
    void desktopEntry();
    void metainfo();
    void icons();
    void desktopSearch();
    void descriptionsMatchTheProgram();
    void programRunsAndEndsOnSigterm();

private:
    QString field(const QString& name);
    QString usr() const { return root_.filePath(QStringLiteral("usr")); }

    QTemporaryDir output_;
    QTemporaryDir root_;
    QString package_;
};

void TestPackage::initTestCase() {
    QVERIFY(output_.isValid() && root_.isValid());
    // Packs what the build tree holds; it builds nothing.
    const ToolResult cpack =
        runTool(QStringLiteral(KARAMERIO_CPACK),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), output_.path()},
                QStringLiteral(KARAMERIO_BUILD_DIR));
    QVERIFY2(cpack.ran && cpack.exitCode == 0,
             qPrintable(describe(QStringLiteral("cpack -G DEB"), cpack)));

    const QStringList packages =
        QDir(output_.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(packages.size(), 1);
    package_ = output_.filePath(packages.first());

    const ToolResult extract =
        runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package_, root_.path()});
    QVERIFY2(extract.ran && extract.exitCode == 0,
             qPrintable(describe(QStringLiteral("dpkg-deb -x"), extract)));
}

// Debian's package checker, at its most demanding: no error, no warning, and
// not even an informational or pedantic remark.
void TestPackage::lintian() {
    const ToolResult result =
        runTool(QStringLiteral("lintian"),
                {QStringLiteral("--pedantic"), QStringLiteral("--info"),
                 QStringLiteral("--display-experimental"), QStringLiteral("--show-overrides"),
                 QStringLiteral("--no-tag-display-limit"), package_});
    QVERIFY2(result.ran, qPrintable(result.output));
    // One line per finding: "E: karamerio: tag [where]"; E, W, I, P, X, O
    // for error, warning, info, pedantic, experimental and overridden.
    static const QRegularExpression finding(QStringLiteral("^([EWIPXO]): [^:]+: (\\S+)"),
                                            QRegularExpression::MultilineOption);
    QStringList unexpected;
    for (auto it = finding.globalMatch(result.output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString tag = match.captured(2);
        // A build without Debian's hardening flags (the sanitizer build)
        // lacks what they bring; the normal build, which packages are made
        // from, has them.
        if (!KARAMERIO_HARDENED && match.captured(1) == QLatin1String("I") &&
            tag.startsWith(QLatin1String("hardening-no-"))) {
            continue;
        }
        unexpected << match.captured(0);
    }
    QVERIFY2(unexpected.isEmpty(), qPrintable(describe(QStringLiteral("lintian"), result)));
    QVERIFY2(result.exitCode == 0, qPrintable(describe(QStringLiteral("lintian"), result)));
}

QString TestPackage::field(const QString& name) {
    const ToolResult result =
        runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), package_, name});
    return result.exitCode == 0 ? result.output.trimmed() : QString();
}

void TestPackage::controlFields() {
    const ToolResult architecture =
        runTool(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QCOMPARE(field(QStringLiteral("Package")), QStringLiteral("karamerio"));
    QCOMPARE(field(QStringLiteral("Version")), QStringLiteral(KARAMERIO_PROJECT_VERSION));
    QCOMPARE(field(QStringLiteral("Architecture")), architecture.output.trimmed());
    QCOMPARE(field(QStringLiteral("Section")), QStringLiteral("games"));
    // Set when the package is made; by default the project's own name at an
    // address that cannot be mistaken for a real one, no placeholder host.
    const QString maintainer = field(QStringLiteral("Maintainer"));
    static const QRegularExpression contact(QStringLiteral("^[^<>@]+ <[^<>@ ]+@[^<>@ ]+>$"));
    QVERIFY2(contact.match(maintainer).hasMatch(), qPrintable(maintainer));
    QVERIFY2(!maintainer.contains(QStringLiteral("example.")), qPrintable(maintainer));
    QVERIFY2(!field(QStringLiteral("Homepage")).contains(QStringLiteral("example.")),
             qPrintable(field(QStringLiteral("Homepage"))));
    // The package file carries the name, version and architecture apt shows.
    QCOMPARE(QFileInfo(package_).fileName(),
             QStringLiteral("karamerio_" KARAMERIO_PROJECT_VERSION "_") +
                 architecture.output.trimmed() + QStringLiteral(".deb"));
    // A summary line, then an extended description.
    const QStringList description = field(QStringLiteral("Description")).split(QLatin1Char('\n'));
    QVERIFY2(description.size() > 2, qPrintable(description.join(QLatin1Char('\n'))));
    QVERIFY(!description.first().trimmed().isEmpty());
}

void TestPackage::dependencies() {
    const QString depends = field(QStringLiteral("Depends"));
    const QStringList names = dependencyNames(depends);
    // The libraries the program links, as dpkg-shlibdeps found them, and
    // what it loads at run time: the platform plugins and the fonts it maps
    // its Japanese faces to, and Qt's Japanese texts.
    for (const char* package :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libxcb1", "libc6", "libstdc++6",
          "qt6-qpa-plugins", "fonts-ipafont-gothic", "fonts-ipafont-mincho",
          "qt6-translations-l10n"}) {
        QVERIFY2(names.contains(QLatin1String(package)),
                 qPrintable(QStringLiteral("%1 missing from Depends: %2")
                                .arg(QLatin1String(package), depends)));
    }
    // The Qt libraries at least as new as the ones it was built against.
    static const QRegularExpression versioned(QStringLiteral("libqt6widgets6 \\(>= 6\\.[0-9]"));
    QVERIFY2(depends.contains(versioned), qPrintable(depends));
    // Each named once: CPack merges the fixed list with shlibdeps' output.
    QStringList unique = names;
    QCOMPARE(unique.removeDuplicates(), 0);
    // Qt's Wayland platform, for a native window in a Wayland session; the
    // program still runs through XWayland without it.
    QCOMPARE(field(QStringLiteral("Recommends")), QStringLiteral("qt6-wayland"));
}

void TestPackage::packagedPaths() {
    // Everything under /usr, nothing under /usr/local or elsewhere.
    const QStringList top =
        QDir(root_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(top, QStringList{QStringLiteral("usr")});
    QVERIFY(!QFileInfo::exists(root_.filePath(QStringLiteral("usr/local"))));
}

// Every date the package records, of its ar members and of each file and
// folder in its two tarballs, is the time of the sources' last commit (or
// the SOURCE_DATE_EPOCH its builder gives), whenever it is made.
void TestPackage::datesAreTheLastCommits() {
    qint64 expected = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong();
    if (expected == 0) {
        if (!QFileInfo::exists(QStringLiteral(KARAMERIO_SOURCE_DIR "/.git"))) {
            QSKIP("the sources are no git checkout, and SOURCE_DATE_EPOCH is not set");
        }
        const ToolResult git =
            runTool(QStringLiteral("git"),
                    {QStringLiteral("-C"), QStringLiteral(KARAMERIO_SOURCE_DIR),
                     QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%ct")});
        QVERIFY2(git.ran && git.exitCode == 0, qPrintable(describe(QStringLiteral("git"), git)));
        expected = git.output.trimmed().toLongLong();
    }
    QFile file(package_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QMap<QString, qint64> times = arTimes(file.readAll());
    QCOMPARE(times.keys(),
             (QStringList{QStringLiteral("control.tar.gz"), QStringLiteral("data.tar.gz"),
                          QStringLiteral("debian-binary")}));
    const qsizetype members = times.size();
    for (const char* part : {"--ctrl-tarfile", "--fsys-tarfile"}) {
        const QMap<QString, qint64> entries =
            tarTimes(rawOutput(QStringLiteral("dpkg-deb"), {QLatin1String(part), package_}));
        QVERIFY2(!entries.isEmpty(), part);
        times.insert(entries);
    }
    QVERIFY(times.size() > members + 20);
    for (auto it = times.cbegin(); it != times.cend(); ++it) {
        QVERIFY2(
            it.value() == expected,
            qPrintable(
                QStringLiteral("%1 is dated %2, not %3")
                    .arg(it.key(),
                         QDateTime::fromSecsSinceEpoch(it.value(), Qt::UTC).toString(Qt::ISODate),
                         QDateTime::fromSecsSinceEpoch(expected, Qt::UTC).toString(Qt::ISODate))));
    }
}

// A game, where Debian keeps games: /usr/games.
void TestPackage::installedFiles() {
    verifyInstalledTree(usr(), QStringLiteral("games"));
}

void TestPackage::desktopEntry() {
    verifyDesktopEntry(usr(), QStringLiteral("games"));
}

void TestPackage::metainfo() {
    verifyMetainfo(usr(), QStringLiteral("games"));
    if (QTest::currentTestFailed()) {
        return;
    }
    // The tree as a software centre reads it, from the root of the system.
    verifyAppStream({QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                     QStringLiteral("--pedantic"), root_.path()});
}

void TestPackage::icons() {
    verifyIcons(usr());
}

void TestPackage::desktopSearch() {
    verifyDesktopSearch(usr());
}

// The package's own description too, as apt shows it.
void TestPackage::descriptionsMatchTheProgram() {
    verifyDescriptionsMatchTheProgram(
        descriptionTexts(usr()) << field(QStringLiteral("Description")),
        usr() + QStringLiteral("/games/karamerio"));
}

void TestPackage::programRunsAndEndsOnSigterm() {
    verifyProgramRunsAndEndsOnSigterm(root_.filePath(QStringLiteral("usr/games/karamerio")));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_desktop_package.moc"
