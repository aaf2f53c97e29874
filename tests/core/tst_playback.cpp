// The tick: its order of work, the window rules it applies and long runs.

#include <QtTest>

#include "core/drums/start_lottery.h"
#include "core/machine/game_composition.h"
#include "core/machine/machine.h"
#include "core/machine/number_text.h"
#include "tests/support/draws.h"
#include "tests/support/outcome_tally.h"
#include "tests/support/recording_uniform.h"
#include "tests/support/recording_window.h"
#include "tests/support/scripted_uniform.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

// Drives the machine's tick with scripted, seeded or recorded random values and a recording
// window, then checks the state, labels and window calls that result. A fresh Fixture loads the
// machine into its starting state, where an empty script is in play. The first tick uses up that
// script without drawing, so a test that needs a game ticks at least twice: a tick that finds
// scriptFinished set composes the next game and shows its frame 0. The long run compares the
// machine with a tally kept separately from the same draws.
struct Fixture {
    Machine machine;
    RecordingWindow window;
    Fixture() { loadMachine(machine); }
};

} // namespace

// Qt Test runs the private slots as tests, except those ending in _data, which fill the table for
// the slot of the same name.
class TestPlayback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadingSetsTheStartValues();
    void firstTickShowsFrameZeroAndSecondComposes();
    void gameOfNFramesShowsFramesZeroToNMinusOne();
    void sizeCheckComesFirst();
    void checkWindowSizeByState_data();
    void checkWindowSizeByState();
    void minimisedGamesGoOnUndrawn();
    void faceChangeWhileMinimisedIsLost();
    void longRunKeepsTheCountersRight_data();
    void longRunKeepsTheCountersRight();
};

void TestPlayback::loadingSetsTheStartValues() {
    Fixture f;
    QCOMPARE(f.machine.settings.jackpotDenominator, 240);
    QCOMPARE(f.machine.tables.colourTable, kSegmentColours);
    QCOMPARE(f.machine.tables.glyphTable[MiddleBar][0], Off);
    QCOMPARE(f.machine.state.jackpotStepTable, (std::array<std::int16_t, 6>{6, 10, 14, 18, 22, 0}));
    QCOMPARE(f.machine.state.frameCount, 0);
    QVERIFY(!f.machine.state.scriptFinished);
    QCOMPARE(f.machine.drums.face, Face::Normal);
}

void TestPlayback::firstTickShowsFrameZeroAndSecondComposes() {
    Fixture f;
    // Holds the draws of one miss. The first tick must leave them untouched, because the second
    // needs them to compose its game.
    ScriptedUniform random(missDraws());
    runTick(f.machine, random, f.window);
    // Frame 0 over the starting red zeros: nothing visible changes, the
    // labels keep their initial text and the empty script is finished.
    QVERIFY(f.window.calls.empty());
    QCOMPARE(f.window.counters[0], std::string("0"));
    QVERIFY(f.machine.state.scriptFinished);
    QCOMPARE(random.taken(), 0);

    runTick(f.machine, random, f.window);
    QCOMPARE(f.machine.state.totalGames, 1);
    // The label counts the games before this one, so it reads 0 while totalGames is already 1. The
    // leading space tells this published text from the initial "0" and so proves the label was
    // written.
    QCOMPARE(f.window.counters[0], std::string(" 0"));
    QCOMPARE(f.machine.state.playIndex, 1); // frame 0 of the game was shown
    QVERIFY(!f.machine.state.scriptFinished);
}

void TestPlayback::gameOfNFramesShowsFramesZeroToNMinusOne() {
    Fixture f;
    ScriptedUniform random(missDraws());
    // A second set of draws for the game composed by the last tick of this test.
    random.push(missDraws());
    runTick(f.machine, random, f.window); // the empty script
    runTick(f.machine, random, f.window); // composes, shows frame 0
    const int frameCount = f.machine.state.frameCount;
    QCOMPARE(frameCount, 96 + 20 + 12 + 52);
    // Frame 0 was shown by the composing tick, so it is entered by hand. The loop notes the cursor
    // before each tick, which is the frame that tick shows: here 1 to 179, making 180 entries with
    // the first.
    QList<int> shown{0};
    // The tick that shows the last frame sets the flag, so the loop stops before another game is
    // composed and totalGames is still 1 below.
    while (!f.machine.state.scriptFinished) {
        shown << f.machine.state.playIndex;
        QVERIFY(f.machine.state.playIndex < f.machine.state.frameCount);
        runTick(f.machine, random, f.window);
    }
    QCOMPARE(shown.size(), frameCount);
    QCOMPARE(shown.last(), frameCount - 1);
    // The drums show the game's last shown frame; the next tick opens a new
    // game with frame 0.
    const FrameRow& last = f.machine.state.frameScript[frameCount - 1];
    // Follows one stroke from the digit to its drum position, then through the glyph table to a
    // colour. The row is a reference into the live script, so it has to be read before the next
    // tick composes over it.
    QCOMPARE(
        f.machine.drums.lineColour[0][UpperRight],
        kSegmentColours[f.machine.tables.glyphTable[UpperRight][digitToPosition(last[LeftDigit])]]);
    QCOMPARE(f.machine.state.totalGames, 1);
    runTick(f.machine, random, f.window);
    QCOMPARE(f.machine.state.totalGames, 2);
    QCOMPARE(f.machine.drums.lineColour[0][MiddleBar], kSegmentColours[Off]); // a red 0
}

void TestPlayback::sizeCheckComesFirst() {
    Fixture f;
    ScriptedUniform random(missDraws());
    runTick(f.machine, random, f.window);
    // Set after the empty script has finished, so the next tick has both a size check and a new
    // game's labels to handle and their order shows in the calls.
    f.machine.resizePending = true;
    runTick(f.machine, random, f.window);
    QVERIFY(f.window.calls.size() > 2);
    QCOMPARE(f.window.calls.front(), std::string("size"));
    QCOMPARE(f.window.calls[1], std::string("counter"));
    QVERIFY(!f.machine.resizePending);
    f.window.calls.clear();
    // With the flag cleared by the tick before, an ordinary tick must not ask for the size again.
    runTick(f.machine, random, f.window);
    QVERIFY(std::count(f.window.calls.begin(), f.window.calls.end(), "size") == 0);
}

void TestPlayback::checkWindowSizeByState_data() {
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<QString>("call");
    QTest::newRow("minimised: short caption") << true << "caption";
    QTest::newRow("otherwise: fixed size") << false << "size";
}

void TestPlayback::checkWindowSizeByState() {
    QFETCH(bool, minimised);
    QFETCH(QString, call);
    Fixture f;
    f.window.minimised = minimised;
    f.machine.resizePending = true;
    checkWindowSize(f.machine, f.window);
    // Comparing the whole list also rules out a second call: a minimised window gets the caption
    // and no size, any other the size and no caption.
    QCOMPARE(f.window.calls, std::vector<std::string>{call.toStdString()});
    QVERIFY(!f.machine.resizePending);
    QCOMPARE(f.window.shortCaption, minimised);
    // Restoring never brings the full title back.
    f.window.minimised = false;
    f.machine.resizePending = true;
    checkWindowSize(f.machine, f.window);
    QCOMPARE(f.window.shortCaption, minimised);
}

void TestPlayback::minimisedGamesGoOnUndrawn() {
    Fixture f;
    MersenneUniform random;
    random.seed(7);
    f.window.minimised = true;
    for (int i = 0; i < 20000; ++i) {
        runTick(f.machine, random, f.window);
    }
    QCOMPARE(f.window.segmentChanges, 0);
    QCOMPARE(f.window.faceChanges, 0);
    QVERIFY(f.machine.state.totalGames > 40);
    // Labels are kept up to date even while nothing is drawn. They are published as a game starts
    // and leave that game out, hence one less than totalGames.
    QCOMPARE(f.window.counters[TotalGamesCounter], numberText(f.machine.state.totalGames - 1));
    // Restored, the next tick draws the current frame.
    f.window.minimised = false;
    const int frame = f.machine.state.playIndex;
    runTick(f.machine, random, f.window);
    // The cursor normally moves on by one. If the previous tick had finished a script, this one
    // composes a game and shows frame 0, which leaves the cursor at 1.
    QVERIFY(f.machine.state.playIndex == frame + 1 || f.machine.state.playIndex == 1);
    QVERIFY(f.window.segmentChanges > 0);
}

void TestPlayback::faceChangeWhileMinimisedIsLost() {
    Fixture f;
    ScriptedUniform random;
    random.push(jackpotDraws(5));
    runTick(f.machine, random, f.window);
    runTick(f.machine, random, f.window); // the jackpot game starts
    const MachineState& state = f.machine.state;
    int lightsAt = 0;
    for (int frame = 1; frame <= state.frameCount; ++frame) {
        if (state.frameScript[frame][EffectCode] == ShowJackpotFace) {
            lightsAt = frame;
        }
    }
    QVERIFY(lightsAt > 0);
    // Minimised before the effect-1 frame, restored after it: never lit.
    while (f.machine.state.playIndex < lightsAt - 1) {
        // Stops with the cursor one row before the effect. If the effect is on row 100, the cursor
        // stands at 99 and the two minimised ticks carry it to 101, past the effect.
        runTick(f.machine, random, f.window);
    }
    f.window.minimised = true;
    runTick(f.machine, random, f.window);
    runTick(f.machine, random, f.window);
    f.window.minimised = false;
    while (!f.machine.state.scriptFinished) {
        runTick(f.machine, random, f.window);
    }
    // The face is changed at its own frame or not at all: the ticks after the window is restored
    // do not catch up on it.
    QCOMPARE(f.window.faceChanges, 0);
    QCOMPARE(f.machine.drums.face, Face::Normal);
}

void TestPlayback::longRunKeepsTheCountersRight_data() {
    QTest::addColumn<int>("denominator");
    QTest::addColumn<float>("reachProbability");
    QTest::addColumn<float>("efficiency");
    QTest::addColumn<int>("ticks");
    QTest::newRow("defaults") << 240 << 0.2f << 18.5f << 12'000'000;
    QTest::newRow("fastest settings") << 20 << 0.5f << 100.0f << 12'000'000;
}

void TestPlayback::longRunKeepsTheCountersRight() {
    QFETCH(int, denominator);
    QFETCH(float, reachProbability);
    QFETCH(float, efficiency);
    QFETCH(int, ticks);
    Fixture f;
    // Keeping every call of 12 million ticks would grow the list without limit. The labels and
    // history lines checked below are still kept.
    f.window.recordCalls = false;
    f.machine.settings.jackpotDenominator = static_cast<std::int16_t>(denominator);
    f.machine.settings.reachProbability = reachProbability;
    f.machine.settings.spinEfficiency = efficiency;
    MersenneUniform source;
    // Gives each row its own repeatable sequence: 12000240 for the defaults, 12000020 for the
    // fastest settings.
    source.seed(static_cast<std::uint64_t>(ticks + denominator));

    // An independent tally of the outcomes, kept from what each game's
    // lottery drew (replayed from the recorded values).
    OutcomeTally tally(f.machine.settings);
    std::int64_t framesPlayed = 0;
    // Faults are counted here and compared after the loop, so one of them does not end the run
    // early.
    std::int64_t cursorFaults = 0, drawsOutsideComposition = 0, oversizedScripts = 0;
    std::int64_t counterFaults = 0;
    // Declared outside the loop because the values of the last composing tick are compared with
    // the labels once the run is over.
    std::array<std::int64_t, kCounterCount> published{};
    RecordingUniform random(source);
    for (int i = 0; i < ticks; ++i) {
        random.clear();
        // Has to be read before the tick, which clears the flag when it starts a new script.
        const bool composing = f.machine.state.scriptFinished;
        runTick(f.machine, random, f.window);
        ++framesPlayed;
        // The cursor never stands at or past the end of a script in play.
        if (!f.machine.state.scriptFinished &&
            f.machine.state.playIndex >= f.machine.state.frameCount) {
            ++cursorFaults;
        }
        if (!composing) {
            // Only composing a game may draw. A draw during playback would shift the values of
            // every later game.
            drawsOutsideComposition += static_cast<std::int64_t>(random.drawn().size());
            continue;
        }
        // The counters a game publishes are those of the games before it.
        published = {tally.games, tally.jackpots,          tally.reaches,
                     tally.balls, balanceFor(tally.balls), tally.gamesSinceJackpot};
        for (int k = 0; k < kCounterCount; ++k) {
            if (f.window.counters[k] != numberText(published[k])) {
                ++counterFaults;
            }
        }
        // Added after the labels are compared, since they leave out the game just composed. At the
        // fifth game they must still show four.
        tally.addGame(random.drawn());
        // The longest script allowed has kFrameRows - 1 frames; one that reaches kFrameRows
        // already counts as a fault.
        if (f.machine.state.frameCount >= kFrameRows) {
            ++oversizedScripts;
        }
    }
    QCOMPARE(cursorFaults, 0);
    QCOMPARE(drawsOutsideComposition, 0);
    QCOMPARE(oversizedScripts, 0);
    QCOMPARE(tally.drawMismatches, 0);
    QCOMPARE(counterFaults, 0);
    const MachineState& state = f.machine.state;
    // Unlike the labels, the machine's own totals include the game now in play, so they equal the
    // tally without subtracting one.
    QCOMPARE(state.totalGames, tally.games);
    QCOMPARE(state.jackpotCount, tally.jackpots);
    QCOMPARE(state.reachCount, tally.reaches);
    QCOMPARE(state.ballsHeld, tally.balls);
    QVERIFY(tally.jackpots > 20);
    QVERIFY(tally.balls != 0); // the balance below is not a trivial zero
    // A jackpot's line is written when the game after it starts.
    QCOMPARE(static_cast<std::int64_t>(f.window.history.size()),
             tally.jackpots - (tally.lastWasJackpot ? 1 : 0));
    // The labels show the games before the current one, the balance among
    // them (2.5 yen a ball, the fraction dropped towards zero).
    QCOMPARE(f.window.counters[BalanceCounter], numberText(published[BalanceCounter]));
    QCOMPARE(f.window.counters[TotalGamesCounter], numberText(tally.games - 1));
    QCOMPARE(framesPlayed, static_cast<std::int64_t>(ticks));
}

QTEST_APPLESS_MAIN(TestPlayback)
#include "tst_playback.moc"
