// The real window playing by itself on a real X server for a few seconds:
// the frames it plays keep the schedule, its wake-ups follow the screen, and
// what reaches the screen is the last frame played.

#include <QtTest>

#include <QScreen>

#include <vector>

#include "core/machine/number_text.h"
#include "core/machine/playback_schedule.h"
#include "window_support.h"
#include "windows/common/fonts.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

// Counts the frames Timer1 delivers in its current schedule (a stall of over
// a second on a loaded machine starts a new one) and the frames of each
// wake-up.
class PlayWatch : public QObject {
public:
    explicit PlayWatch(FrameTimer& timer) : timer_(timer) {
        connect(&timer, &FrameTimer::timeout, this, [this] {
            if (timer_.schedule().start != start) {
                start = timer_.schedule().start;
                played = 0;
                ++schedules;
            }
            ++played;
            ++wakeUpFrames;
            lastFrameAt = FrameTimer::now();
        });
        connect(&timer, &FrameTimer::framesPlayed, this, [this] {
            wakeUps.push_back(wakeUpFrames);
            wakeUpFrames = 0;
            // The frames due by the wake-up's last frame on the schedule's own
            // clock, against the frames played by then. (Taken at the frame,
            // not here: the window paints in between, which a loaded machine
            // may stretch.)
            const PlaybackSchedule& s = timer_.schedule();
            behind.push_back((lastFrameAt - s.start) / s.interval - played);
        });
    }
    void reset() {
        start = Nanoseconds(-1);
        played = 0;
        schedules = 0;
        wakeUpFrames = 0;
        wakeUps.clear();
        behind.clear();
    }
    Nanoseconds start{-1};
    Nanoseconds lastFrameAt{0};
    std::int64_t played = 0;
    int schedules = 0;
    int wakeUpFrames = 0; // frames of the wake-up under way
    std::vector<int> wakeUps;
    std::vector<std::int64_t> behind;

private:
    FrameTimer& timer_;
};

// What a drum shows in the machine's drum display, as drumInPicture reads it
// from pixels.
QString drumInDisplay(const DrumDisplay& display, Drum drum) {
    QString text;
    for (int segment = 0; segment < kSegmentCount; ++segment) {
        const std::uint32_t c = display.lineColour[static_cast<int>(drum)][segment];
        text += c == 0x0000FF ? 'R' : c == 0x00FFFF ? 'Y' : c == 0 ? '.' : '?';
    }
    return text;
}

// The face as the X server has it, not as the widget would paint it now.
QImage faceOnScreen(Form1& form) {
    const QPoint at = form.face()->mapTo(&form, QPoint(0, 0));
    return form.screen()
        ->grabWindow(form.winId(), at.x(), at.y(), form.face()->width(), form.face()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QString drumsOnScreen(Form1& form) {
    const QImage face = faceOnScreen(form);
    return drumInPicture(face, Drum::Left) + ' ' + drumInPicture(face, Drum::Middle) + ' ' +
           drumInPicture(face, Drum::Right);
}

QString drumsOfMachine(Form1& form) {
    const DrumDisplay& d = form.machine().drums;
    return drumInDisplay(d, Drum::Left) + ' ' + drumInDisplay(d, Drum::Middle) + ' ' +
           drumInDisplay(d, Drum::Right);
}

} // namespace

class TestPlaybackX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void framesKeepTheScheduleAndWakeUpsTheScreen_data();
    void framesKeepTheScheduleAndWakeUpsTheScreen();
    void screenShowsTheLastFramePlayed();
};

void TestPlaybackX11::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    installFontSubstitutions();
}

void TestPlaybackX11::framesKeepTheScheduleAndWakeUpsTheScreen_data() {
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("playMs");
    QTest::newRow("1 ms") << 1 << 3000;
    QTest::newRow("10 ms") << 10 << 2000;
}

void TestPlaybackX11::framesKeepTheScheduleAndWakeUpsTheScreen() {
    QFETCH(int, intervalMs);
    QFETCH(int, playMs);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    FrameTimer& timer = form.timer1();
    PlayWatch watch(timer);
    // As confirming the settings dialog does: a new schedule from now.
    form.machine().settings.speedInterval = static_cast<std::int16_t>(intervalMs);
    timer.setInterval(intervalMs);
    watch.reset();
    QTest::qWait(playMs);

    // Measured on the schedule's own clock, whatever the machine's load: after
    // every wake-up the frames played are the frames due, within the one
    // screen frame's worth a wake-up gathers.
    const PlaybackSchedule schedule = timer.schedule();
    const std::int64_t perWakeUp = framesPerWakeUp(schedule.interval, timer.screenPeriod(), false);
    QVERIFY(watch.schedules >= 1);
    QCOMPARE(watch.start, schedule.start);
    QCOMPARE(watch.played, schedule.played);
    QVERIFY(watch.played > 0);
    QVERIFY(!watch.behind.empty());
    const auto [least, most] = std::minmax_element(watch.behind.begin(), watch.behind.end());
    QVERIFY2(*least >= 0 && *most <= perWakeUp,
             qPrintable(QStringLiteral("after a wake-up %1 to %2 frames due were not played yet "
                                       "(%3 a wake-up)")
                            .arg(*least)
                            .arg(*most)
                            .arg(perWakeUp)));
    // Every wake-up gathers at least a screen frame's worth: the window never
    // wakes more often than the screen shows frames.
    const auto fewest = *std::min_element(watch.wakeUps.begin(), watch.wakeUps.end());
    QVERIFY2(
        fewest >= perWakeUp,
        qPrintable(QStringLiteral("a wake-up played %1 frames of %2").arg(fewest).arg(perWakeUp)));
}

// Held mid-game after a wake-up, as a dialog holds it: the drums on the
// screen and the counters are those of the last frame played.
void TestPlaybackX11::screenShowsTheLastFramePlayed() {
    MersenneUniform random;
    random.seed(11);
    Form1 form(&random);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    FrameTimer& timer = form.timer1();
    int wakeUps = 0;
    std::int16_t lastShown = -1;
    QObject::connect(&timer, &FrameTimer::framesPlayed, &form, [&] {
        if (++wakeUps == 40) {
            timer.setEnabled(false);
            lastShown = static_cast<std::int16_t>(form.machine().state.playIndex - 1);
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(!timer.isEnabled(), 20000);
    const MachineState& state = form.machine().state;
    QCOMPARE(state.playIndex - 1, lastShown); // nothing played after the hold
    QVERIFY(state.totalGames >= 1);
    // The strokes' colours of the last frame, painted and on the X server.
    QTRY_COMPARE(drumsOnScreen(form), drumsOfMachine(form));
    QVERIFY(!drumsOfMachine(form).contains('?'));
    // The counters show the games before the current one.
    QCOMPARE(valueLabel(form, TotalGamesCounter)->text(),
             QString::fromStdString(numberText(state.totalGames - 1)));
    QTest::qWait(100);
    QCOMPARE(state.playIndex - 1, lastShown);
    QCOMPARE(drumsOnScreen(form), drumsOfMachine(form));
}

QTEST_MAIN(TestPlaybackX11)
#include "tst_playback_x11.moc"
