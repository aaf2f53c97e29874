// `cmake --install` of this build tree into a scratch prefix: the files a
// desktop needs land where GNUInstallDirs puts them, pass the desktop's
// validators, are found by its search, and the installed program runs and
// ends cleanly.

#include "installed_tree.h"

#include <QTemporaryDir>
#include <QTest>

using namespace karamerio_desktop;

namespace {

ToolResult install(const QString& prefix, const QStringList& options = {}) {
    return runTool(QStringLiteral(KARAMERIO_CMAKE),
                   QStringList{QStringLiteral("--install"), QStringLiteral(KARAMERIO_BUILD_DIR),
                               QStringLiteral("--prefix"), prefix} +
                       options);
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installedFiles();
    void desktopEntry();
    void desktopSearch();
    void metainfo();
    void screenshotPicture();
    void icons();
    void strippedInstall();
    void descriptionsMatchTheProgram();
    void programRunsAndEndsOnSigterm();

private:
    QTemporaryDir prefix_;
};

void TestInstall::initTestCase() {
    QVERIFY(prefix_.isValid());
    const ToolResult result = install(prefix_.path());
    QVERIFY2(result.ran && result.exitCode == 0,
             qPrintable(describe(QStringLiteral("cmake --install"), result)));
}

void TestInstall::installedFiles() {
    verifyInstalledTree(prefix_.path(), QStringLiteral("bin"));
}

void TestInstall::desktopEntry() {
    verifyDesktopEntry(prefix_.path(), QStringLiteral("bin"));
    if (QTest::currentTestFailed()) {
        return;
    }
    // The merge only adds translations: every line of the English entry is
    // installed as written, nothing in it depends on the prefix.
    const QMap<QString, QString> source = karamerio_desktop::desktopEntry(
        QStringLiteral(KARAMERIO_SOURCE_DIR "/desktop/karamerio.desktop.in"));
    const QMap<QString, QString> installed = karamerio_desktop::desktopEntry(
        prefix_.filePath(QStringLiteral("share/applications/karamerio.desktop")));
    QVERIFY(!source.isEmpty());
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        QCOMPARE(installed.value(it.key()), it.value());
    }
    for (const QString& key : installed.keys()) {
        QVERIFY2(source.contains(key) || key.endsWith(QStringLiteral("[ja]")), qPrintable(key));
    }
}

void TestInstall::desktopSearch() {
    verifyDesktopSearch(prefix_.path());
}

void TestInstall::metainfo() {
    verifyMetainfo(prefix_.path(), QStringLiteral("bin"));
}

void TestInstall::screenshotPicture() {
    verifyScreenshotPicture();
}

void TestInstall::icons() {
    verifyIcons(prefix_.path());
}

// `cmake --install --strip`, as the README suggests: the program keeps no
// symbol table and no compiler notes, and still starts.
void TestInstall::strippedInstall() {
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const ToolResult result = install(prefix.path(), {QStringLiteral("--strip")});
    QVERIFY2(result.ran && result.exitCode == 0,
             qPrintable(describe(QStringLiteral("cmake --install --strip"), result)));
    const QString program = prefix.filePath(QStringLiteral("bin/karamerio"));
    const ToolResult sections =
        runTool(QStringLiteral("readelf"), {QStringLiteral("--section-headers"), program});
    QVERIFY2(sections.ran && sections.exitCode == 0,
             qPrintable(describe(QStringLiteral("readelf"), sections)));
    for (const char* section : {" .symtab ", " .comment ", " .note "}) {
        QVERIFY2(!sections.output.contains(QLatin1String(section)),
                 qPrintable(QLatin1String(section) + QStringLiteral("in:\n") + sections.output));
    }
    QVERIFY(sections.output.contains(QStringLiteral(" .text ")));
    verifyProgramRunsAndEndsOnSigterm(program);
}

void TestInstall::descriptionsMatchTheProgram() {
    verifyDescriptionsMatchTheProgram(descriptionTexts(prefix_.path()),
                                      prefix_.filePath(QStringLiteral("bin/karamerio")));
}

void TestInstall::programRunsAndEndsOnSigterm() {
    verifyProgramRunsAndEndsOnSigterm(prefix_.filePath(QStringLiteral("bin/karamerio")));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_desktop_install.moc"
