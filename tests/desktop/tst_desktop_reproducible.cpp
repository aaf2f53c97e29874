// The Debian package made twice from the same sources in two folders: from
// this build tree, and from a fresh build tree of a copy of the sources at
// another path, checked out at another time (the copy's files are new), with
// the same commit and the same configuration, by a builder with another
// umask (002, a common default for users with a group of their own, or 022
// where this run's is 002). The two are the same, byte for byte; where they
// are not, the rows say which part of the package differs.

#include "installed_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace karamerio_desktop;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The members of an ar archive (a .deb is one), by name: header and data.
QMap<QString, QByteArray> arMembers(const QByteArray& archive) {
    QMap<QString, QByteArray> members;
    if (!archive.startsWith("!<arch>\n")) {
        return members;
    }
    qsizetype at = 8;
    while (at + 60 <= archive.size()) {
        const QByteArray header = archive.mid(at, 60);
        const QString name = QString::fromLatin1(header.left(16)).trimmed();
        const qsizetype size = header.mid(48, 10).trimmed().toLongLong();
        members.insert(name, archive.mid(at, 60 + size));
        at += 60 + size + (size % 2);
    }
    return members;
}

// Copies the sources below `from` to `to`, leaving out git's own files and
// every build tree (a folder with a CMakeCache.txt). The copy's .git names
// the same repository, so that it is a second checkout of the same commit.
QString copySources(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.fileName() == QLatin1String(".git")) {
            continue;
        }
        if (entry.isDir()) {
            if (QFileInfo::exists(entry.filePath() + QStringLiteral("/CMakeCache.txt"))) {
                continue;
            }
            if (!QDir().mkpath(target)) {
                return QStringLiteral("cannot make ") + target;
            }
            const QString failed = copySources(entry.filePath(), target);
            if (!failed.isEmpty()) {
                return failed;
            }
        } else if (!QFile::copy(entry.filePath(), target)) {
            return QStringLiteral("cannot copy ") + entry.filePath();
        }
    }
    return {};
}

// The copy's .git: a file naming the repository of the sources' .git.
QString linkRepository(const QString& sources, const QString& copy) {
    const QFileInfo git(sources + QStringLiteral("/.git"));
    if (!git.exists()) {
        return {}; // not a git checkout: both fall back to the release date
    }
    QString repository = git.absoluteFilePath();
    if (git.isFile()) { // a worktree or a submodule: "gitdir: PATH"
        repository = QString::fromUtf8(contents(git.filePath()))
                         .trimmed()
                         .remove(QRegularExpression(QStringLiteral("^gitdir:\\s*")));
        repository = QDir(sources).absoluteFilePath(repository);
    }
    QFile link(copy + QStringLiteral("/.git"));
    if (!link.open(QIODevice::WriteOnly) ||
        link.write(QStringLiteral("gitdir: %1\n").arg(repository).toUtf8()) < 0) {
        return QStringLiteral("cannot write ") + link.fileName();
    }
    return {};
}

// Where two byte strings first differ, for the failure message.
QString firstDifference(const QByteArray& a, const QByteArray& b) {
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a.at(at) == b.at(at)) {
        ++at;
    }
    return QStringLiteral("%1 and %2 bytes, first difference at byte %3")
        .arg(a.size())
        .arg(b.size())
        .arg(at);
}

} // namespace

class TestReproduciblePackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sameBytes_data();
    void sameBytes();

private:
    QString pack(const QString& buildTree, const QString& output);
    QString unpack(const QString& package, const QString& folder);

    QTemporaryDir scratch_;
    QString first_;  // the .deb of this build tree
    QString second_; // the .deb of the copy's
};

QString TestReproduciblePackage::pack(const QString& buildTree, const QString& output) {
    const ToolResult cpack = runTool(
        QStringLiteral(KARAMERIO_CPACK),
        {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), output}, buildTree);
    if (!cpack.ran || cpack.exitCode != 0) {
        QTest::qFail(qPrintable(describe(QStringLiteral("cpack -G DEB in ") + buildTree, cpack)),
                     __FILE__, __LINE__);
        return {};
    }
    const QStringList packages = QDir(output).entryList({QStringLiteral("*.deb")}, QDir::Files);
    return packages.size() == 1 ? QDir(output).filePath(packages.first()) : QString();
}

// The package's control files (in DEBIAN/) and data files, below `folder`.
QString TestReproduciblePackage::unpack(const QString& package, const QString& folder) {
    const ToolResult raw =
        runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--raw-extract"), package, folder});
    return raw.ran && raw.exitCode == 0 ? QString() : describe(QStringLiteral("dpkg-deb -R"), raw);
}

void TestReproduciblePackage::initTestCase() {
    const QString buildInSources = QStringLiteral(KARAMERIO_BUILD_DIR_IN_SOURCES);
    if (buildInSources.isEmpty()) {
        QSKIP("the build tree is the source tree itself: a copy of it would copy the build");
    }
    if (buildInSources.startsWith(QLatin1String(".."))) {
        QSKIP("the build tree is outside the sources: the moc's sources include the headers by "
              "paths through both, so only a build tree inside the sources (as the presets "
              "make it) gives the same package from every checkout");
    }
    QVERIFY(scratch_.isValid());
    const QDir scratch(scratch_.path());

    first_ = pack(QStringLiteral(KARAMERIO_BUILD_DIR), scratch.filePath(QStringLiteral("first")));
    QVERIFY(!first_.isEmpty());

    // The copy made, built and packed under the other umask: files and
    // folders the build and CPack make get other modes unless the package's
    // rules set them.
    const mode_t ours = ::umask(0);
    ::umask(ours == 002 ? 022 : 002);
    const auto restore = qScopeGuard([ours] { ::umask(ours); });

    const QString copy = scratch.filePath(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(copy));
    QString failed = copySources(QStringLiteral(KARAMERIO_SOURCE_DIR), copy);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    failed = linkRepository(QStringLiteral(KARAMERIO_SOURCE_DIR), copy);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // Configured as this tree is (second_build_cache.cmake, written when it
    // was configured), without the tests and tools, and built whole.
    const QString tree = QDir(copy).filePath(buildInSources);
    const ToolResult configure =
        runTool(QStringLiteral(KARAMERIO_CMAKE),
                {QStringLiteral("-S"), copy, QStringLiteral("-B"), tree, QStringLiteral("-G"),
                 QStringLiteral(KARAMERIO_GENERATOR), QStringLiteral("-C"),
                 QStringLiteral(KARAMERIO_SECOND_BUILD_CACHE)});
    QVERIFY2(configure.ran && configure.exitCode == 0,
             qPrintable(describe(QStringLiteral("cmake (the copy)"), configure)));
    const ToolResult build = runTool(
        QStringLiteral(KARAMERIO_CMAKE),
        {QStringLiteral("--build"), tree, QStringLiteral("--parallel"), QStringLiteral("2")}, {},
        1800000);
    QVERIFY2(build.ran && build.exitCode == 0,
             qPrintable(describe(QStringLiteral("cmake --build (the copy)"), build)));

    second_ = pack(tree, scratch.filePath(QStringLiteral("second")));
    QVERIFY(!second_.isEmpty());
    for (const auto& [package, folder] : {std::pair{first_, QStringLiteral("first/unpacked")},
                                          std::pair{second_, QStringLiteral("second/unpacked")}}) {
        failed = unpack(package, scratch.filePath(folder));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
}

// The package, each of its ar members (their headers with the dates
// included), and each file it holds, control files (DEBIAN/) among them.
void TestReproduciblePackage::sameBytes_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("note");

    const QByteArray a = contents(first_);
    const QByteArray b = contents(second_);
    QTest::newRow("the .deb") << a << b << QString();

    const QMap<QString, QByteArray> membersA = arMembers(a);
    const QMap<QString, QByteArray> membersB = arMembers(b);
    QStringList members = membersA.keys() + membersB.keys();
    members.removeDuplicates();
    for (const QString& name : members) {
        QTest::addRow("ar member %s", qPrintable(name))
            << membersA.value(name, "(missing)") << membersB.value(name, "(missing)") << QString();
    }

    const QDir scratch(scratch_.path());
    const QString unpackedA = scratch.filePath(QStringLiteral("first/unpacked"));
    const QString unpackedB = scratch.filePath(QStringLiteral("second/unpacked"));
    QStringList files = filesBelow(unpackedA) + filesBelow(unpackedB);
    files.removeDuplicates();
    files.sort();
    for (const QString& file : files) {
        const QString pathA = QDir(unpackedA).filePath(file);
        const QString pathB = QDir(unpackedB).filePath(file);
        // For a program, the build ids the linker hashed from everything.
        QString note;
        if (contents(pathA).startsWith("\x7f"
                                       "ELF")) {
            note = runTool(QStringLiteral("readelf"), {QStringLiteral("--notes"), pathA}).output +
                   runTool(QStringLiteral("readelf"), {QStringLiteral("--notes"), pathB}).output;
        }
        QTest::addRow("%s", qPrintable(file))
            << (QFileInfo::exists(pathA) ? contents(pathA) : QByteArray("(missing)"))
            << (QFileInfo::exists(pathB) ? contents(pathB) : QByteArray("(missing)")) << note;
    }
}

void TestReproduciblePackage::sameBytes() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, note);
    QVERIFY(!first.isEmpty());
    QVERIFY2(first == second,
             qPrintable(firstDifference(first, second) + QLatin1Char('\n') + note));
}

QTEST_GUILESS_MAIN(TestReproduciblePackage)
#include "tst_desktop_reproducible.moc"
