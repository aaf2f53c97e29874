// Composition of games into frame scripts, and the booking of each game.

#include <QtTest>

#include "core/drums/start_lottery.h"
#include "core/machine/game_composition.h"
#include "core/machine/money.h"
#include "tests/support/draws.h"
#include "tests/support/recording_uniform.h"
#include "tests/support/recording_window.h"
#include "tests/support/scripted_uniform.h"

using namespace karamerio;
using namespace karamerio::testing;

namespace {

// The uniform value that makes base + spread u round to `steps`: a quarter
// step below it, so that neither rounding nor the top of [0, 1) interferes.
double stepsDraw(double base, double spread, int steps) {
    // When steps equals base the formula would give a negative u, so 0 stands in, which lands
    // exactly on base. Otherwise, with base 18, spread 12 and steps 30, u is 11.75 / 12 and the
    // sum is 29.75, which rounds to 30. Asking for a value below base, or above base + spread,
    // gives a u outside [0, 1).
    return steps == base ? 0.0 : (steps - base - 0.25) / spread;
}
// Base and spread are the same constant, so k can run from that constant to twice it.
double kDraw(int k) {
    return stepsDraw(kRightStopBase, kRightStopBase, k);
}
double reachN(int n) {
    return stepsDraw(18, 12, n);
}
double missN(int n) {
    return stepsDraw(kMissStopBase, kMissStopSpread, n);
}
// floor(4.5 u) picks the slot of the jackpot step table.
double jackpotSlot(int slot) {
    // The fifth slot is half as wide as the others, since u stays below 1. Slot 4 gives u = 4.25 /
    // 4.5, and multiplying back gives 4.25, still inside it.
    return (slot + 0.25) / 4.5;
}

// The list follows the order in which composition draws: r, digit, k, then the step slot. There is
// no middle or right draw, because one digit settles all three drums. The r value is scaled for a
// denominator of 240, so the list suits settings that keep that denominator.
QList<double> jackpotOn(int digit, int k, int slot) {
    return {rDraw(240, 3), digitDraw(digit), kDraw(k), jackpotSlot(slot)};
}
// One digit serves both outer drums, so the middle position is drawn right after it, before k and
// n.
QList<double> reachOn(int digit, int middle, int k, int n) {
    return {rDraw(240, 10), digitDraw(digit), positionDraw(middle), kDraw(k), reachN(n)};
}
// A miss takes six values, and the right digit is drawn after the middle one. Swapping the entries
// would still use up the list but feed the wrong drum. Left and right must differ for the game to
// be a miss.
QList<double> missOn(int left, int middle, int right, int k, int n) {
    return {rDraw(240, 200),  digitDraw(left), positionDraw(middle),
            digitDraw(right), kDraw(k),        missN(n)};
}

// Settings, state and board outlive a single game, so repeated compose calls act as consecutive
// games on one machine, with counters and history carried along.
struct Fixture {
    MachineSettings settings;
    MachineState state;
    RecordingWindow board;

    Fixture() {
        setDefaultSettings(settings);
        initialiseMachineState(state);
    }
    void compose(const QList<double>& draws) {
        // The script must be used up exactly: a missing value fails inside ScriptedUniform, a
        // surplus one fails at the check below. A failed check here returns from compose but not
        // from the calling test, which runs on.
        ScriptedUniform random(draws);
        composeGame(state, settings, random, board);
        QCOMPARE(random.left(), std::size_t{0});
    }
    const FrameRow& row(int frame) const { return state.frameScript[frame]; }
    // The middle entry is a strip position from 0 to 21, not a digit; digitToPosition converts a
    // digit for comparison.
    QList<int> drums(int frame) const {
        return {row(frame)[LeftDigit], row(frame)[MiddlePosition], row(frame)[RightDigit]};
    }
};

} // namespace

// Qt Test runs each private slot as a test, apart from those ending in _data, which fill the table
// for the slot of the same name. Q_OBJECT in a .cpp file is also why the moc output is included at
// the end.
class TestComposition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wrapValue_data();
    void wrapValue();
    void openingRowsFollowTheLeftDigit();
    void reachCrawlsOntoItsStop();
    void missRewindsTheMiddleInTheDigitsRange_data();
    void missRewindsTheMiddleInTheDigitsRange();
    void gameLength_data();
    void gameLength();
    void jackpotLightsTheFaceForEightyFrames();
    void firstCompositionShowsZerosAndNoHistory();
    void jackpotWritesItsLineAtTheNextGame();
    void historyLineFields_data();
    void historyLineFields();
    void ballsAndBalance_data();
    void ballsAndBalance();
    void costRoundsHalvesToEvenExactly_data();
    void costRoundsHalvesToEvenExactly();
    void everyGameLandsOnItsStopValues_data();
    void everyGameLandsOnItsStopValues();
};

void TestComposition::wrapValue_data() {
    QTest::addColumn<WrapKind>("kind");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("result");
    QTest::newRow("digit forward past 9") << WrapKind::Digit << 9 << 1 << 0;
    QTest::newRow("digit back past 0") << WrapKind::Digit << 3 << -8 << 5;
    // 3 - 20 is -17, and two turns of ten bring it back to 3, so adding a single turn would not be
    // enough.
    QTest::newRow("digit back more than a turn") << WrapKind::Digit << 3 << -20 << 3;
    QTest::newRow("position forward past 21") << WrapKind::StripPosition << 21 << 1 << 0;
    QTest::newRow("position back past 0") << WrapKind::StripPosition << 10 << -18 << 14;
    // 0 - 39 needs two strip lengths of 22 added: -39 + 44 = 5.
    QTest::newRow("position back 39 from 0") << WrapKind::StripPosition << 0 << -39 << 5;
}

void TestComposition::wrapValue() {
    QFETCH(WrapKind, kind);
    QFETCH(int, base);
    QFETCH(int, delta);
    // The slot has the same name as the function it tests and hides it inside the class, hence the
    // qualified call. The cast matches the int column, as QTEST needs equal types.
    QTEST(static_cast<int>(karamerio::wrapValue(kind, base, delta)), "result");
}

void TestComposition::openingRowsFollowTheLeftDigit() {
    Fixture game;
    game.compose(jackpotOn(3, 12, 0));
    // Full spin: row f holds f mod 10, f mod 22, f mod 10 ...
    QCOMPARE(game.drums(1), (QList<int>{1, 1, 1}));
    // 23 mod 10 is 3 and 23 mod 22 is 1, so this row tells the two wrap lengths apart.
    QCOMPARE(game.drums(23), (QList<int>{3, 1, 3}));
    QCOMPARE(game.drums(79), (QList<int>{9, 13, 9}));
    // ... but row 80's left is rewound 8 steps from L = 3.
    QCOMPARE(game.drums(80), (QList<int>{5, 14, 0}));
    // The left drum then steps every other frame and holds L from row 95.
    QCOMPARE(game.drums(95), (QList<int>{3, 7, 5}));
    QCOMPARE(game.row(96)[LeftDigit], 3);
    QCOMPARE(game.row(96)[MiddlePosition], 8);
    // Row 96's right is rewound k steps from R, here 12 from 3.
    QCOMPARE(game.row(96)[RightDigit], karamerio::wrapValue(WrapKind::Digit, 3, -12));
    // The eight steps fall on the odd frames 81 to 95, taking the left drum from 5 round to 3.
    // Each even frame after them must repeat the value.
    for (int frame = 81; frame <= 96; frame += 2) {
        QCOMPARE(game.row(frame + 1)[LeftDigit], game.row(frame)[LeftDigit]);
    }
    // Frame 0 is never written.
    QCOMPARE(game.row(0), FrameRow{});
}

void TestComposition::reachCrawlsOntoItsStop() {
    Fixture game;
    const int k = 14;
    game.compose(reachOn(6, 10, k, 18));
    // The right drum starts its k steps at row 96 and takes two frames for each, so both outer
    // drums stand still from here on, at row 124 for k = 14.
    const int phaseD = 96 + 2 * k;
    QCOMPARE(game.drums(phaseD), (QList<int>{6, 14, 6})); // 10 - 18 + 22
    // One step every seven frames: 18 steps, 126 frames.
    for (int step = 0; step < 18; ++step) {
        // The step shows on the first frame of its group of seven and the next six hold it. The
        // last group, step 17, covers phaseD + 120 to phaseD + 126.
        const int stepFrame = phaseD + 7 * step + 1;
        QCOMPARE(game.row(stepFrame)[MiddlePosition],
                 karamerio::wrapValue(WrapKind::StripPosition, 14, step + 1));
        for (int hold = 1; hold <= 6; ++hold) {
            QCOMPARE(game.drums(stepFrame + hold), game.drums(stepFrame));
        }
    }
    QCOMPARE(game.drums(phaseD + 126), (QList<int>{6, 10, 6}));
    // Fifty more rows hold the stopped drums, so the script ends at row 300.
    QCOMPARE(game.state.frameCount, phaseD + 126 + 50);
    QCOMPARE(game.drums(game.state.frameCount), (QList<int>{6, 10, 6}));
}

// The start is M - n wrapped at 10, not at 22, and the drum then takes n + 1 steps on the
// 22-position strip. For M=3, n=9 that is -6, wrapped to 4, then 4 + 10 = 14. M=13 gives the same
// pair, and M=21, n=16 goes from 5 through 17 steps to 22, which wraps to 0.
void TestComposition::missRewindsTheMiddleInTheDigitsRange_data() {
    QTest::addColumn<int>("middle");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("rewound");
    QTest::addColumn<int>("ends");
    QTest::newRow("M=13, n=9") << 13 << 9 << 4 << 14;
    QTest::newRow("M=3, n=9") << 3 << 9 << 4 << 14;
    QTest::newRow("M=21, n=16") << 21 << 16 << 5 << 0;
    QTest::newRow("M=0, n=6") << 0 << 6 << 4 << 11;
}

void TestComposition::missRewindsTheMiddleInTheDigitsRange() {
    QFETCH(int, middle);
    QFETCH(int, n);
    QFETCH(int, rewound);
    QFETCH(int, ends);
    Fixture game;
    const int k = 10;
    game.compose(missOn(1, middle, 2, k, n));
    const int phaseD = 96 + 2 * k;
    QCOMPARE(game.row(phaseD)[MiddlePosition], rewound);
    // Here the middle moves every second frame, unlike the seven frames of a reach, and the extra
    // step accounts for n + 1.
    QCOMPARE(game.state.frameCount, phaseD + 2 * (n + 1) + 50);
    QCOMPARE(game.drums(game.state.frameCount), (QList<int>{1, ends, 2}));
}

void TestComposition::gameLength_data() {
    QTest::addColumn<QList<double>>("draws");
    QTest::addColumn<int>("frameCount");
    // 52 is the two frames of the extra step plus the 50 rows of rest.
    QTest::newRow("shortest miss") << missOn(4, 0, 5, 10, 6) << 96 + 20 + 2 * 6 + 52;
    QTest::newRow("longest miss") << missOn(4, 0, 5, 20, 16) << 96 + 40 + 2 * 16 + 52;
    QTest::newRow("shortest reach") << reachOn(4, 0, 10, 18) << 96 + 20 + 7 * 18 + 50;
    QTest::newRow("longest reach") << reachOn(4, 0, 20, 30) << 96 + 40 + 7 * 30 + 50;
    QTest::newRow("shortest jackpot") << jackpotOn(4, 10, 0) << 96 + 20 + 7 * 23 + 100;
    // This is 96 + 2 k + 7 n + 100 with n = 39, giving 509 rows for k = 20.
    QTest::newRow("longest jackpot") << jackpotOn(4, 20, 4) << 469 + 2 * 20;
}

void TestComposition::gameLength() {
    QFETCH(QList<double>, draws);
    Fixture game;
    game.compose(draws);
    QTEST(static_cast<int>(game.state.frameCount), "frameCount");
    // A newly composed script must be ready to play from its beginning.
    QCOMPARE(game.state.playIndex, 0);
    QVERIFY(!game.state.scriptFinished);
}

void TestComposition::jackpotLightsTheFaceForEightyFrames() {
    Fixture game;
    game.compose(jackpotOn(7, 15, 2)); // n = 17 + 14 = 31
    // f1 is the row after the middle drum's last hold: 96 + 30 + 217 + 1 = 344. The script then
    // runs to row 443.
    const int f1 = 96 + 2 * 15 + 7 * 31 + 1;
    QCOMPARE(static_cast<int>(game.state.frameCount), f1 + 99);
    for (int frame = 0; frame <= game.state.frameCount; ++frame) {
        // The effect channel carries a code on just two rows, to switch the face and to switch it
        // back; the rows between stay 0. Rows 344 to 423 inclusive make the eighty.
        const int expected = frame == f1 ? ShowJackpotFace : frame == f1 + 79 ? ShowNormalFace : 0;
        QCOMPARE(game.row(frame)[EffectCode], expected);
    }
    QCOMPARE(game.drums(f1), (QList<int>{7, digitToPosition(7), 7}));
}

void TestComposition::firstCompositionShowsZerosAndNoHistory() {
    Fixture game;
    game.compose(missOn(1, 2, 3, 10, 10));
    // One write per counter, even though nothing has changed yet. The leading space in " 0" tells
    // a written label from the board's initial "0".
    QCOMPARE(game.board.counterWrites, kCounterCount);
    for (const std::string& text : game.board.counters) {
        QCOMPARE(text, std::string(" 0"));
    }
    QVERIFY(game.board.history.empty());
    // Counters now include the game, the labels do not yet.
    QCOMPARE(game.state.totalGames, 1);
    QCOMPARE(game.state.ballsHeld, -18); // 18.5 rounded to even
    QCOMPARE(game.state.gamesSinceJackpotShown, 1);
}

void TestComposition::jackpotWritesItsLineAtTheNextGame() {
    Fixture game;
    game.compose(missOn(1, 2, 3, 10, 10));
    game.compose(reachOn(5, 3, 10, 20));
    game.compose(jackpotOn(7, 10, 0));
    QVERIFY(game.board.history.empty()); // written when the next game starts
    QCOMPARE(game.state.reachCount, 2);  // the jackpot counts as a reach too
    // Composing this game publishes the result of the third one: three games, digit 7. Its own win
    // waits for the fifth composition.
    game.compose(jackpotOn(0, 10, 0));
    QCOMPARE(game.board.history, std::vector<std::string>{"[No  1 ]    3   777"});
    QCOMPARE(game.board.counters[JackpotCounter], std::string(" 1"));
    QCOMPARE(game.board.counters[GamesSinceJackpotCounter], std::string(" 3"));
    game.compose(missOn(1, 2, 3, 10, 10));
    QCOMPARE(game.board.history.size(), std::size_t{2});
    QCOMPARE(game.board.history.back(), std::string("[No  2 ]    1   000"));
    QCOMPARE(game.board.counters[GamesSinceJackpotCounter], std::string(" 1"));
    // Five games are composed by now, but the labels stop at the fourth because they are written
    // before the new game is booked.
    QCOMPARE(game.board.counters[TotalGamesCounter], std::string(" 4"));
    QCOMPARE(game.board.counters[ReachCounter], std::string(" 3"));
    QCOMPARE(game.board.counters[BallsHeldCounter], std::string(" 7928")); // 2 x 4000 - 4 x 18
    QCOMPARE(game.board.counters[BalanceCounter], std::string(" 19820"));
}

void TestComposition::historyLineFields_data() {
    QTest::addColumn<qint64>("jackpots");
    QTest::addColumn<qint64>("digit");
    QTest::addColumn<qint64>("games");
    QTest::addColumn<QString>("line");
    QTest::newRow("first jackpot in game 245")
        << qint64(1) << qint64(7) << qint64(245) << "[No  1 ]  245   777";
    QTest::newRow("two-digit count")
        << qint64(42) << qint64(5) << qint64(1) << "[No 42 ]    1   555";
    QTest::newRow("three-digit count fills the field")
        << qint64(999) << qint64(3) << qint64(9999) << "[No999 ] 9999   333";
    // The count keeps its last three digits, so 1000 becomes 000, while smaller counts are padded
    // with spaces. The games field likewise keeps its last five.
    QTest::newRow("count 1000 shows 000")
        << qint64(1000) << qint64(1) << qint64(12) << "[No000 ]   12   111";
    QTest::newRow("digit 0 shows 000")
        << qint64(3) << qint64(0) << qint64(80) << "[No  3 ]   80   000";
    QTest::newRow("six-digit games lose the first")
        << qint64(8) << qint64(9) << qint64(123456) << "[No  8 ]23456   999";
}

void TestComposition::historyLineFields() {
    QFETCH(qint64, jackpots);
    QFETCH(qint64, digit);
    QFETCH(qint64, games);
    QFETCH(QString, line);
    const std::string text =
        historyLine(jackpots, HistoryEntry{games, static_cast<std::int8_t>(digit)});
    QCOMPARE(text.size(), std::size_t{19});
    QCOMPARE(QString::fromStdString(text), line);
}

// A ball counts 2.5, so odd counts leave a half, which is cut towards zero: -11 gives -27.5 and
// then -27, where rounding down would give -28.
void TestComposition::ballsAndBalance_data() {
    QTest::addColumn<qint64>("balls");
    QTest::addColumn<qint64>("balance");
    QTest::newRow("3 gives 7, the half dropped") << qint64(3) << qint64(7);
    QTest::newRow("4000 gives 10000") << qint64(4000) << qint64(10000);
    QTest::newRow("-12 gives -30") << qint64(-12) << qint64(-30);
    QTest::newRow("-11 drops the half towards zero") << qint64(-11) << qint64(-27);
    QTest::newRow("zero") << qint64(0) << qint64(0);
    QTest::newRow("beyond 32 bits") << qint64(3'000'000'001) << qint64(7'500'000'002);
    QTest::newRow("far beyond 32 bits, negative")
        << qint64(-3'000'000'001) << qint64(-7'500'000'002);
}

void TestComposition::ballsAndBalance() {
    QFETCH(qint64, balls);
    QTEST(static_cast<qint64>(balanceOf(balls)), "balance");
}

void TestComposition::costRoundsHalvesToEvenExactly_data() {
    QTest::addColumn<qint64>("balls");
    QTest::addColumn<float>("cost");
    QTest::addColumn<qint64>("after");
    QTest::newRow("whole cost") << qint64(0) << 20.0f << qint64(-20);
    QTest::newRow("-18.5 rounds to -18") << qint64(0) << 18.5f << qint64(-18);
    // The difference is rounded, not the cost: 1 - 18.5 = -17.5 goes to the even -18. Rounding the
    // cost to 18 first would give -17.
    QTest::newRow("-17.5 rounds to -18") << qint64(1) << 18.5f << qint64(-18);
    QTest::newRow("below a half rounds up") << qint64(0) << 2.25f << qint64(-2);
    QTest::newRow("above a half rounds down") << qint64(0) << 2.75f << qint64(-3);
    // Past 2^53 a double could not hold the count; the subtraction is exact.
    QTest::newRow("huge count, half")
        << qint64(9'007'199'254'740'993) << 0.5f << qint64(9'007'199'254'740'992);
    QTest::newRow("huge negative count")
        << qint64(-9'007'199'254'740'993) << 1.0f << qint64(-9'007'199'254'740'994);
}

void TestComposition::costRoundsHalvesToEvenExactly() {
    QFETCH(qint64, balls);
    QFETCH(float, cost);
    QTEST(static_cast<qint64>(subtractRounded(balls, cost)), "after");
    // The reference computes in double, so it is limited to counts a double holds exactly along
    // with these fractions. nearbyint rounds halves to even in the default rounding mode.
    if (std::llabs(balls) < (1LL << 40)) {
        QCOMPARE(static_cast<qint64>(subtractRounded(balls, cost)),
                 static_cast<qint64>(std::nearbyint(static_cast<double>(balls) - cost)));
    }
}

void TestComposition::everyGameLandsOnItsStopValues_data() {
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("reachDenominator");
    QTest::newRow("defaults") << 240 << 5;
    QTest::newRow("fastest machine") << 20 << 2;
    QTest::newRow("rarest") << 500 << 50;
}

void TestComposition::everyGameLandsOnItsStopValues() {
    QFETCH(int, denominator);
    QFETCH(int, reachDenominator);
    // One fixture serves all 5000 games, so scripts of varying length are composed over one
    // another and a row left from a longer game would show up in the checks.
    Fixture game;
    game.settings.jackpotDenominator = static_cast<std::int16_t>(denominator);
    game.settings.reachProbability = reachProbabilityFromSlider(reachDenominator);
    MersenneUniform source;
    // Each table row gets its own fixed seed, 24005 for the defaults, so a failing run can be
    // repeated.
    source.seed(static_cast<std::uint64_t>(denominator * 100 + reachDenominator));
    std::array<int, 4> seen{};
    for (int i = 0; i < 5000; ++i) {
        // A new recorder for each game keeps that game's values apart, while the source behind it
        // carries on its sequence.
        RecordingUniform random(source);
        composeGame(game.state, game.settings, random, game.board);
        // The same values, replayed through the lottery, tell what was drawn.
        ScriptedUniform replay(random.drawn());
        const LotteryResult drawn = drawStartLottery(game.settings, replay);
        QCOMPARE(replay.left(), std::size_t{2}); // k and n came after the lottery
        ++seen[static_cast<int>(drawn.outcome)];

        const MachineState& state = game.state;
        // frameCount is the index of the last row rather than a number of rows, so it must stay
        // below kFrameRows.
        QVERIFY(state.frameCount <= kFrameRows - 1);
        QCOMPARE(state.frameScript[0], FrameRow{});
        const FrameRow& last = state.frameScript[state.frameCount];
        QCOMPARE(last[LeftDigit], drawn.leftDigit);
        QCOMPARE(last[RightDigit], drawn.rightDigit);
        const int leftRed = digitToPosition(last[LeftDigit]);
        switch (drawn.outcome) {
        case LotteryOutcome::Jackpot:
            QCOMPARE(last[MiddlePosition], drawn.middlePosition);
            QCOMPARE(static_cast<int>(last[MiddlePosition]), leftRed);
            break;
        case LotteryOutcome::Reach:
            QCOMPARE(last[MiddlePosition], drawn.middlePosition);
            QCOMPARE(last[LeftDigit], last[RightDigit]);
            QVERIFY(last[MiddlePosition] != leftRed);
            break;
        // The middle is not compared with the drawn position here, since a miss can end elsewhere:
        // M=3 with n=9 ends on 14.
        case LotteryOutcome::Miss:
            QVERIFY(last[LeftDigit] != last[RightDigit]);
            break;
        }
        for (int frame = 1; frame <= state.frameCount; ++frame) {
            const FrameRow& row = state.frameScript[frame];
            QVERIFY(row[LeftDigit] >= 0 && row[LeftDigit] <= 9);
            QVERIFY(row[RightDigit] >= 0 && row[RightDigit] <= 9);
            QVERIFY(row[MiddlePosition] >= 0 && row[MiddlePosition] < kStripLength);
            // Channel 0, the two reserved ones and those from 7 up must stay zero in every played
            // row. The effect code is left out, as a jackpot sets it.
            QVERIFY(row[Reserved5] == 0 && row[Reserved6] == 0 && row[0] == 0);
            for (int channel = 7; channel < kChannels; ++channel) {
                QCOMPARE(row[channel], 0);
            }
        }
    }
    // Every outcome came up.
    QVERIFY(seen[1] > 0 && seen[2] > 0 && seen[3] > 0);
}

// No application object is created; the tests need none, because RecordingWindow takes the place
// of a real window.
QTEST_APPLESS_MAIN(TestComposition)
#include "tst_composition.moc"
