// The window going on with a kept run: a run saved at any tick (mid-game, in
// a jackpot's animation, while paused) and opened again shows, tick for tick,
// the faces, counters, history and record the uninterrupted window shows.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/command_line.h"
#include "app/main_window_start.h"
#include "app/run_recorder.h"
#include "core/saving/run_file.h"
#include "files/run_file_io.h"
#include "window/window_support.h"
#include "windows/data/data_window.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;

namespace {

// A window of the line, its timer stopped: the test is its timer.
struct Opened {
    MersenneUniform random;
    std::unique_ptr<Form1> form;
    Opened(const QStringList& arguments, const SavedRun* run = nullptr) {
        const ParsedCommandLine parsed = parseCommandLine(arguments);
        form = openMainWindow(parsed.line, random, run);
        form->timer1().setEnabled(false);
    }
    void tick(int times) {
        for (int i = 0; i < times; ++i) {
            form->Timer1_Timer();
        }
    }
};

QStringList countersOf(Form1& form) {
    QStringList texts;
    for (int k = 0; k < kCounterCount; ++k) {
        texts << testing::valueLabel(form, k)->text();
    }
    return texts;
}

std::string fileOf(const Form1& form) {
    return encodeRun(*form.currentRun());
}

} // namespace

class TestResumeWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resumedWindowPlaysOnAsTheUninterruptedOne_data();
    void resumedWindowPlaysOnAsTheUninterruptedOne();
    void aWindowOfAScriptedSourceKeepsNoRun();
    void aRunStartedAfreshIsKept();
    void aKeptRunKeepsItsPlan();
    void theLineFillsInThePlanner();
    void aFailedRecordIsAMessageBox();
};

void TestResumeWindow::resumedWindowPlaysOnAsTheUninterruptedOne_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ticks");          // before the cut
    QTest::addColumn<bool>("inJackpotFace"); // then on until the jackpot face shows
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("after");

    QTest::newRow("before the first tick")
        << QStringList{"--seed", "1"} << 0 << false << false << 3000;
    QTest::newRow("on the empty first frame")
        << QStringList{"--seed", "1"} << 1 << false << false << 3000;
    QTest::newRow("mid-game") << QStringList{"--seed", "8", "--speed", "40"} << 12345 << false
                              << false << 6000;
    QTest::newRow("in a jackpot's animation")
        << QStringList{"--seed", "5", "--jackpot", "20", "--reach", "2"} << 500 << true << false
        << 4000;
    QTest::newRow("while paused") << QStringList{"--seed", "77",           "--jackpot",
                                                 "30",     "--efficiency", "100"}
                                  << 20000 << false << true << 5000;
}

void TestResumeWindow::resumedWindowPlaysOnAsTheUninterruptedOne() {
    QFETCH(QStringList, arguments);
    QFETCH(int, ticks);
    QFETCH(bool, inJackpotFace);
    QFETCH(bool, paused);
    QFETCH(int, after);

    Opened uninterrupted(arguments);
    uninterrupted.tick(ticks);
    if (inJackpotFace) {
        for (int i = 0; i < 100000 && uninterrupted.form->machine().drums.face != Face::Jackpot;
             ++i) {
            uninterrupted.tick(1);
        }
        QCOMPARE(uninterrupted.form->machine().drums.face, Face::Jackpot);
        uninterrupted.tick(10); // well inside the still frames
    }
    if (paused) {
        uninterrupted.form->togglePause();
    }

    // Kept in a file and opened in a window of its own.
    SavedRun read;
    QCOMPARE(decodeRun(fileOf(*uninterrupted.form), read).problem, RunFileProblem::None);
    Opened resumed({}, &read);
    if (paused) {
        uninterrupted.form->togglePause();
        uninterrupted.form->timer1().setEnabled(false); // the test stays the timer
    }
    Form1& a = *uninterrupted.form;
    Form1& b = *resumed.form;
    QCOMPARE(b.timer1().interval(), a.timer1().interval());

    for (int step = 0; step <= after; ++step) {
        if (step % 997 == 0 || step < 3) {
            QCOMPARE(testing::grabFace(b), testing::grabFace(a));
            QCOMPARE(countersOf(b), countersOf(a));
        }
        QCOMPARE(b.machine().drums.lineColour, a.machine().drums.lineColour);
        QCOMPARE(b.machine().drums.face, a.machine().drums.face);
        QCOMPARE(b.machine().state.playIndex, a.machine().state.playIndex);
        uninterrupted.tick(1);
        resumed.tick(1);
    }
    QCOMPARE(testing::historyLines(b), testing::historyLines(a));
    QCOMPARE(countersOf(b), countersOf(a));
    QVERIFY(a.machine().state.totalGames > 10);
    // The record, the generator, the frames: all the file holds.
    QVERIFY(fileOf(b) == fileOf(a));
}

void TestResumeWindow::aWindowOfAScriptedSourceKeepsNoRun() {
    struct Zero final : UniformSource {
        double next() override { return 0.0; }
    } zero;
    Form1 form(&zero);
    QVERIFY(form.currentRun() == nullptr);
}

// リセット mid-run: the fresh run, at once and some games on, is one a file
// keeps and the reader takes back.
void TestResumeWindow::aRunStartedAfreshIsKept() {
    Opened window({"--seed", "12", "--jackpot", "20", "--reach", "2"});
    window.tick(40000);
    QVERIFY(window.form->machine().state.jackpotCount > 0);
    for (const int ticks : {0, 1, 4000}) {
        if (ticks == 0) {
            window.form->startFreshRun();
        }
        window.tick(ticks);
        SavedRun read;
        const RunFileError error = decodeRun(fileOf(*window.form), read);
        QVERIFY2(error.problem == RunFileProblem::None, describe(error).c_str());
    }
}

// A plan typed into the data window is saved with the run by 記録を保存 and
// shown again, input for input, by the window that goes on with it.
void TestResumeWindow::aKeptRunKeepsItsPlan() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("planned.run"));
    Opened window({"--seed", "4"});
    window.tick(3000);
    window.form->menu_dat_Click();
    DataWindow* data = window.form->dataWindow();
    QTest::keyClicks(data->findChild<QLineEdit*>(QStringLiteral("BudgetEdit")), "15000");
    QTest::keyClicks(data->findChild<QLineEdit*>(QStringLiteral("TargetEdit")), "25000");
    data->findChild<QComboBox*>(QStringLiteral("TimeUnitBox"))->setCurrentIndex(1);
    data->findChild<QSpinBox*>(QStringLiteral("TimeLeftSpin"))->setValue(4500);
    data->findChild<QCheckBox*>(QStringLiteral("StopOnLineBox"))->click();
    QVERIFY(window.form->saveRunTo(path));

    const RunFileRead read = readRunFile(path);
    QVERIFY2(read.ok(), read.problem().c_str());
    Opened resumed({}, read.run.get());
    resumed.form->menu_dat_Click();
    DataWindow* shown = resumed.form->dataWindow();
    QCOMPARE(shown->findChild<QLineEdit*>(QStringLiteral("BudgetEdit"))->text(),
             QStringLiteral("15000"));
    QCOMPARE(shown->findChild<QLineEdit*>(QStringLiteral("TargetEdit"))->text(),
             QStringLiteral("25000"));
    QCOMPARE(shown->findChild<QComboBox*>(QStringLiteral("TimeUnitBox"))->currentText(),
             QStringLiteral("ゲーム"));
    QCOMPARE(shown->findChild<QSpinBox*>(QStringLiteral("TimeLeftSpin"))->value(), 4500);
    QVERIFY(shown->findChild<QCheckBox*>(QStringLiteral("StopOnLineBox"))->isChecked());
    // What it foresees is from where the kept run stands: the same as the
    // window it was kept from says.
    QTRY_VERIFY(!data->planTexts().first().endsWith(QStringLiteral("計算中…")));
    QTRY_COMPARE(shown->planTexts(), data->planTexts());
}

// --budget and --target fill in the planner as the window opens; a kept
// run's plan keeps what the line does not name.
void TestResumeWindow::theLineFillsInThePlanner() {
    Opened fresh({"--budget", "15000", "--target", "0"});
    fresh.form->menu_dat_Click();
    DataWindow* data = fresh.form->dataWindow();
    QCOMPARE(data->findChild<QLineEdit*>(QStringLiteral("BudgetEdit"))->text(),
             QStringLiteral("15000"));
    QCOMPARE(data->findChild<QLineEdit*>(QStringLiteral("TargetEdit"))->text(),
             QStringLiteral("0"));
    QCOMPARE(data->findChild<QSpinBox*>(QStringLiteral("TimeLeftSpin"))->value(), 3);

    Opened plain({});
    QCOMPARE(plain.form->run().plan(), RunPlan{});
    SavedRun kept = *plain.form->currentRun();
    kept.plan.target = 50'000;
    kept.plan.timeLeft = 7;
    Opened resumed({"--budget", "2000"}, &kept);
    RunPlan expected = kept.plan;
    expected.budget = 2000;
    QCOMPARE(resumed.form->run().plan(), expected);
}

// A write of --record that fails while the window plays says so where the
// user looks, in Japanese, once, and the machine plays on.
void TestResumeWindow::aFailedRecordIsAMessageBox() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/day.run");
    Opened window({"--seed", "3"});
    window.form->show();
    RunRecorder recorder(*window.form, path);
    QCOMPARE(QString::fromStdString(recorder.claim({})), QString());
    QVERIFY(recorder.write());
    QVERIFY(QDir(folder).removeRecursively());

    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!recorder.write());
        window.tick(100);
    }
    const QList<QMessageBox*> boxes = window.form->findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QTRY_VERIFY(boxes.front()->isVisible());
    QVERIFY2(boxes.front()->text().startsWith(path +
                                              QStringLiteral(" に記録を保存できませんでした。\n")),
             qPrintable(boxes.front()->text()));
    QVERIFY(!window.form->isPaused());
    boxes.front()->accept();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(recorder.write());
    QVERIFY(readRunFile(path).ok());
}

QTEST_MAIN(TestResumeWindow)
#include "tst_resume_window.moc"
