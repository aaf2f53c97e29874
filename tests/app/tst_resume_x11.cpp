// On a real X server: the window opened with --resume shows the kept run's
// counters and history, and the data window's 記録を保存 and CSV に書き出す
// write, through their file dialogs, the run and the record it shows.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/command_line.h"
#include "app/main_window_start.h"
#include "core/machine/game_composition.h"
#include "core/machine/number_text.h"
#include "core/saving/record_csv.h"
#include "core/saving/run_file.h"
#include "core/simulation/simulation.h"
#include "window/window_support.h"
#include "files/run_file_io.h"
#include "windows/data/data_window.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;

namespace {

// Presses a button that opens a file dialog and answers it with `path`.
void answerFileDialog(QPushButton& button, const QString& path) {
    testing::whileOpenedBy<QFileDialog>([&] { QTest::mouseClick(&button, Qt::LeftButton); },
                                        [&](QFileDialog& dialog) {
                                            dialog.selectFile(path);
                                            // as its 保存 button does
                                            static_cast<QDialog&>(dialog).accept();
                                        });
}

QString runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::int64_t gamesIn(const QString& path) {
    const RunFileRead read = readRunFile(path);
    return read.ok() ? read.run->state.totalGames : -1;
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestResumeX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The file dialogs open in the working folder, an empty one of the
    // test's, and remember their folders in a settings folder of its own.
    void initTestCase() {
        QVERIFY(QDir::setCurrent(dir_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    }
    void resumedWindowShowsTheKeptRun();
    void dataWindowCommandsWriteWhatTheySay();
    void recordIsWrittenOnceMoreAtTheEnd_data();
    void recordIsWrittenOnceMoreAtTheEnd();

private:
    QTemporaryDir dir_;
};

void TestResumeX11::resumedWindowShowsTheKeptRun() {
    SavedRun kept;
    MachineSettings settings;
    setDefaultSettings(settings);
    storeSliderValues(settings, {20, 3, 40, 10});
    startRun(kept, settings, 99);
    continueRun(kept, 3000, false);
    const QString path = dir_.filePath(QStringLiteral("kept.run"));
    QVERIFY(writeRunFile(path, kept).ok());

    const ParsedCommandLine parsed = parseCommandLine({"--resume", path});
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    const RunFileRead read = readRunFile(parsed.line.resumeFile);
    QVERIFY(read.ok());
    MersenneUniform random;
    const std::unique_ptr<Form1> form = openMainWindow(parsed.line, random, read.run.get());
    form->timer1().setEnabled(false);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    for (int k = 0; k < kCounterCount; ++k) {
        QCOMPARE(testing::valueLabel(*form, k)->text(),
                 QString::fromStdString(numberText(kept.shownCounters[k])));
    }
    QCOMPARE(testing::valueLabel(*form, TotalGamesCounter)->text(), QStringLiteral(" 2999"));
    QStringList lines;
    for (std::size_t i = 0; i < kept.history.size(); ++i) {
        lines << QString::fromStdString(
            historyLine(static_cast<std::int64_t>(i) + 1, kept.history[i]));
    }
    QVERIFY(lines.size() > 100);
    QCOMPARE(testing::historyLines(*form), lines);
    // The face stands where the run stood: the strokes of its display.
    const QImage face = testing::grabFace(*form);
    for (const Drum drum : {Drum::Left, Drum::Middle, Drum::Right}) {
        QString expected;
        for (const std::uint32_t colour : kept.display.lineColour[static_cast<int>(drum)]) {
            expected += colour == kSegmentColours[Red]      ? 'R'
                        : colour == kSegmentColours[Yellow] ? 'Y'
                                                            : '.';
        }
        QCOMPARE(testing::drumInPicture(face, drum), expected);
    }
    QVERIFY(testing::drumInPicture(face, Drum::Left) != QStringLiteral("RRRRRRR"));
}

void TestResumeX11::dataWindowCommandsWriteWhatTheySay() {
    MersenneUniform random;
    const std::unique_ptr<Form1> form =
        openMainWindow(parseCommandLine({"--seed", "4"}).line, random);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(form->machine().state.totalGames > 5);
    form->findChild<QAction*>(QStringLiteral("menu_dat"))->trigger();
    DataWindow* data = form->dataWindow();
    QVERIFY(data != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(data));

    const QString runPath = dir_.filePath(QStringLiteral("saved.run"));
    auto* saveRun = data->findChild<QPushButton*>(QStringLiteral("SaveRunButton"));
    QCOMPARE(saveRun->text(), QStringLiteral("記録を保存…"));
    answerFileDialog(*saveRun, runPath);
    // The file holds the run as it stood when written: it goes on from
    // there, and a window of it shows what this one showed then.
    const RunFileRead read = readRunFile(runPath);
    QVERIFY2(read.ok(), read.problem().c_str());
    QVERIFY(read.run->state.totalGames > 5);
    QCOMPARE(read.run->seed, std::uint64_t{4});
    QVERIFY(read.run->state.totalGames <= form->machine().state.totalGames);
    QVERIFY(form->timer1().isEnabled()); // and the machine plays on

    // The record as CSV, while the machine stands still.
    form->togglePause();
    const QString csvPath = dir_.filePath(QStringLiteral("record.csv"));
    auto* exportCsv = data->findChild<QPushButton*>(QStringLiteral("ExportCsvButton"));
    QCOMPARE(exportCsv->text(), QStringLiteral("CSV に書き出す…"));
    answerFileDialog(*exportCsv, csvPath);
    const QByteArray csv = contentsOf(csvPath);
    QCOMPARE(QString::fromUtf8(csv), QString::fromStdString(recordCsv(form->statistics().slump())));
    QVERIFY(csv.startsWith("first_game,last_game,min_balance,max_balance,last_balance,jackpots\n"));
    QCOMPARE(csv.count('\n'), 1 + static_cast<int>(form->statistics().slump().size()));

    // Saved while paused: exactly the run the window holds.
    const QString pausedPath = dir_.filePath(QStringLiteral("paused.run"));
    answerFileDialog(*saveRun, pausedPath);
    QVERIFY(contentsOf(pausedPath) == QByteArray::fromStdString(encodeRun(*form->currentRun())));

    // A place that cannot take it: a message in Japanese, and the run goes on.
    form->togglePause();
    QString message;
    bool saved = true;
    testing::whileOpenedBy<QMessageBox>([&] { saved = form->saveRunTo(dir_.path()); },
                                        [&](QMessageBox& box) {
                                            message = box.text();
                                            box.accept();
                                        });
    QVERIFY(!saved);
    QVERIFY2(message.startsWith(dir_.path() + QStringLiteral(" に記録を保存できませんでした。")),
             qPrintable(message));
    QVERIFY(form->timer1().isEnabled());
    const std::int64_t games = form->machine().state.totalGames;
    QTRY_VERIFY(form->machine().state.totalGames > games);
}

void TestResumeX11::recordIsWrittenOnceMoreAtTheEnd_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("the close box") << "close";
    QTest::newRow("終了") << "quit";
    QTest::newRow("Ctrl+Q") << "key";
}

// The real program with --record, ended as a user ends it: the file it
// leaves holds the games played after the last periodic write.
void TestResumeX11::recordIsWrittenOnceMoreAtTheEnd() {
    QFETCH(QString, ending);
    const QString path = dir_.filePath(QStringLiteral("recorded-%1.run").arg(ending));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KARAMERIO_PROGRAM), {"--seed", "3", "--record", path});
    QVERIFY(program.waitForStarted());
    QString window;
    for (int i = 0; i < 200 && window.isEmpty(); ++i) {
        window = runTool(QStringLiteral("xdotool"),
                         {"search", "--onlyvisible", "--pid", QString::number(program.processId()),
                          "--name", "^カラメリオ$"})
                     .section(QLatin1Char('\n'), -1);
        QTest::qWait(50);
    }
    QVERIFY(!window.isEmpty());
    QCOMPARE(gamesIn(path), 0); // written as the window opened
    QTest::qWait(1500);         // some games, well before the next write
    if (ending == QLatin1String("quit")) {
        runTool(QStringLiteral("xdotool"),
                {"mousemove", "--window", window, "20", "10", "click", "1"});
    } else if (ending == QLatin1String("key")) {
        runTool(QStringLiteral("xdotool"),
                {"windowactivate", "--sync", window, "key", "--window", window, "ctrl+q"});
    } else {
        runTool(QStringLiteral("wmctrl"), {"-i", "-c", window});
    }
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(gamesIn(path) > 0);
}

QTEST_MAIN(TestResumeX11)
#include "tst_resume_x11.moc"
