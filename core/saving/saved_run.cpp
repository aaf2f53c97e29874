/*
 * Sets up a fresh run, derives its counters and longest drought, and tests whether the numbers of
 * a run agree with each other. Each check returns a sentence naming the first problem it meets, or
 * an empty string, and contradictionIn passes on the first sentence that is not empty. The
 * settings, the state and the display are examined first. The history, the shown counters and the
 * statistics record come after them, because they are measured against the state's counts and need
 * those to be in range already.
 */
#include "core/saving/saved_run.h"

#include <algorithm>
#include <cmath>

#include "core/drums/start_lottery.h"
#include "core/machine/game_composition.h"
#include "core/machine/money.h"

namespace karamerio {

namespace {

// The shortest game: a miss with the fewest right-drum and middle steps.
constexpr std::int64_t kShortestGame =
    kFullSpeedFrames + kHalfSpeedStepFrames * kLeftStopSteps +
    kHalfSpeedStepFrames * static_cast<int>(kRightStopBase) +
    kHalfSpeedStepFrames * (static_cast<int>(kMissStopBase) + 1) + kOtherStillFrames;
// More games than any run reaches (a thousand years at a million a second),
// so that no sum below can overflow.
constexpr std::int64_t kMostGames = std::int64_t{1} << 50;

// Both ends are inside. A range whose low end exceeds its high end admits nothing, so a negative
// reachCount passed as the high end above 0 is refused too.
bool inRange(std::int64_t value, std::int64_t low, std::int64_t high) {
    return value >= low && value <= high;
}

bool inSlider(int value, const SliderRange& range) {
    return inRange(value, range.minimum, range.maximum);
}

// Settings the dialog and the command line can store, and nothing else.
std::string settingsProblemOf(const MachineSettings& settings) {
    if (!inSlider(settings.jackpotDenominator, kJackpotSlider)) {
        return "the jackpot setting is out of range";
    }
    const float reach = settings.reachProbability;
    // The bounds are tested first and in negated form, so a NaN is refused and no zero reaches the
    // division in reachSliderValue. The value must then survive the trip to the slider and back
    // unchanged: 0.2f gives 5 and 0.2f again, while 0.21f also gives 5 but comes back as 0.2f and
    // is refused.
    if (!(reach >= 1.0f / static_cast<float>(kReachSlider.maximum) - 1e-6f &&
          reach <= 1.0f / static_cast<float>(kReachSlider.minimum) + 1e-6f) ||
        !inSlider(reachSliderValue(reach), kReachSlider) ||
        reachProbabilityFromSlider(reachSliderValue(reach)) != reach) {
        return "the reach setting is not one the machine can hold";
    }
    const float efficiency = settings.spinEfficiency;
    // Whole numbers from 1 to 100 pass, and 18.5 is the one fraction allowed, being the default
    // held until the dialog is confirmed: 18 passes, 18.25 does not.
    const bool whole = efficiency == std::nearbyint(efficiency) &&
                       inSlider(static_cast<int>(efficiency), kEfficiencySlider);
    if (!whole && efficiency != kDefaultSpinEfficiency) {
        return "the efficiency setting is not one the machine can hold";
    }
    if (!inSlider(settings.speedInterval, kSpeedSlider)) {
        return "the speed setting is out of range";
    }
    return {};
}

// Goes through all kFrameRows rows, including those past frameCount. Row 0 must be all zeros, and
// so must every channel of a later row other than the two digits, the middle position and the
// effect code.
std::string scriptProblem(const MachineState& state) {
    for (int frame = 0; frame < kFrameRows; ++frame) {
        const FrameRow& row = state.frameScript[static_cast<std::size_t>(frame)];
        for (int channel = 0; channel < kChannels; ++channel) {
            const std::int16_t value = row[static_cast<std::size_t>(channel)];
            bool good = value == 0;
            if (frame > 0 && (channel == LeftDigit || channel == RightDigit)) {
                good = inRange(value, 0, 9);
            } else if (frame > 0 && channel == MiddlePosition) {
                good = inRange(value, 0, kStripLength - 1);
            } else if (frame > 0 && channel == EffectCode) {
                good = inRange(value, NoEffect, ShowNormalFace);
            }
            if (!good) {
                return "frame " + std::to_string(frame) + " of the script holds a value no " +
                       "drum takes";
            }
        }
    }
    return {};
}

std::string stateProblem(const MachineState& state) {
    if (!inRange(state.frameCount, 0, kLongestGame)) {
        return "the game's script is longer than any game";
    }
    // With no game composed frameCount is 0, yet the empty frame 0 still has to be shown, so the
    // script counts as one frame long. The index may stand one past the last frame only once the
    // script is finished: with 300 frames, 0 to 299 are open to a running script and 300 only to a
    // finished one.
    const int lastFrame = std::max<int>(state.frameCount, 1);
    if (state.playIndex < 0 || state.playIndex > lastFrame ||
        (!state.scriptFinished && state.playIndex >= lastFrame)) {
        return "the frame to show is beyond the game's script";
    }
    const auto& outcome = state.lastOutcome;
    if (outcome && (*outcome != LotteryOutcome::Jackpot && *outcome != LotteryOutcome::Reach &&
                    *outcome != LotteryOutcome::Miss)) {
        return "the latest game's outcome is unknown";
    }
    const std::int64_t games = state.totalGames;
    if (!inRange(games, 0, kMostGames)) {
        return "the game count is out of range";
    }
    // Refuses both mismatches at once: an outcome before any game, and games played without an
    // outcome.
    if ((games == 0) == outcome.has_value()) {
        return "the latest game's outcome contradicts the game count";
    }
    if (outcome && !settingsContradiction(state.lastSettings).empty()) {
        return "the latest game's settings are not ones the machine can hold";
    }
    // A jackpot counts as a reach as well, so the counts must be ordered jackpots, reaches, games.
    if (!inRange(state.jackpotCount, 0, state.reachCount) || state.reachCount > games) {
        return "more jackpots than reaches, or more reaches than games";
    }
    if (outcome == LotteryOutcome::Jackpot && state.jackpotCount == 0) {
        return "the latest game is a jackpot but the jackpot count is zero";
    }
    // The widest limits the counts allow: every game at the dearest efficiency and no win below,
    // every jackpot paid and no cost above. Ten games without a jackpot may hold from -1000 to 0
    // balls.
    if (!inRange(state.ballsHeld, -std::int64_t{kEfficiencySlider.maximum} * games,
                 kBallsPerJackpot * state.jackpotCount)) {
        return "the balls held are more than the games can have won or lost";
    }
    // The memo keeps the same drought for the history line still to be written, so the two must be
    // equal.
    if (!inRange(state.gamesSinceJackpotShown, 0, games) ||
        state.historyMemo.games != state.gamesSinceJackpotShown) {
        return "the games since the latest jackpot contradict the game count";
    }
    if (!inRange(state.historyMemo.digit, 0, 9)) {
        return "the latest jackpot's digit is not a digit";
    }
    if (state.jackpotStepTable != kJackpotStepTable) {
        return "the jackpot step table is not the machine's";
    }
    return scriptProblem(state);
}

std::string displayProblem(const DrumDisplay& display) {
    for (const auto& drum : display.lineColour) {
        for (const std::uint32_t colour : drum) {
            if (std::find(kSegmentColours.begin(), kSegmentColours.end(), colour) ==
                kSegmentColours.end()) {
                return "a stroke of the face has a colour no stroke takes";
            }
        }
    }
    if (display.face != Face::Normal && display.face != Face::Jackpot) {
        return "the face picture is unknown";
    }
    return {};
}

std::string historyProblem(const SavedRun& run) {
    const MachineState& state = run.state;
    // A jackpot's line is written when the next game starts. With three jackpots, the third being
    // the latest game, only two lines may exist.
    const bool lineDue = state.lastOutcome == LotteryOutcome::Jackpot;
    const auto lines = static_cast<std::int64_t>(run.history.size());
    if (lines != state.jackpotCount - (lineDue ? 1 : 0)) {
        return lines > state.jackpotCount ? "more history lines than jackpots"
                                          : "fewer history lines than jackpots";
    }
    // The droughts in the history and the one in the state together cover every game once: lines
    // of 120 and 300 games with 80 since make 500.
    std::int64_t games = state.gamesSinceJackpotShown;
    for (const HistoryEntry& entry : run.history) {
        if (entry.games < 1 || entry.games > state.totalGames || !inRange(entry.digit, 0, 9)) {
            return "a history line holds a count or digit no jackpot gives";
        }
        games += entry.games;
        // Leaving at the first excess keeps the sum below twice the game count, however many lines
        // follow.
        if (games > state.totalGames) {
            break;
        }
    }
    if (games != state.totalGames) {
        return "the history's games do not add up to the game count";
    }
    return {};
}

std::string boardProblem(const SavedRun& run) {
    const MachineState& state = run.state;
    const auto& shown = run.shownCounters;
    const std::int64_t games = shown[TotalGamesCounter];
    // The board may lag the state by the game being played: for 42 games it shows 41 or 42. The
    // other shown counters are then held to the shown games and jackpots as well as to the state's
    // counts.
    if (!inRange(games, std::max<std::int64_t>(0, state.totalGames - 1), state.totalGames) ||
        !inRange(shown[JackpotCounter], 0, state.jackpotCount) ||
        !inRange(shown[ReachCounter], shown[JackpotCounter], state.reachCount) ||
        shown[ReachCounter] > games || !inRange(shown[GamesSinceJackpotCounter], 0, games) ||
        !inRange(shown[BallsHeldCounter], -std::int64_t{kEfficiencySlider.maximum} * games,
                 kBallsPerJackpot * shown[JackpotCounter]) ||
        shown[BalanceCounter] != balanceOf(shown[BallsHeldCounter])) {
        return "the counters shown contradict the machine's counts";
    }
    return {};
}

std::string recordProblem(const SavedRun& run) {
    const MachineState& state = run.state;
    const RunStatistics& record = run.record;
    // Published games only: the one being played is published by the next.
    if (record.games() != state.totalGames - (state.lastOutcome ? 1 : 0) ||
        !inRange(record.jackpots(), 0, state.jackpotCount) ||
        !inRange(record.reaches(), record.jackpots(), state.reachCount) ||
        record.reaches() > record.games() || !inRange(record.openDrought(), 0, record.games())) {
        return "the data window's record contradicts the machine's counts";
    }
    // Both parts are fed game by game along with the record, so their own game counts must equal
    // its count.
    if (record.slump().games() != record.games() ||
        record.expectations().games() != record.games()) {
        return "the data window's balance record and its games disagree";
    }
    const DroughtHistogram& droughts = record.droughts();
    std::int64_t counted = 0;
    for (std::size_t bin = 0; bin < DroughtHistogram::kBinCount; ++bin) {
        if (droughts.count(bin) < 0 || droughts.count(bin) > record.jackpots()) {
            return "the drought histogram holds an impossible count";
        }
        // Each bin is bounded by the jackpot count before it is added, so negative bins cannot
        // cancel out excessive ones.
        counted += droughts.count(bin);
    }
    if (counted != droughts.droughts() || counted != record.jackpots() ||
        !inRange(droughts.longest(), counted > 0 ? 1 : 0, record.games())) {
        return "the drought histogram contradicts the jackpots recorded";
    }
    // Each jackpot belongs to one bucket, so the buckets' counts must add up to the record's.
    std::int64_t slumpJackpots = 0;
    for (std::size_t i = 0; i < record.slump().size(); ++i) {
        const SlumpBucket& bucket = record.slump().bucket(i);
        if (bucket.minBalance > bucket.lastBalance || bucket.lastBalance > bucket.maxBalance ||
            !inRange(bucket.jackpots, 0, record.jackpots())) {
            return "a bucket of the balance record contradicts itself";
        }
        slumpJackpots += bucket.jackpots;
    }
    if (slumpJackpots != record.jackpots()) {
        return "the balance record's jackpots contradict the jackpots recorded";
    }
    return {};
}

} // namespace

std::string settingsContradiction(const MachineSettings& settings) {
    return settingsProblemOf(settings);
}

// The assignment drops whatever the run held before, so history, record and counters start empty.
// The frame interval starts at 1 whatever speed the settings give.
void startRun(SavedRun& run, const MachineSettings& settings, std::uint64_t seed) {
    run = SavedRun{};
    run.seed = seed;
    run.settings = settings;
    initialiseMachineState(run.state);
    run.display = redZeroDisplay();
    run.generator.seed(seed);
}

// continueRun calls this before it composes a chunk's last game, which leaves the board one game
// behind the state.
std::array<std::int64_t, kCounterCount> countersOf(const MachineState& state) {
    std::array<std::int64_t, kCounterCount> counters{};
    counters[TotalGamesCounter] = state.totalGames;
    counters[JackpotCounter] = state.jackpotCount;
    counters[ReachCounter] = state.reachCount;
    counters[BallsHeldCounter] = state.ballsHeld;
    counters[BalanceCounter] = balanceOf(state.ballsHeld);
    counters[GamesSinceJackpotCounter] = state.gamesSinceJackpotShown;
    return counters;
}

std::int64_t longestDrought(const SavedRun& run) {
    // Starting from the state's drought also covers a latest jackpot whose line is not in the
    // history yet.
    std::int64_t longest = run.state.gamesSinceJackpotShown;
    for (const HistoryEntry& entry : run.history) {
        longest = std::max(longest, entry.games);
    }
    return longest;
}

std::string contradictionIn(const SavedRun& run) {
    // All three checks run while the list is built, before the loop looks at any result, so none
    // of them may depend on another having passed.
    for (const std::string& problem : {settingsContradiction(run.settings), stateProblem(run.state),
                                       displayProblem(run.display)}) {
        if (!problem.empty()) {
            return problem;
        }
    }
    if (!inSlider(run.frameInterval, kSpeedSlider) && run.frameInterval != 1) {
        return "the frame interval is out of range";
    }
    const std::int64_t games = run.state.totalGames;
    // stateProblem has limited the game count by now, which these products need. The added 1 is
    // the empty frame 0 shown before the first game.
    if (run.frames < kShortestGame * games || run.frames > 1 + kLongestGame * games) {
        return "the frame count contradicts the game count";
    }
    // Built only after the checks above have passed, since these three take the state's counts as
    // their limits.
    for (const std::string& problem :
         {historyProblem(run), boardProblem(run), recordProblem(run)}) {
        if (!problem.empty()) {
            return problem;
        }
    }
    return {};
}

} // namespace karamerio
