// The Debian package CPack builds from this build tree: its control fields,
// its dependencies, its files unpacked into a scratch root, and the program
// started from there.

#include "installed_tree.h"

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

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void controlFields();
    void dependencies();
    void packagedPaths();
    void installedFiles();
    void desktopEntry();
    void metainfo();
    void icons();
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
    QVERIFY(field(QStringLiteral("Maintainer")).contains(QLatin1Char('@')));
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
    // its Japanese faces to.
    for (const char* package :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libxcb1", "libc6", "libstdc++6",
          "qt6-qpa-plugins", "fonts-ipafont-gothic", "fonts-ipafont-mincho"}) {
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
}

void TestPackage::packagedPaths() {
    // Everything under /usr, nothing under /usr/local or elsewhere.
    const QStringList top =
        QDir(root_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(top, QStringList{QStringLiteral("usr")});
    QVERIFY(!QFileInfo::exists(root_.filePath(QStringLiteral("usr/local"))));
}

void TestPackage::installedFiles() {
    verifyInstalledTree(usr());
}

void TestPackage::desktopEntry() {
    verifyDesktopEntry(usr());
}

void TestPackage::metainfo() {
    verifyMetainfo(usr());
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

void TestPackage::programRunsAndEndsOnSigterm() {
    verifyProgramRunsAndEndsOnSigterm(root_.filePath(QStringLiteral("usr/bin/karamerio")));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_desktop_package.moc"
