// The menu commands: the machine stands still while a dialog is open and goes
// on from the same frame afterwards; confirming re-times the timer, and an
// open data window reads the new settings and pace at once.

#include <QtTest>

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

#include <QElapsedTimer>
#include <QProcess>

#include "core/random/uniform_source.h"
#include "core/statistics/run_statistics.h"
#include "tests/support/draws.h"
#include "tests/support/exact_laws.h"
#include "tests/support/scripted_uniform.h"
#include "window_support.h"
#include "windows/common/fonts.h"
#include "windows/data/data_window.h"
#include "windows/dialogs/form2.h"
#include "windows/dialogs/form3.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

QAction* menuAction(Form1& form, const char* name) {
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

struct Snapshot {
    int playIndex;
    std::int64_t games;
    QString gamesLabel;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(Form1& form) {
    return {form.machine().state.playIndex, form.machine().state.totalGames,
            valueLabel(form, 0)->text()};
}

void click(QWidget& dialog, const char* button) {
    auto* pushButton = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY(pushButton != nullptr);
    QTest::mouseClick(pushButton, Qt::LeftButton);
}

} // namespace

class TestMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void dialogsFreezeTheMachine_data();
    void dialogsFreezeTheMachine();
    void pressesBackToBackOpenOneDialog_data();
    void pressesBackToBackOpenOneDialog();
    void confirmingSetsTheTimerToTheSpeed();
    void slowSpeedSlowsThePlay();
    void cancelAfterMovingChangesNothing();
    void openDataWindowFollowsTheSettings_data();
    void openDataWindowFollowsTheSettings();
    void dialogsOpenAtTheMainWindowsCorner();
    void quitMidJackpotEndsAtOnce();
    void settingChangedMidRunInTheLaw_data();
    void settingChangedMidRunInTheLaw();
};

namespace {

// A number as the data window shows it: grouped, with a minus sign, a unit.
double shownNumber(QString text) {
    text.replace(QChar(0x2212), QLatin1Char('-'));
    text.remove(QRegularExpression(QStringLiteral("[^-0-9.]")));
    return text.toDouble();
}

// Whether a chance shown to two decimals of a percent is `p`.
bool shownChance(const QString& text, double p) {
    if (text.contains(QStringLiteral("超"))) {
        return p > 0.99995;
    }
    if (text.contains(QStringLiteral("未満"))) {
        return p > 0 && p < 0.00005;
    }
    return std::abs(shownNumber(text) - 100 * p) <= 0.005 + 1e-9;
}

// A count with its thousands grouped, as the window groups them.
QString grouped(std::int64_t value) {
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(static_cast<qlonglong>(value)).replace(QLatin1Char('-'), QChar(0x2212));
}

// The value of a statistics line "label: value".
QString valueOf(const QString& line) {
    return line.section(QStringLiteral(": "), 1);
}

} // namespace

void TestMenu::initTestCase() {
    installFontSubstitutions();
}

// Each of the four settings changed alone in the settings dialog mid-run:
// the data window's law is that of the games at each setting, computed here
// from the binomials of the games at each odds and a chain over the
// droughts, and it lists the stretches of settings played (the speed
// changes none of the law, so no stretch).
void TestMenu::settingChangedMidRunInTheLaw_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("value");
    QTest::newRow("jackpot 1/30 to 1/60") << "HScroll1" << 60;
    QTest::newRow("reach 1/5 to 1/2") << "HScroll2" << 2;
    QTest::newRow("efficiency 18 to 30") << "HScroll3" << 30;
    QTest::newRow("speed 10 to 50 ms") << "HScroll4" << 50;
}

void TestMenu::settingChangedMidRunInTheLaw() {
    QFETCH(QString, slider);
    QFETCH(int, value);
    MersenneUniform random;
    random.seed(11);
    StillWindow w(&random);
    Form1& form = w.form;
    const auto confirm = [&](const QList<std::pair<QString, int>>& sliders) {
        whileOpen<Form2>(form, "menu_env", [&](Form2& dialog) {
            for (const auto& [name, at] : sliders) {
                dialog.findChild<QScrollBar*>(name)->setValue(at);
            }
            click(dialog, "Command1");
        });
        form.timer1().setEnabled(false); // the test plays the frames
    };
    const auto playTo = [&](std::int64_t games) {
        while (form.statistics().games() < games) {
            w.tick();
        }
    };
    confirm({{"HScroll1", 30}, {"HScroll2", 5}, {"HScroll3", 18}, {"HScroll4", 10}});
    playTo(1500);
    // The frame that ends a game begins the next, which plays out at the
    // settings it began with: the old ones count one game more.
    const std::int64_t first = form.statistics().games() + 1;
    confirm({{slider, value}});
    playTo(first + 1499);
    const std::int64_t games = form.statistics().games();
    const std::int64_t then = games - first;
    const int odds = slider == QLatin1String("HScroll1") ? value : 30;
    const int efficiency = slider == QLatin1String("HScroll3") ? value : 18;
    const bool newStretch = slider != QLatin1String("HScroll4");

    menuAction(form, "menu_dat")->trigger();
    DataWindow* data = form.dataWindow();
    QVERIFY(data != nullptr);
    data->refresh();
    const QStringList shown = data->statisticsTexts();

    const std::int64_t booked = 18 * first + efficiency * then;
    QCOMPARE(static_cast<std::int64_t>(form.statistics().ballsBooked()), booked);
    const std::vector<double> terms = convolved(binomialTerms(first, 1.0 / 30),
                                                binomialTerms(then, 1.0 / odds));
    const auto balance = [&](std::int64_t k) { return (4000 * k - booked) * 5 / 2; };
    const double mean = 2.5 * (4000 * (first / 30.0 + static_cast<double>(then) / odds) - booked);
    QVERIFY2(std::abs(shownNumber(valueOf(shown[6])) - mean) <= 0.5 + 1e-6, qPrintable(shown[6]));
    QCOMPARE(valueOf(shown[7]), QStringLiteral("%1～%2 円")
                                    .arg(grouped(balance(countAt(terms, 0.025))),
                                         grouped(balance(countAt(terms, 0.975)))));
    const std::int64_t jackpots = form.statistics().jackpots();
    double atLeast = 0;
    for (std::size_t k = static_cast<std::size_t>(jackpots); k < terms.size(); ++k) {
        atLeast += terms[k];
    }
    QVERIFY2(shownChance(valueOf(shown[9]), atLeast), qPrintable(shown[9]));
    const auto longest = static_cast<std::int64_t>(shownNumber(valueOf(shown[10]).section(' ', 0, 0)));
    const double drought = droughtChanceOf({{first, 30}, {then, odds}}, longest);
    QVERIFY2(shownChance(valueOf(shown[11]), drought),
             qPrintable(shown[11] + QStringLiteral(" against ") + QString::number(drought)));

    QCOMPARE(shown[12], QStringLiteral("設定の区間: %1 区間").arg(newStretch ? 2 : 1));
    const QStringList lines = data->findChild<QLabel*>(QStringLiteral("Statistics_12"))
                                  ->accessibleDescription()
                                  .split(QLatin1Char('\n'))
                                  .mid(1); // after what the figure means
    const QString firstGames = grouped(newStretch ? first : games);
    QVERIFY2(lines.first().startsWith(QStringLiteral("1～%1 ゲーム　1/30・1/5・18.0")
                                          .arg(firstGames)),
             qPrintable(lines.first()));
    if (newStretch) {
        QVERIFY2(lines.last().startsWith(QStringLiteral("%1～%2 ゲーム")
                                             .arg(grouped(first + 1), grouped(games))),
                 qPrintable(lines.last()));
    }
}

void TestMenu::dialogsFreezeTheMachine_data() {
    QTest::addColumn<bool>("settings");
    QTest::addColumn<QString>("closeWith");
    QTest::newRow("settings, cancelled") << true << "Command2";
    QTest::newRow("settings, confirmed") << true << "Command1";
    QTest::newRow("message, acknowledged") << false << "Command1";
}

void TestMenu::dialogsFreezeTheMachine() {
    QFETCH(bool, settings);
    QFETCH(QString, closeWith);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.machine().state.totalGames >= 2);

    Snapshot before{};
    auto inside = [&](QDialog& dialog) {
        before = snapshot(form);
        QVERIFY(!form.timer1().isEnabled());
        QTest::qWait(150); // a hundred and fifty ticks' worth at 1 ms
        QCOMPARE(snapshot(form), before);
        QVERIFY(dialog.isModal());
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        click(dialog, closeWith.toLatin1().constData());
        QVERIFY(!dialog.isVisible());
    };
    if (settings) {
        whileOpen<Form2>(form, "menu_env", [&](Form2& dialog) { inside(dialog); });
    } else {
        whileOpen<Form3>(form, "menu_hlp", [&](Form3& dialog) { inside(dialog); });
    }
    // Closed: the timer runs again and playback goes on from the frame it
    // stood on.
    QVERIFY(form.timer1().isEnabled());
    QCOMPARE(snapshot(form), before);
    QTRY_VERIFY(form.machine().state.playIndex != before.playIndex);
    QVERIFY(form.machine().state.totalGames - before.games <= 1);
}

namespace {

QList<QDialog*> openDialogs() {
    QList<QDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget);
            dialog != nullptr && dialog->isVisible()) {
            dialogs << dialog;
        }
    }
    return dialogs;
}

} // namespace

void TestMenu::pressesBackToBackOpenOneDialog_data() {
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("closeWith");
    QTest::newRow("設定 twice") << QStringList(2, "menu_env") << "Command2";
    QTest::newRow("設定 ten times") << QStringList(10, "menu_env") << "Command2";
    QTest::newRow("ﾍﾙﾌﾟ twice") << QStringList(2, "menu_hlp") << "Command1";
    QTest::newRow("ﾍﾙﾌﾟ ten times") << QStringList(10, "menu_hlp") << "Command1";
    QStringList both;
    for (int i = 0; i < 5; ++i) {
        both << "menu_env"
             << "menu_hlp";
    }
    QTest::newRow("設定 and ﾍﾙﾌﾟ, five times each") << both << "Command2";
}

// Presses that arrive together (a screen reader's or a script's, sent
// without waiting) are all queued before the first dialog opens: one dialog
// opens, the machine stands still until it closes, and then it plays on with
// no dialog left.
void TestMenu::pressesBackToBackOpenOneDialog() {
    QFETCH(QStringList, presses);
    QFETCH(QString, closeWith);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.machine().state.totalGames >= 1);
    // If a second dialog opened anyway, it would block the test: close every
    // dialog after a while so that the fault shows as a failure, not a hang.
    QTimer rescue;
    rescue.setInterval(10000);
    connect(&rescue, &QTimer::timeout, [] {
        for (QDialog* dialog : openDialogs()) {
            dialog->reject();
        }
    });
    rescue.start();
    // The last press goes through whileOpen; the first one opens the dialog.
    for (qsizetype i = 0; i + 1 < presses.size(); ++i) {
        menuAction(form, presses[i].toLatin1().constData())->trigger();
    }
    Snapshot before{};
    int dialogsSeen = 0;
    whileOpen<QDialog>(form, presses.last().toLatin1().constData(), [&](QDialog& dialog) {
        before = snapshot(form);
        const QImage face = grabFace(form);
        // Let every queued press run.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
        dialogsSeen = int(openDialogs().size());
        QVERIFY(!form.timer1().isEnabled());
        QCOMPARE(snapshot(form), before);
        QCOMPARE(grabFace(form), face); // the drums stand still
        click(dialog, closeWith.toLatin1().constData());
    });
    QCOMPARE(dialogsSeen, 1);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    QVERIFY(openDialogs().isEmpty());
    QVERIFY(form.timer1().isEnabled());
    QTRY_VERIFY(form.machine().state.playIndex != before.playIndex);
}

void TestMenu::confirmingSetsTheTimerToTheSpeed() {
    Form1 form;
    form.show();
    QCOMPARE(form.timer1().interval(), 1);
    whileOpen<Form2>(form, "menu_env", [&](Form2& dialog) { click(dialog, "Command1"); });
    // Untouched, the dialog still stores all four: the default speed reaches
    // the timer and the efficiency is rounded.
    QCOMPARE(form.timer1().interval(), 10);
    QCOMPARE(form.machine().settings.spinEfficiency, 18.0f);
    QCOMPARE(form.machine().settings.reachProbability, 0.2f);
    QVERIFY(form.timer1().isEnabled());
}

void TestMenu::slowSpeedSlowsThePlay() {
    Form1 form;
    form.show();
    whileOpen<Form2>(form, "menu_env", [&](Form2& dialog) {
        dialog.findChild<QScrollBar*>(QStringLiteral("HScroll4"))->setValue(200);
        click(dialog, "Command1");
    });
    QCOMPARE(form.timer1().interval(), 200);
    QCOMPARE(form.machine().settings.speedInterval, 200);
    // Five frames a second now, against a thousand before: three ticks take
    // at least two intervals, however fast the machine (a loaded one only
    // takes longer).
    int ticks = 0;
    connect(&form.timer1(), &FrameTimer::timeout, &form, [&ticks] { ++ticks; });
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 20000);
    QVERIFY2(clock.elapsed() >= 2 * 200 - 5, qPrintable(QString::number(clock.elapsed())));
}

void TestMenu::cancelAfterMovingChangesNothing() {
    Form1 form;
    form.show();
    whileOpen<Form2>(form, "menu_env", [&](Form2& dialog) {
        for (const char* name : {"HScroll1", "HScroll2", "HScroll3", "HScroll4"}) {
            auto* slider = dialog.findChild<QScrollBar*>(QString::fromLatin1(name));
            slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }
        click(dialog, "Command2");
    });
    QCOMPARE(form.timer1().interval(), 1);
    QCOMPARE(form.machine().settings.jackpotDenominator, 240);
    QCOMPARE(form.machine().settings.spinEfficiency, 18.5f);
    QCOMPARE(form.machine().settings.speedInterval, 10);
    // Reopened, the dialog is built afresh from the settings.
    whileOpen<Form2>(form, "menu_env", [&](Form2& dialog) {
        QCOMPARE(dialog.findChild<QScrollBar*>(QStringLiteral("HScroll1"))->value(), 240);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label7"))->text(),
                 QStringLiteral(" 18.5"));
        click(dialog, "Command2");
    });
}

namespace {

// Games an hour at `milliseconds` a frame, from the mean frames of a game:
// 126 to stop the left and right drums, then a miss 74, a reach 218 and a
// jackpot 310.78 frames. The reach draw is r = D u rounded, r = 3 the
// jackpot, a reach below D p: (ceil(D p) - 0.5) / D of the games reach,
// the jackpot among them.
QString paceText(int denominator, double reachProbability, int milliseconds) {
    const double jackpot = 1.0 / denominator;
    const double reach = (std::ceil(denominator * reachProbability) - 0.5) / denominator - jackpot;
    const double frames = 126 + jackpot * 310.78 + reach * 218 + (1 - jackpot - reach) * 74;
    const auto perHour = std::llround(3.6e6 / (frames * milliseconds));
    return QStringLiteral("速さ: 1 時間に %1 ゲーム").arg(QLocale(QLocale::English).toString(perHour));
}

} // namespace

void TestMenu::openDataWindowFollowsTheSettings_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("pace");
    // Confirming stores the speed of 10 ms too, where its slider is not moved.
    QTest::newRow("jackpot 1/20") << "HScroll1" << 20 << 1
                                  << QStringLiteral("当たり: 0 回（実測 1/—、設定 1/20）")
                                  << paceText(20, 0.2, 10);
    QTest::newRow("reach 1/2") << "HScroll2" << 2 << 13 << paceText(240, 0.5, 10)
                               << paceText(240, 0.5, 10);
    // 4000 balls a jackpot at 1/240 against 10 booked a game.
    QTest::newRow("efficiency 10") << "HScroll3" << 10 << 4
                                   << QStringLiteral("出玉率: —（期待 166.7 %）")
                                   << paceText(240, 0.2, 10);
    QTest::newRow("speed 200 ms") << "HScroll4" << 200 << 13 << paceText(240, 0.2, 200)
                                  << paceText(240, 0.2, 200);
}

// With the data window open, 設定 is confirmed: the window reads the new
// setting and the new pace at once, not on the next game. (The run is fresh,
// so nothing but the settings is in the figures.)
void TestMenu::openDataWindowFollowsTheSettings() {
    QFETCH(QString, slider);
    QFETCH(int, value);
    QFETCH(int, row);
    Form1 form;
    form.show();
    menuAction(form, "menu_dat")->trigger();
    DataWindow* data = form.dataWindow();
    QVERIFY(QTest::qWaitForWindowExposed(data));
    QCOMPARE(data->statisticsTexts().last(), paceText(240, 0.2, 1));
    // A game takes over 200 frames: at 1 ms none is published before the
    // dialog holds the machine, and at the stored pace none before the test
    // looks.
    data->findChild<QPushButton*>(QStringLiteral("ResetButton"))->click();
    whileOpen<Form2>(form, "menu_env", [&](Form2& dialog) {
        dialog.findChild<QScrollBar*>(slider)->setValue(value);
        click(dialog, "Command1");
    });
    QCOMPARE(form.statistics().games(), std::int64_t{0});
    const QStringList texts = data->statisticsTexts();
    QTEST(texts[row], "shown");
    QTEST(texts.last(), "pace");
}

void TestMenu::dialogsOpenAtTheMainWindowsCorner() {
    Form1 form;
    form.show();
    form.move(40, 70);
    QTRY_COMPARE(form.pos(), QPoint(40, 70));
    whileOpen<Form2>(form, "menu_env", [&](Form2& dialog) {
        QCOMPARE(dialog.pos(), QPoint(40, 70));
        click(dialog, "Command2");
    });
    form.move(300, 10);
    QTRY_COMPARE(form.pos(), QPoint(300, 10));
    whileOpen<Form3>(form, "menu_hlp", [&](Form3& dialog) {
        QCOMPARE(dialog.pos(), QPoint(300, 10));
        click(dialog, "Command1");
    });
}

namespace {

// Run in a child process of the test: plays into a jackpot, chooses "終了"
// while the face is lit and returns what the event loop returns.
int quitMidJackpot(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installFontSubstitutions();
    ScriptedUniform random(jackpotDraws(7));
    Form1 form(&random);
    form.timer1().setEnabled(false);
    form.show();
    while (form.machine().drums.face != Face::Jackpot) {
        form.Timer1_Timer();
    }
    const int frame = form.machine().state.playIndex;
    form.timer1().setEnabled(true);
    QTimer::singleShot(0, &form, [&] { menuAction(form, "menu_end")->trigger(); });
    const int status = QApplication::exec();
    // At once: not a frame more, the timer stopped, nothing finished.
    if (form.timer1().isEnabled() || form.machine().state.playIndex > frame + 8 ||
        form.machine().state.totalGames != 1) {
        return 3;
    }
    return status;
}

} // namespace

void TestMenu::quitMidJackpotEndsAtOnce() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--quit-mid-jackpot")});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char* argv[]) {
    if (argc > 1 && qstrcmp(argv[1], "--quit-mid-jackpot") == 0) {
        return quitMidJackpot(argc, argv);
    }
    QApplication app(argc, argv);
    TestMenu test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_menu.moc"
