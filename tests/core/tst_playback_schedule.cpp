// The playback schedule: how many frames each wake-up plays and when the
// next one comes, on a clock the test moves by hand.

#include <QtTest>

#include "core/machine/playback_schedule.h"

using namespace karamerio;
using namespace std::chrono_literals;

namespace {

constexpr Nanoseconds k60Hz{16'666'667};
constexpr Nanoseconds k144Hz{6'944'444};

// The clock the schedule is played against: it only moves when told.
struct FakeClock {
    Nanoseconds now{5s}; // anywhere; the monotonic clock does not start at zero
};

// Plays a schedule the way the window's timer does: wakes, plays what is
// due, sleeps until the planned time.
struct Player {
    Player(FakeClock& fake, Nanoseconds interval, Nanoseconds screenPeriod, bool drawnMinimised)
        : clock(fake), screen(screenPeriod),
          minimised(drawnMinimised), schedule{clock.now, interval, 0},
          next(plannedWakeUp(schedule, screen, minimised)) {}

    // Wakes `late` after the planned time.
    WakeUp wake(Nanoseconds late = 0ns) {
        clock.now = next + late;
        const WakeUp w = wakeUpAt(schedule, clock.now, screen, minimised);
        schedule = w.schedule;
        next = w.next;
        played += w.frames;
        ++wakeUps;
        return w;
    }
    // Frames the schedule has made due since it started.
    std::int64_t dueSinceStart() const { return (clock.now - schedule.start) / schedule.interval; }

    FakeClock& clock;
    Nanoseconds screen;
    bool minimised;
    PlaybackSchedule schedule;
    Nanoseconds next;
    std::int64_t played = 0;
    int wakeUps = 0;
};

} // namespace

class TestPlaybackSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wakeUpAfterAStall_data();
    void wakeUpAfterAStall();
    void reTimingStartsANewGridFromNow();
    void minimisedSpellsWakeFourTimesASecond_data();
    void minimisedSpellsWakeFourTimesASecond();
};

// One wake-up on time, one `stall` late (negative: early), one on time again.
void TestPlaybackSchedule::wakeUpAfterAStall_data() {
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<qint64>("screenNs");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<qint64>("stallNs");
    QTest::addColumn<int>("gathered");   // frames of a wake-up on time
    QTest::addColumn<int>("lateFrames"); // frames the late wake-up plays
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<qint64>("sleepNs"); // from the late wake-up to the next

    const qint64 s60 = k60Hz.count();
    const qint64 s144 = k144Hz.count();
    // 1 ms at 60 Hz: 17 frames a wake-up (17 ms, never more often than the
    // screen); every frame of a stall up to a second is made up.
    QTest::newRow("1 ms, 60 Hz, on time")
        << 1 << s60 << false << qint64(0) << 17 << 17 << false << qint64(17'000'000);
    QTest::newRow("1 ms, 60 Hz, early by 5 ms")
        << 1 << s60 << false << qint64(-5'000'000) << 17 << 12 << false << qint64(17'000'000);
    QTest::newRow("1 ms, 60 Hz, 40 ms stall")
        << 1 << s60 << false << qint64(40'000'000) << 17 << 57 << false << qint64(17'000'000);
    QTest::newRow("1 ms, 60 Hz, 999 ms stall")
        << 1 << s60 << false << qint64(999'000'000) << 17 << 1016 << false << qint64(17'000'000);
    QTest::newRow("1 ms, 60 Hz, 1001 ms stall")
        << 1 << s60 << false << qint64(1'001'000'000) << 17 << 0 << true << qint64(17'000'000);
    QTest::newRow("1 ms, 60 Hz, 10 s stall")
        << 1 << s60 << false << qint64(10'000'000'000) << 17 << 0 << true << qint64(17'000'000);
    QTest::newRow("1 ms, 144 Hz, on time")
        << 1 << s144 << false << qint64(0) << 7 << 7 << false << qint64(7'000'000);
    QTest::newRow("1 ms, 144 Hz, 40 ms stall")
        << 1 << s144 << false << qint64(40'000'000) << 7 << 47 << false << qint64(7'000'000);
    QTest::newRow("1 ms, 144 Hz, 1001 ms stall")
        << 1 << s144 << false << qint64(1'001'000'000) << 7 << 0 << true << qint64(7'000'000);
    // 10 ms is shorter than a 60 Hz frame (two a wake-up), longer than a
    // 144 Hz one (one a wake-up). A stall that ends between two frames'
    // times leaves the next wake-up on the frames' grid, not a full sleep on.
    QTest::newRow("10 ms, 60 Hz, on time")
        << 10 << s60 << false << qint64(0) << 2 << 2 << false << qint64(20'000'000);
    QTest::newRow("10 ms, 60 Hz, 40 ms stall")
        << 10 << s60 << false << qint64(40'000'000) << 2 << 6 << false << qint64(20'000'000);
    QTest::newRow("10 ms, 60 Hz, 999 ms stall")
        << 10 << s60 << false << qint64(999'000'000) << 2 << 101 << false << qint64(11'000'000);
    QTest::newRow("10 ms, 60 Hz, 1001 ms stall")
        << 10 << s60 << false << qint64(1'001'000'000) << 2 << 0 << true << qint64(20'000'000);
    QTest::newRow("10 ms, 144 Hz, on time")
        << 10 << s144 << false << qint64(0) << 1 << 1 << false << qint64(10'000'000);
    QTest::newRow("10 ms, 144 Hz, 40 ms stall")
        << 10 << s144 << false << qint64(40'000'000) << 1 << 5 << false << qint64(10'000'000);
    // 200 ms: one frame a wake-up at any screen rate.
    QTest::newRow("200 ms, 60 Hz, on time")
        << 200 << s60 << false << qint64(0) << 1 << 1 << false << qint64(200'000'000);
    QTest::newRow("200 ms, 60 Hz, 40 ms stall")
        << 200 << s60 << false << qint64(40'000'000) << 1 << 1 << false << qint64(160'000'000);
    QTest::newRow("200 ms, 60 Hz, 999 ms stall")
        << 200 << s60 << false << qint64(999'000'000) << 1 << 5 << false << qint64(1'000'000);
    QTest::newRow("200 ms, 144 Hz, 1001 ms stall")
        << 200 << s144 << false << qint64(1'001'000'000) << 1 << 0 << true << qint64(200'000'000);
    QTest::newRow("200 ms, 144 Hz, 10 s stall")
        << 200 << s144 << false << qint64(10'000'000'000) << 1 << 0 << true << qint64(200'000'000);
    // Minimised: a quarter of a second of frames a wake-up.
    QTest::newRow("minimised, 1 ms, on time")
        << 1 << s60 << true << qint64(0) << 250 << 250 << false << qint64(250'000'000);
    QTest::newRow("minimised, 1 ms, 999 ms stall")
        << 1 << s60 << true << qint64(999'000'000) << 250 << 1249 << false << qint64(250'000'000);
    QTest::newRow("minimised, 1 ms, 1001 ms stall")
        << 1 << s144 << true << qint64(1'001'000'000) << 250 << 0 << true << qint64(250'000'000);
    QTest::newRow("minimised, 10 ms, 40 ms stall")
        << 10 << s60 << true << qint64(40'000'000) << 25 << 29 << false << qint64(250'000'000);
    QTest::newRow("minimised, 200 ms, on time")
        << 200 << s60 << true << qint64(0) << 2 << 2 << false << qint64(400'000'000);
}

void TestPlaybackSchedule::wakeUpAfterAStall() {
    QFETCH(int, intervalMs);
    QFETCH(qint64, screenNs);
    QFETCH(bool, minimised);
    QFETCH(qint64, stallNs);
    QFETCH(int, gathered);
    QFETCH(int, lateFrames);
    QFETCH(bool, restarted);
    QFETCH(qint64, sleepNs);
    const Nanoseconds interval = std::chrono::milliseconds(intervalMs);
    FakeClock clock;
    const Nanoseconds start = clock.now;
    Player player(clock, interval, Nanoseconds(screenNs), minimised);
    QCOMPARE(framesPerWakeUp(interval, Nanoseconds(screenNs), minimised), gathered);
    QCOMPARE(player.next, start + gathered * interval);

    WakeUp w = player.wake();
    QCOMPARE(w.frames, gathered);
    QVERIFY(!w.restarted);
    QCOMPARE(w.next, start + 2 * gathered * interval);

    w = player.wake(Nanoseconds(stallNs));
    QCOMPARE(w.frames, lateFrames);
    QCOMPARE(w.restarted, restarted);
    QCOMPARE((w.next - clock.now).count(), sleepNs);
    if (restarted) {
        // Not made up: the new schedule counts from the moment of waking.
        QCOMPARE(w.schedule.start, clock.now);
        QCOMPARE(w.schedule.played, 0);
    } else {
        // Made up in full: every frame due so far has been played.
        QCOMPARE(player.played, player.dueSinceStart());
    }

    w = player.wake();
    QCOMPARE(w.frames, restarted ? gathered : (sleepNs + interval.count() - 1) / interval.count());
    QVERIFY(!w.restarted);
}

// A new interval starts a new schedule from the moment it is set, between two
// frames of the old one; the old schedule's frames are not owed.
void TestPlaybackSchedule::reTimingStartsANewGridFromNow() {
    FakeClock clock;
    Player player(clock, 1ms, k60Hz, false);
    player.wake();
    player.wake(3ms);
    QCOMPARE(player.played, 37);

    clock.now += 4'500us; // the settings dialog's confirmation, between wake-ups
    const Nanoseconds retimed = clock.now;
    player.schedule = {retimed, 10ms, 0};
    player.next = plannedWakeUp(player.schedule, k60Hz, false);
    QCOMPARE(player.next, retimed + 20ms);
    WakeUp w = player.wake();
    QCOMPARE(w.frames, 2);
    QCOMPARE(w.next, retimed + 40ms);
    w = player.wake(15ms); // 1.5 frames late: one frame more
    QCOMPARE(w.frames, 3);
    QCOMPARE(w.next, retimed + 70ms);
    QCOMPARE(player.played, 37 + 5);
}

// Minimised and drawn spells in turn over a minute, waking as planned with a
// little lateness: the wake-ups per second stay within the spell's limit, and
// by every wake-up exactly the frames due have been played.
void TestPlaybackSchedule::minimisedSpellsWakeFourTimesASecond_data() {
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<qint64>("screenNs");
    QTest::addColumn<double>("drawnRate"); // the screen's frames a second
    QTest::newRow("1 ms, 60 Hz") << 1 << qint64(k60Hz.count()) << 60.0;
    QTest::newRow("1 ms, 144 Hz") << 1 << qint64(k144Hz.count()) << 144.0;
    QTest::newRow("10 ms, 60 Hz") << 10 << qint64(k60Hz.count()) << 60.0;
    QTest::newRow("200 ms, 144 Hz") << 200 << qint64(k144Hz.count()) << 144.0;
}

void TestPlaybackSchedule::minimisedSpellsWakeFourTimesASecond() {
    QFETCH(int, intervalMs);
    QFETCH(qint64, screenNs);
    QFETCH(double, drawnRate);
    FakeClock clock;
    Player player(clock, std::chrono::milliseconds(intervalMs), Nanoseconds(screenNs), false);
    for (int spell = 0; spell < 12; ++spell) {
        const bool minimised = spell % 2 == 1;
        // The window's state changes between wake-ups: the timer plans again
        // from the same schedule.
        player.minimised = minimised;
        player.next = std::max(clock.now, plannedWakeUp(player.schedule, player.screen, minimised));
        const Nanoseconds spellStart = clock.now;
        const int wakeUpsBefore = player.wakeUps;
        while (player.next < spellStart + 5s) {
            // Up to 0.7 ms late, varying.
            const WakeUp w = player.wake(Nanoseconds((player.wakeUps * 7919 % 701) * 1000));
            QVERIFY(!w.restarted);
            QCOMPARE(player.played, player.dueSinceStart());
            QVERIFY(w.next > clock.now);
        }
        const double perSecond = (player.wakeUps - wakeUpsBefore) / 5.0;
        QVERIFY2(
            perSecond <= (minimised ? 4.0 : drawnRate),
            qPrintable(QStringLiteral("spell %1: %2 wake-ups a second").arg(spell).arg(perSecond)));
        QVERIFY(perSecond >= (minimised ? std::min(4.0, 1000.0 / intervalMs / 2) - 0.5
                                        : std::min(drawnRate, 1000.0 / intervalMs) / 2 - 0.5));
    }
}

QTEST_GUILESS_MAIN(TestPlaybackSchedule)
#include "tst_playback_schedule.moc"
