// `cmake --install` of this build tree into a scratch prefix: the files a
// desktop needs land where GNUInstallDirs puts them, pass the desktop's
// validators, and the installed program runs and ends cleanly.

#include "installed_tree.h"

#include <QTemporaryDir>
#include <QTest>

using namespace karamerio_desktop;

class TestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installedFiles();
    void desktopEntry();
    void metainfo();
    void icons();
    void programRunsAndEndsOnSigterm();

private:
    QTemporaryDir prefix_;
};

void TestInstall::initTestCase() {
    QVERIFY(prefix_.isValid());
    const ToolResult install =
        runTool(QStringLiteral(KARAMERIO_CMAKE),
                {QStringLiteral("--install"), QStringLiteral(KARAMERIO_BUILD_DIR),
                 QStringLiteral("--prefix"), prefix_.path()});
    QVERIFY2(install.ran && install.exitCode == 0,
             qPrintable(describe(QStringLiteral("cmake --install"), install)));
}

void TestInstall::installedFiles() {
    verifyInstalledTree(prefix_.path());
}

void TestInstall::desktopEntry() {
    verifyDesktopEntry(prefix_.path());
    if (QTest::currentTestFailed()) {
        return;
    }
    // Installed as written: nothing in the file depends on the prefix.
    QFile source(QStringLiteral(KARAMERIO_SOURCE_DIR "/desktop/karamerio.desktop"));
    QFile installed(prefix_.filePath(QStringLiteral("share/applications/karamerio.desktop")));
    QVERIFY(source.open(QIODevice::ReadOnly) && installed.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), source.readAll());
}

void TestInstall::metainfo() {
    verifyMetainfo(prefix_.path());
}

void TestInstall::icons() {
    verifyIcons(prefix_.path());
}

void TestInstall::programRunsAndEndsOnSigterm() {
    verifyProgramRunsAndEndsOnSigterm(prefix_.filePath(QStringLiteral("bin/karamerio")));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_desktop_install.moc"
