#include "core/machine/game_composition.h"

#include <cassert>
#include <cmath>

#include "core/drums/drum_rendering.h"
#include "core/drums/drum_strip.h"
#include "core/drums/start_lottery.h"
#include "core/machine/money.h"
#include "core/machine/number_text.h"

namespace karamerio {

namespace {

enum Move : bool { Hold = false, Advance = true };

// Appends frames to the script, each relative to the one before it. The
// cursor and the last row's drums are kept here, in plain ints, and the
// cursor is handed back to the machine by finish(): the script's 16-bit
// stores then cannot alias them, and a row costs little more than its stores.
class ScriptWriter {
public:
    explicit ScriptWriter(MachineState& state)
        : state_(state), count_(state.frameCount), left_(row(count_)[LeftDigit]),
          middle_(row(count_)[MiddlePosition]), right_(row(count_)[RightDigit]) {}

    void append(Move left, Move middle, Move right, std::int16_t effect = NoEffect) {
        if (left) {
            left_ = wrapValue(WrapKind::Digit, left_, 1);
        }
        if (middle) {
            middle_ = wrapValue(WrapKind::StripPosition, middle_, 1);
        }
        if (right) {
            right_ = wrapValue(WrapKind::Digit, right_, 1);
        }
        FrameRow& next = row(++count_);
        next[LeftDigit] = static_cast<std::int16_t>(left_);
        next[MiddlePosition] = static_cast<std::int16_t>(middle_);
        next[RightDigit] = static_cast<std::int16_t>(right_);
        next[EffectCode] = effect;
        next[Reserved5] = 0;
        next[Reserved6] = 0;
    }

    void repeat(int times, Move left, Move middle, Move right) {
        for (int i = 0; i < times; ++i) {
            append(left, middle, right);
        }
    }

    // Rewrites a drum of the frame just appended, so that the drum ends on
    // its stop value after the steps that follow.
    void rewind(Channel channel, std::int16_t value) {
        row(count_)[channel] = value;
        (channel == LeftDigit ? left_ : channel == RightDigit ? right_ : middle_) = value;
    }

    void finish() { state_.frameCount = static_cast<std::int16_t>(count_); }

private:
    FrameRow& row(int frame) { return state_.frameScript[frame]; }

    MachineState& state_;
    int count_;
    int left_;
    int middle_;
    int right_;
};

std::int16_t roundedSteps(double value) {
    return static_cast<std::int16_t>(std::nearbyint(value));
}

void publishStatistics(const MachineState& state, CounterBoard& board) {
    board.setCounterText(TotalGamesCounter, numberText(state.totalGames));
    board.setCounterText(JackpotCounter, numberText(state.jackpotCount));
    board.setCounterText(ReachCounter, numberText(state.reachCount));
    board.setCounterText(BallsHeldCounter, numberText(state.ballsHeld));
    board.setCounterText(BalanceCounter, numberText(balanceOf(state.ballsHeld)));
    board.setCounterText(GamesSinceJackpotCounter, numberText(state.gamesSinceJackpotShown));
}

void bookGame(MachineState& state, const MachineSettings& settings, const LotteryResult& result) {
    state.lastOutcome = result.outcome;
    state.lastSettings = settings;
    state.ballsHeld = subtractRounded(state.ballsHeld, settings.spinEfficiency);
    switch (result.outcome) {
    case LotteryOutcome::Jackpot:
        state.historyMemo.digit = static_cast<std::int8_t>(result.leftDigit);
        ++state.jackpotCount;
        ++state.reachCount;
        state.ballsHeld += kBallsPerJackpot;
        break;
    case LotteryOutcome::Reach:
        ++state.reachCount;
        break;
    case LotteryOutcome::Miss:
        break;
    }
    ++state.historyMemo.games;
    state.gamesSinceJackpotShown = state.historyMemo.games;
    ++state.totalGames;
}

// Phase D: the middle drum. In a reach or a jackpot it crawls one strip
// position per seven frames onto its stop; in a miss it runs out at half
// speed from a start taken in the digits' range, so it ends where it may.
void writeMiddleStop(ScriptWriter& script, const LotteryResult& result, std::int16_t n) {
    if (result.outcome == LotteryOutcome::Miss) {
        script.rewind(MiddlePosition, wrapValue(WrapKind::Digit, result.middlePosition, -n));
        for (int i = 0; i < n + 1; ++i) {
            script.append(Hold, Advance, Hold);
            script.append(Hold, Hold, Hold);
        }
        return;
    }
    script.rewind(MiddlePosition, wrapValue(WrapKind::StripPosition, result.middlePosition, -n));
    for (int i = 0; i < n; ++i) {
        script.append(Hold, Advance, Hold);
        script.repeat(kSlowStepFrames - 1, Hold, Hold, Hold);
    }
}

// Phase E: everything stands still; a jackpot lights the face meanwhile.
void writeStillFrames(ScriptWriter& script, LotteryOutcome outcome) {
    if (outcome != LotteryOutcome::Jackpot) {
        script.repeat(kOtherStillFrames, Hold, Hold, Hold);
        return;
    }
    for (int i = 1; i <= kJackpotStillFrames; ++i) {
        const std::int16_t effect = i == 1                        ? ShowJackpotFace
                                    : i == kJackpotEffectOffFrame ? ShowNormalFace
                                                                  : NoEffect;
        script.append(Hold, Hold, Hold, effect);
    }
}

} // namespace

std::int16_t wrapValue(WrapKind kind, int base, int delta) {
    const int sum = base + delta;
    const int modulus = kind == WrapKind::Digit ? 10 : kStripLength;
    return static_cast<std::int16_t>((sum % modulus + modulus) % modulus);
}

std::string historyLine(std::int64_t number, const HistoryEntry& entry) {
    const char digit = numberText(std::int64_t{entry.digit}).back();
    std::string line = "[No";
    line += fixedField(numberText(number), 3);
    line += " ]";
    line += fixedField(numberText(entry.games), 5);
    line += "   ";
    line.append(3, digit);
    return line;
}

void publishLatestGame(MachineState& state, CounterBoard* board) {
    if (!state.lastOutcome) {
        return; // the first game of a run: nothing was played before it
    }
    const LotteryOutcome outcome = *state.lastOutcome;
    if (outcome == LotteryOutcome::Jackpot) {
        if (board != nullptr) {
            board->appendHistoryLine(state.historyMemo);
        }
        state.historyMemo = {};
    }
    if (board != nullptr) {
        board->gamePublished({state.ballsHeld, outcome == LotteryOutcome::Jackpot,
                              outcome != LotteryOutcome::Miss, state.lastSettings});
    }
}

GameDraws playGame(MachineState& state, const MachineSettings& settings, UniformSource& random,
                   CounterBoard* board) {
    publishLatestGame(state, board);

    GameDraws draws{drawStartLottery(settings, random), 0, 0};
    draws.rightSteps = roundedSteps(kRightStopBase + kRightStopBase * random.next());
    switch (draws.lottery.outcome) {
    case LotteryOutcome::Jackpot:
        draws.middleSteps = static_cast<std::int16_t>(
            kJackpotSlowStepsBase + state.jackpotStepTable[static_cast<std::size_t>(
                                        std::floor(kJackpotStepSlots * random.next()))]);
        break;
    case LotteryOutcome::Reach:
        draws.middleSteps =
            roundedSteps(kReachSlowStepsBase + kReachSlowStepsSpread * random.next());
        break;
    case LotteryOutcome::Miss:
        draws.middleSteps = roundedSteps(kMissStopBase + kMissStopSpread * random.next());
        break;
    }
    // Booking draws nothing: the values are taken as the machine always took
    // them, the lottery's, then k, then n.
    bookGame(state, settings, draws.lottery);
    return draws;
}

int gameFrameCount(const GameDraws& draws) {
    const int base = kFullSpeedFrames + kHalfSpeedStepFrames * kLeftStopSteps +
                     kHalfSpeedStepFrames * draws.rightSteps;
    switch (draws.lottery.outcome) {
    case LotteryOutcome::Jackpot:
        return base + kSlowStepFrames * draws.middleSteps + kJackpotStillFrames;
    case LotteryOutcome::Reach:
        return base + kSlowStepFrames * draws.middleSteps + kOtherStillFrames;
    case LotteryOutcome::Miss:
        break;
    }
    return base + kHalfSpeedStepFrames * (draws.middleSteps + 1) + kOtherStillFrames;
}

void composeGame(MachineState& state, const MachineSettings& settings, UniformSource& random,
                 CounterBoard& board) {
    publishStatistics(state, board);
    const GameDraws draws = playGame(state, settings, random, &board);
    const LotteryResult& result = draws.lottery;

    state.frameCount = 0;
    state.playIndex = 0;
    ScriptWriter script(state);

    // Phase A: everything spins at full speed.
    script.repeat(kFullSpeedFrames, Advance, Advance, Advance);

    // Phase B: the left drum slows to half speed and lands on its digit.
    script.rewind(LeftDigit, wrapValue(WrapKind::Digit, result.leftDigit, -kLeftStopSteps));
    for (int i = 0; i < kLeftStopSteps; ++i) {
        script.append(Advance, Advance, Advance);
        script.append(Hold, Advance, Advance);
    }

    // Phase C: the right drum does the same.
    const std::int16_t k = draws.rightSteps;
    script.rewind(RightDigit, wrapValue(WrapKind::Digit, result.rightDigit, -k));
    for (int i = 0; i < k; ++i) {
        script.append(Hold, Advance, Advance);
        script.append(Hold, Advance, Hold);
    }

    // Phase D: the middle drum; phase E: everything stands still.
    writeMiddleStop(script, result, draws.middleSteps);
    writeStillFrames(script, result.outcome);

    script.finish();
    state.scriptFinished = false;
    // The headless simulation counts a game's ticks with gameFrameCount
    // instead of writing them: the two must never drift apart.
    assert(state.frameCount == gameFrameCount(draws));
}

} // namespace karamerio
