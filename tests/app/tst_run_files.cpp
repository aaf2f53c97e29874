// Run files through the real program: a simulation kept with --save and gone
// on with --resume reports what the uninterrupted simulation reports; a bad
// file is refused with one line and status 1, left as it was, and opens no
// window; a program killed at any moment while it records leaves a file
// that resumes.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonArray>
#include <QtTest>

#include <csignal>

#include <cmath>
#include <map>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/saving/run_file.h"
#include "core/simulation/simulation.h"
#include "program_run.h"
#include "tests/support/exact_laws.h"
#include "tests/support/signal_process.h"

using namespace karamerio;
using karamerio::testing::Outcome;
using karamerio::testing::runProgram;
using namespace karamerio::testing;

namespace {

// Each test starts the built program as a child process and judges it by its exit status, its two
// output streams and what it leaves on the disk. Arguments go in through run(), which adds the
// offscreen platform, and come back as an Outcome. What a run file holds is read by gamesIn(),
// which asks the program itself rather than decoding the bytes. The files live in one temporary
// folder shared by the tests, so each test uses file names of its own.
QProcessEnvironment offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

Outcome run(const QStringList& arguments) {
    return runProgram(arguments, offscreen());
}

// A path that cannot be opened reads as an empty array, the same as an empty file; the folder row
// of badFileIsRefused compares against that.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly empties a file that is already there. A check that fails here marks the test as failed
// but returns from this helper alone, so the caller runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The length is passed along because a zero byte inside the text would otherwise end the copy.
QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The games a run file holds, as --resume FILE --simulate 1 reports them
// (less the one game played): -1 when it does not resume.
qint64 gamesIn(const QString& path) {
    const Outcome resumed = run({"--resume", path, "--simulate", "1", "--format", "csv"});
    if (!resumed.finished || resumed.status != 0) {
        return -1;
    }
    const QList<QByteArray> lines = resumed.out.split('\n');
    return lines.value(1).split(',').value(1).toLongLong() - 1;
}

} // namespace

class TestRunFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resumedSimulationReportsTheWholeRun_data();
    void resumedSimulationReportsTheWholeRun();
    void resumedWithOtherOddsHasTheirLaw_data();
    void resumedWithOtherOddsHasTheirLaw();
    void versionOneFileGoesOn_data();
    void versionOneFileGoesOn();
    void badFileIsRefused_data();
    void badFileIsRefused();
    void whatIsNotAFileIsRefusedUnread_data();
    void whatIsNotAFileIsRefusedUnread();
    void fileNamesAreEscaped();
    void recordDoesNotReplaceAnotherFile_data();
    void recordDoesNotReplaceAnotherFile();
    void aRecordedFileHasOneRecorder();
    void filesThatCannotBeWrittenFailBeforeTheGames_data();
    void filesThatCannotBeWrittenFailBeforeTheGames();
    void aFailedWriteSaysWhatTheSystemSaid();
    void runFileOptionsThatCannotGoTogether_data();
    void runFileOptionsThatCannotGoTogether();
    void recordIsWrittenAgainAtTheEnd();
    void killedWhileRecordingTheFileResumes();

private:
    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir dir_;
};

void TestRunFiles::resumedSimulationReportsTheWholeRun_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("then");
    QTest::newRow("defaults, text, history")
        << QStringList{"--seed", "5", "--history"} << 5000 << 3000;
    QTest::newRow("frequent jackpots, json")
        << QStringList{"--seed", "9",        "--jackpot", "20",       "--reach",
                       "2",      "--format", "json",      "--history"}
        << 12345 << 17655;
    QTest::newRow("rare jackpots, cheap games, csv")
        << QStringList{"--seed",   "18446744073709551615", "--jackpot", "500",      "--reach",
                       "50",       "--efficiency",         "1",         "--format", "csv",
                       "--history"}
        << 1 << 40000;
    // Game 668 is a jackpot: its history line is written by no later game.
    QTest::newRow("defaults, ending on a jackpot, history")
        << QStringList{"--seed", "7", "--history"} << 500 << 168;
}

void TestRunFiles::resumedSimulationReportsTheWholeRun() {
    QFETCH(QStringList, settings);
    QFETCH(int, first);
    QFETCH(int, then);
    const QString file = dir_.filePath(QStringLiteral("kept.run"));

    const Outcome whole = run(settings + QStringList{"--simulate", QString::number(first + then)});
    const Outcome part =
        run(settings + QStringList{"--simulate", QString::number(first), "--save", file});
    // The same games without --save, to show that saving leaves the printed report alone.
    const Outcome alone = run(settings + QStringList{"--simulate", QString::number(first)});
    QVERIFY(whole.finished && part.finished);
    QCOMPARE(part.status, 0);
    QCOMPARE(part.out, alone.out); // keeping the run changes nothing of its report
    QCOMPARE(part.err, QByteArray());

    // The run's own seed and settings come from the file.
    QStringList rest;
    for (const QString& option : {QStringLiteral("--format"), QStringLiteral("--history")}) {
        const qsizetype at = settings.indexOf(option);
        if (at >= 0) {
            // --format is followed by its value and --history stands alone, so two arguments or
            // one are copied. The json row passes on --format json --history, the first row just
            // --history.
            rest << settings.mid(at, option == QLatin1String("--format") ? 2 : 1);
        }
    }
    // --simulate counts the further games here, not the total: 5000 kept and 3000 more must report
    // what 8000 in one go report.
    const Outcome resumed =
        run(QStringList{"--resume", file, "--simulate", QString::number(then)} + rest);
    QCOMPARE(resumed.status, 0);
    QCOMPARE(resumed.err, QByteArray());
    QCOMPARE(resumed.out, whole.out);
}

void TestRunFiles::resumedWithOtherOddsHasTheirLaw_data() {
    QTest::addColumn<QList<int>>("games");
    QTest::addColumn<QList<int>>("odds");
    QTest::newRow("1/20, 1/240, 1/500") << QList<int>{10000, 10000, 10000} << QList<int>{20, 240, 500};
    QTest::newRow("back to the first odds")
        << QList<int>{4000, 3000, 2500} << QList<int>{240, 100, 240};
    QTest::newRow("one game at the end") << QList<int>{6000, 1} << QList<int>{60, 20};
}

// Runs kept with --save and gone on with --resume at other odds: the json
// report's expected block against the convolution of the binomials of the
// games at each odds and a chain over the droughts, done here. The default
// efficiency of 18.5 books 18 balls a game from the even count a run keeps.
void TestRunFiles::resumedWithOtherOddsHasTheirLaw() {
    QFETCH(QList<int>, games);
    QFETCH(QList<int>, odds);
    const QString file = dir_.filePath(QStringLiteral("odds.run"));
    QFile::remove(file);
    Outcome last;
    for (qsizetype i = 0; i < games.size(); ++i) {
        QStringList arguments{"--simulate", QString::number(games[i]), "--jackpot",
                              QString::number(odds[i]), "--save", file, "--format", "json"};
        arguments << (i == 0 ? QStringList{"--seed", "7"} : QStringList{"--resume", file});
        last = run(arguments);
        QVERIFY2(last.finished && last.status == 0, last.err.constData());
    }
    const QJsonObject report = QJsonDocument::fromJson(last.out).object()["runs"][0].toObject();
    const QJsonObject expected = report["expected"].toObject();

    std::map<int, qint64> byOdds;
    std::vector<std::pair<std::int64_t, int>> stretches;
    qint64 total = 0;
    for (qsizetype i = 0; i < games.size(); ++i) {
        byOdds[odds[i]] += games[i];
        stretches.push_back({games[i], odds[i]});
        total += games[i];
    }
    std::vector<double> terms{1.0};
    double mean = 0;
    for (const auto& [d, n] : byOdds) {
        terms = convolved(terms, binomialTerms(n, 1.0 / d));
        mean += static_cast<double>(n) / d;
    }
    const qint64 booked = 18 * total;
    const auto balance = [&](qint64 k) { return (4000 * k - booked) * 5 / 2; };
    QCOMPARE(report["games"].toInteger(), total);
    QVERIFY(expected["exact"].toBool());
    QVERIFY(std::abs(expected["balance_mean"].toDouble() - 2.5 * (4000 * mean - booked)) < 1e-3);
    QCOMPARE(expected["balance_low"].toInteger(), balance(countAt(terms, 0.025)));
    QCOMPARE(expected["balance_high"].toInteger(), balance(countAt(terms, 0.975)));
    QCOMPARE(expected["balance_p05"].toInteger(), balance(countAt(terms, 0.05)));
    QCOMPARE(expected["balance_p50"].toInteger(), balance(countAt(terms, 0.5)));
    QCOMPARE(expected["balance_p95"].toInteger(), balance(countAt(terms, 0.95)));
    double behind = 0;
    for (std::size_t k = 0; k < terms.size() && balance(static_cast<qint64>(k)) <= 0; ++k) {
        behind += terms[k];
    }
    QVERIFY(std::abs(expected["chance_ahead"].toDouble() - (1 - behind)) < 1e-6);
    const qint64 longest = report["longest_drought"].toInteger();
    QVERIFY2(std::abs(expected["longest_drought_chance"].toDouble() -
                      droughtChanceOf(stretches, longest)) < 2e-9,
             qPrintable(QString::number(droughtChanceOf(stretches, longest), 'g', 12)));
    const QJsonArray listed = report["stretches"].toArray();
    QCOMPARE(listed.size(), games.size());
    qint64 jackpots = 0;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        QCOMPARE(listed[i]["games"].toInteger(), qint64{games[i]});
        QCOMPARE(listed[i]["jackpot"].toInt(), odds[i]);
        QVERIFY(std::abs(listed[i]["expected_jackpots"].toDouble() -
                         static_cast<double>(games[i]) / odds[i]) < 1e-6);
        jackpots += listed[i]["jackpots"].toInteger();
    }
    QCOMPARE(jackpots, report["jackpots"].toInteger());
}

// Files the program wrote before its run files kept each stretch's jackpots
// (version 1), in tests/app/runs: one run of three stretches (600 games at
// 1/20, 400 at 1/240 with reach 1/2, 300 at 1/50 with efficiency 30, seed 7)
// and one of 600 stretches of 10 games alternating 1/20 and 1/500 (seed 5),
// more than the record keeps apart (its 256 oldest were merged in pairs at
// the 513th, leaving 472). Both go on; the first's law is exact
// still, the second's is not and says so, its mean exact all the same. The
// jackpots of a stretch, never written, stay unknown, in the file saved
// again too (version 2).
void TestRunFiles::versionOneFileGoesOn_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("games"); // at each odds, the last game played here
    QTest::addColumn<QList<int>>("odds");
    QTest::addColumn<int>("stretches");
    QTest::addColumn<bool>("exact");
    QTest::newRow("three stretches")
        << "version-1-three-stretches.run" << QList<int>{600, 400, 301} << QList<int>{20, 240, 50}
        << 3 << true;
    QTest::newRow("600 stretches, the oldest merged")
        << "version-1-600-stretches.run" << QList<int>{3000, 3001} << QList<int>{20, 500} << 472
        << false;
}

void TestRunFiles::versionOneFileGoesOn() {
    QFETCH(QString, name);
    QFETCH(QList<int>, games);
    QFETCH(QList<int>, odds);
    QFETCH(int, stretches);
    QFETCH(bool, exact);
    const QByteArray original = contentsOf(QStringLiteral(KARAMERIO_RUNS_DIR "/") + name);
    QCOMPARE(original.mid(8, 4), QByteArray("\x01\0\0\0", 4)); // version 1 indeed
    const QString file = dir_.filePath(name);
    QFile::remove(file);
    writeFile(file, original);

    const Outcome resumed =
        run({"--resume", file, "--simulate", "1", "--save", file, "--format", "json"});
    QVERIFY2(resumed.finished && resumed.status == 0, resumed.err.constData());
    const QJsonObject report = QJsonDocument::fromJson(resumed.out).object()["runs"][0].toObject();
    const QJsonObject expected = report["expected"].toObject();
    QCOMPARE(expected["exact"].toBool(), exact);

    std::vector<double> terms{1.0};
    double mean = 0;
    qint64 total = 0;
    for (qsizetype i = 0; i < games.size(); ++i) {
        terms = convolved(terms, binomialTerms(games[i], 1.0 / odds[i]));
        mean += static_cast<double>(games[i]) / odds[i];
        total += games[i];
    }
    QCOMPARE(report["games"].toInteger(), total);
    // The balls a run booked: its jackpots' balls less the balls it holds.
    const qint64 booked = 4000 * report["jackpots"].toInteger() - report["balls"].toInteger();
    const auto balance = [&](qint64 k) { return (4000 * k - booked) * 5 / 2; };
    QVERIFY(std::abs(expected["balance_mean"].toDouble() - 2.5 * (4000 * mean - booked)) < 1e-3);
    if (exact) {
        QCOMPARE(expected["balance_low"].toInteger(), balance(countAt(terms, 0.025)));
        QCOMPARE(expected["balance_p50"].toInteger(), balance(countAt(terms, 0.5)));
        QCOMPARE(expected["balance_high"].toInteger(), balance(countAt(terms, 0.975)));
    }
    const QJsonArray listed = report["stretches"].toArray();
    QCOMPARE(listed.size(), stretches);
    for (const QJsonValue& stretch : listed) {
        QVERIFY(stretch["jackpots"].isNull());
    }
    QCOMPARE(listed.last()["jackpot"].toInt(), odds.last());

    // Saved again as version 2, it goes on as it was.
    const QByteArray saved = contentsOf(file);
    QCOMPARE(saved.mid(8, 4), QByteArray("\x02\0\0\0", 4));
    const Outcome again = run({"--resume", file, "--simulate", "1"});
    QVERIFY2(again.finished && again.status == 0, again.err.constData());
    QCOMPARE(again.out.contains("（近似）"), !exact);
    QVERIFY(again.out.contains(QByteArray("設定の区間（") + QByteArray::number(stretches) + "）"));
    QVERIFY(again.out.contains("   -  ")); // the jackpots of no stretch are known
}

// Nothing but a regular file is read, and a file's header is checked
// against its size before the rest is read: none of these waits for
// bytes, reads gigabytes or runs out of memory (bench_run_file measures
// the memory).
void TestRunFiles::whatIsNotAFileIsRefusedUnread_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("says");
    const QString fifo = dir_.filePath(QStringLiteral("fifo.run"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    constexpr qint64 kThreeGigabytes = qint64{3} << 30;
    const QString sparse = dir_.filePath(QStringLiteral("sparse.run"));
    {
        QFile file(sparse);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(kThreeGigabytes));
    }
    // A good header before the zeros: its length is the file's.
    const QString behindHeader = dir_.filePath(QStringLiteral("header.run"));
    {
        QFile file(behindHeader);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray header("\x89KRM\r\n\x1a\n\x01\0\0\0", 12);
        const quint64 length = kThreeGigabytes - 24;
        for (int i = 0; i < 8; ++i) {
            header += static_cast<char>((length >> (8 * i)) & 0xFF);
        }
        file.write(header);
        QVERIFY(file.resize(kThreeGigabytes));
    }
    QTest::newRow("a FIFO") << fifo << "is not a regular file";
    QTest::newRow("/dev/zero") << "/dev/zero"
                               << "is not a regular file";
    QTest::newRow("3 GB of zeros") << sparse << "not a karamerio run file";
    QTest::newRow("3 GB of zeros behind a good header")
        << behindHeader << "the file is damaged (a section is missing or out of order)";
}

void TestRunFiles::whatIsNotAFileIsRefusedUnread() {
    QFETCH(QString, path);
    QFETCH(QString, says);
    for (const QStringList& line :
         {QStringList{"--resume", path, "--simulate", "1"}, QStringList{"--resume", path}}) {
        const Outcome outcome = run(line);
        QVERIFY2(outcome.finished, qPrintable(line.join(' ')));
        QCOMPARE(outcome.status, 1);
        QCOMPARE(QString::fromUtf8(outcome.err),
                 QStringLiteral("karamerio: %1: %2\n").arg(path, says));
    }
}

// A name is shown as the command line shows an option's value: no newline
// or terminal control gets through to standard error.
void TestRunFiles::fileNamesAreEscaped() {
    const QString name = dir_.filePath(QStringLiteral("a\nb\x1b[2Jc.run"));
    const Outcome outcome = run({"--resume", name, "--simulate", "1"});
    QCOMPARE(outcome.status, 1);
    QCOMPARE(QString::fromUtf8(outcome.err),
             QStringLiteral("karamerio: %1/a\\nb\\x1b[2Jc.run: cannot read it: No such file or "
                            "directory\n")
                 .arg(dir_.path()));
}

// A forgotten --resume cannot replace a kept run, nor --record any other
// file that is there: refused before the window opens, the file as it was.
void TestRunFiles::recordDoesNotReplaceAnotherFile_data() {
    QTest::addColumn<QString>("existing"); // the file --record names
    QTest::addColumn<bool>("runFile");
    QTest::addColumn<QString>("resumed"); // empty: no --resume
    QTest::addColumn<QString>("says");
    QTest::newRow("a kept run, without --resume")
        << "kept-a.run" << true << QString()
        << "holds a kept run, which --record would replace; to go on with it, use --resume %1 "
           "--record %1";
    QTest::newRow("a kept run, resuming another")
        << "kept-b.run" << true << "other.run"
        << "holds a kept run, which --record would replace; to go on with it, use --resume %1 "
           "--record %1";
    QTest::newRow("a text") << "notes.txt" << false << QString()
                            << "is there already, and --record writes only a new file or the "
                               "run it goes on with";
}

void TestRunFiles::recordDoesNotReplaceAnotherFile() {
    QFETCH(QString, existing);
    QFETCH(bool, runFile);
    QFETCH(QString, resumed);
    QFETCH(QString, says);
    const QString path = dir_.filePath(existing);
    if (runFile) {
        QCOMPARE(run({"--simulate", "5000", "--seed", "6", "--save", path}).status, 0);
    } else {
        writeFile(path, "a day's notes\n");
    }
    QStringList line{"--record", path};
    if (!resumed.isEmpty()) {
        resumed = dir_.filePath(resumed);
        QCOMPARE(run({"--simulate", "10", "--save", resumed}).status, 0);
        line << "--resume" << resumed;
    }
    const QByteArray before = contentsOf(path);
    const Outcome outcome = run(line);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.endsWith(
                 QStringLiteral("karamerio: %1: %2\n").arg(path, says.arg(path)).toUtf8()),
             outcome.err.constData());
    QCOMPARE(contentsOf(path), before);
}

// While one window records a file, a second is refused, and the file stays
// the first's; once the first has ended the file is free again.
void TestRunFiles::aRecordedFileHasOneRecorder() {
    const QString file = dir_.filePath(QStringLiteral("shared.run"));
    QProcess first;
    first.setProcessEnvironment(offscreen());
    first.start(QStringLiteral(KARAMERIO_PROGRAM), {"--seed", "3", "--record", file});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 20000);
    const Outcome second = run({"--resume", file, "--record", file});
    QCOMPARE(second.status, 1);
    QVERIFY2(
        second.err.endsWith(
            QStringLiteral("karamerio: %1: is being recorded by another karamerio (process %2)\n")
                .arg(file)
                .arg(first.processId())
                .toUtf8()),
        second.err.constData());
    QCOMPARE(first.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".lock")));
    QProcess again;
    again.setProcessEnvironment(offscreen());
    again.start(QStringLiteral(KARAMERIO_PROGRAM), {"--resume", file, "--record", file});
    QVERIFY(again.waitForStarted());
    QVERIFY(!again.waitForFinished(3000)); // it records
    ::kill(static_cast<pid_t>(again.processId()), SIGTERM);
    QVERIFY(again.waitForFinished(20000));
    QCOMPARE(again.exitCode(), 0);
}

// Known before the first game: a trillion games are not played for a file
// that cannot be written, and no window opens for one.
void TestRunFiles::filesThatCannotBeWrittenFailBeforeTheGames_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("says");
    const QString missing = dir_.filePath(QStringLiteral("no-such-folder/x.run"));
    const QString folder = dir_.filePath(QStringLiteral("a-folder"));
    QVERIFY(QDir().mkpath(folder));
    QTest::newRow("--save into a missing folder")
        << QStringList{"--simulate", "1000000000000", "--save", missing} << missing
        << "cannot write it: No such file or directory";
    QTest::newRow("--save onto a folder")
        << QStringList{"--simulate", "1000000000000", "--save", folder} << folder
        << "cannot write it: is a directory";
    QTest::newRow("--record into a missing folder") << QStringList{"--record", missing} << missing
                                                    << "cannot write it: No such file or directory";
}

void TestRunFiles::filesThatCannotBeWrittenFailBeforeTheGames() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, says);
    const Outcome outcome = run(arguments);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, 1);
    QCOMPARE(outcome.out, QByteArray());
    QVERIFY2(outcome.err.endsWith(QStringLiteral("karamerio: %1: %2\n").arg(file, says).toUtf8()),
             outcome.err.constData());
}

// A write the system refuses part way (here the file size limit, as a
// full disk would) says the system's own words, in English.
void TestRunFiles::aFailedWriteSaysWhatTheSystemSaid() {
    const QString file = dir_.filePath(QStringLiteral("limited.run"));
    QProcess program;
    QProcessEnvironment env = offscreen();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ja_JP.UTF-8"));
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN); // kept across exec: the write fails instead
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(QStringLiteral(KARAMERIO_PROGRAM), {"--simulate", "3000", "--save", file});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             QStringLiteral("karamerio: %1: cannot write it: File too large\n").arg(file));
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("limited.run*")}), QStringList());
}

void TestRunFiles::badFileIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // the file's, or a folder when null
    QTest::addColumn<QString>("says");

    SavedRun saved;
    MachineSettings settings;
    setDefaultSettings(settings);
    startRun(saved, settings, 3);
    continueRun(saved, 4000, false);
    const std::string good = encodeRun(saved);
    std::string flipped = good;
    // Flipping the lowest bit always changes the byte and keeps the length, so the refusal has to
    // come from the checksum and not from the size.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 1);
    SavedRun contradicting = saved;
    // The extra history line goes in before encoding, so the file is well formed and is refused
    // for what it says, not as damaged.
    contradicting.history.push_back({5, 7});
    QFile picture(QStringLiteral(KARAMERIO_SOURCE_DIR "/docs/images/form1.png"));
    QVERIFY(picture.open(QIODevice::ReadOnly));

    // An empty array made from "" is not null, unlike the default one in the folder row;
    // badFileIsRefused tells file from folder by that.
    QTest::newRow("empty") << "empty.run" << QByteArray("") << "the file is empty";
    // The encoded run must be longer than 1000 bytes, or the unsigned subtraction wraps and
    // nothing is cut off.
    QTest::newRow("truncated") << "truncated.run" << bytesOf(good.substr(0, good.size() - 1000))
                               << "the file is truncated";
    QTest::newRow("a flipped byte")
        << "flipped.run" << bytesOf(flipped) << "the file is damaged (its checksum does not match)";
    QTest::newRow("a picture") << "form1.png" << picture.readAll() << "not a karamerio run file";
    QTest::newRow("a folder") << "folder.run" << QByteArray() << "is a directory";
    QTest::newRow("more history lines than jackpots")
        << "lines.run" << bytesOf(encodeRun(contradicting))
        << "the run contradicts itself: more history lines than jackpots";
}

void TestRunFiles::badFileIsRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString path = dir_.filePath(name);
    if (bytes.isNull()) {
        QVERIFY(QDir().mkpath(path));
    } else {
        writeFile(path, bytes);
    }
    // Taken once the file is in place, so that rewriting it with the very same bytes would still
    // show.
    const QDateTime modified = QFileInfo(path).lastModified();

    // Two of the lines name the bad file for writing as well, where opening the output before
    // checking the input would destroy it.
    const QStringList lines[] = {
        {"--resume", path, "--simulate", "10"},
        {"--resume", path, "--simulate", "10", "--save", path},
        {"--resume", path}, // the window: it must not open
        {"--resume", path, "--record", path},
    };
    for (const QStringList& line : lines) {
        const Outcome outcome = run(line);
        QVERIFY2(outcome.finished, qPrintable(line.join(' ')));
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out, QByteArray());
        // The whole of stderr is compared, so a second line would fail. Both places are filled in
        // one arg() call, which keeps a percent sign in the path from being taken for a place.
        QCOMPARE(QString::fromUtf8(outcome.err),
                 QStringLiteral("karamerio: %1: %2\n").arg(path, says));
        QCOMPARE(contentsOf(path), bytes.isNull() ? QByteArray() : bytes);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
    }
}

void TestRunFiles::runFileOptionsThatCannotGoTogether_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("--seed with --resume")
        << QStringList{"--resume", "a.run", "--seed", "1"} << "--seed cannot be used with --resume";
    QTest::newRow("--save with --runs")
        << QStringList{"--simulate", "10", "--runs", "2", "--save", "a.run"}
        << "--save keeps one run";
    QTest::newRow("--resume with --runs")
        << QStringList{"--simulate", "10", "--runs", "2", "--resume", "a.run"}
        << "--resume goes on with one run";
    QTest::newRow("--record with --simulate")
        << QStringList{"--simulate", "10", "--record", "a.run"} << "--record keeps the window's";
    QTest::newRow("--save without --simulate")
        << QStringList{"--save", "a.run"} << "--save needs --simulate";
    QTest::newRow("an empty name") << QStringList{"--resume", ""} << "--resume takes a file name";
}

void TestRunFiles::runFileOptionsThatCannotGoTogether() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Outcome outcome = run(arguments);
    // Status 2 is for a command line that makes no sense, 1 for a file that cannot be used.
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.out, QByteArray());
    // Just the beginning is compared, as the message may go on after these words.
    QVERIFY2(outcome.err.startsWith("karamerio: " + says.toUtf8()), outcome.err.constData());
}

// The file is written as the window opens and again as it ends (here by
// SIGTERM): the second holds the games played meanwhile.
void TestRunFiles::recordIsWrittenAgainAtTheEnd() {
    const QString file = dir_.filePath(QStringLiteral("recorded.run"));
    QProcess program;
    program.setProcessEnvironment(offscreen());
    program.start(QStringLiteral(KARAMERIO_PROGRAM), {"--seed", "2", "--record", file});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 20000);
    const qint64 atStart = gamesIn(file);
    QCOMPARE(atStart, 0);
    // A few games in, then the end.
    QTest::qWait(1500);
    QVERIFY(karamerio_test::signalProcess(program, SIGTERM));
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(gamesIn(file) > atStart);
}

// kill -9 at many moments, while the file is written as the window opens
// and between writes: what is on the disk always resumes, and never goes
// back.
void TestRunFiles::killedWhileRecordingTheFileResumes() {
    const QString file = dir_.filePath(QStringLiteral("killed.run"));
    QCOMPARE(run({"--simulate", "300000", "--seed", "6", "--save", file}).status, 0);
    qint64 games = gamesIn(file);
    QCOMPARE(games, 300000);
    for (const int delay : {0, 5, 10, 20, 30, 50, 80, 120, 160, 200, 300, 450, 700, 1000}) {
        QProcess program;
        program.setProcessEnvironment(offscreen());
        program.start(QStringLiteral(KARAMERIO_PROGRAM), {"--resume", file, "--record", file});
        QVERIFY(program.waitForStarted());
        QTest::qWait(delay);
        QVERIFY2(karamerio_test::signalProcess(program, SIGKILL),
                 qPrintable(QStringLiteral("ended by itself after %1 ms").arg(delay)));
        QVERIFY(program.waitForFinished(20000));
        const qint64 now = gamesIn(file);
        QVERIFY2(now >= games, qPrintable(QStringLiteral("killed after %1 ms").arg(delay)));
        games = now;
    }
}

QTEST_GUILESS_MAIN(TestRunFiles)
#include "tst_run_files.moc"
