// Whether a saved run is one the machine can reach: every field against the
// ranges the options allow and against the others. Everything a file can
// say is checked here, once, so that a run that passes plays on and saves a
// file that reads back.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "core/drums/start_lottery.h"
#include "core/machine/game_composition.h"
#include "core/machine/money.h"
#include "core/saving/saved_run.h"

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
// The most a game moves the balance either way: a jackpot's pay, or the
// dearest game's cost (rounded up).
constexpr std::int64_t kMostBalanceRise = balanceOf(kBallsPerJackpot);
constexpr std::int64_t kMostBalanceFall = balanceOf(kEfficiencySlider.maximum + 2);

bool inRange(std::int64_t value, std::int64_t low, std::int64_t high) {
    return value >= low && value <= high;
}

bool inSlider(int value, const SliderRange& range) {
    return inRange(value, range.minimum, range.maximum);
}

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Settings the dialog and the command line can store, and nothing else.
std::string settingsProblemOf(const MachineSettings& settings) {
    if (!inSlider(settings.jackpotDenominator, kJackpotSlider)) {
        return "the jackpot setting is out of range";
    }
    const float reach = settings.reachProbability;
    if (!(reach >= 1.0f / static_cast<float>(kReachSlider.maximum) - 1e-6f &&
          reach <= 1.0f / static_cast<float>(kReachSlider.minimum) + 1e-6f) ||
        !inSlider(reachSliderValue(reach), kReachSlider) ||
        reachProbabilityFromSlider(reachSliderValue(reach)) != reach) {
        return "the reach setting is not one the machine can hold";
    }
    // The range first: a float beyond an int's is not converted.
    const float efficiency = settings.spinEfficiency;
    const bool whole = efficiency >= static_cast<float>(kEfficiencySlider.minimum) &&
                       efficiency <= static_cast<float>(kEfficiencySlider.maximum) &&
                       efficiency == std::nearbyint(efficiency);
    if (!whole && efficiency != kDefaultSpinEfficiency) {
        return "the efficiency setting is not one the machine can hold";
    }
    if (!inSlider(settings.speedInterval, kSpeedSlider)) {
        return "the speed setting is out of range";
    }
    return {};
}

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

std::string countsProblem(const MachineState& state) {
    const auto& outcome = state.lastOutcome;
    const std::int64_t games = state.totalGames;
    if (!inRange(games, 0, kMostGames)) {
        return "the game count is out of range";
    }
    if ((games == 0) == outcome.has_value()) {
        return "the latest game's outcome contradicts the game count";
    }
    if (outcome && !settingsProblemOf(state.lastSettings).empty()) {
        return "the latest game's settings are not ones the machine can hold";
    }
    if (!inRange(state.jackpotCount, 0, state.reachCount) || state.reachCount > games) {
        return "more jackpots than reaches, or more reaches than games";
    }
    const bool jackpot = outcome == LotteryOutcome::Jackpot;
    const bool reach = outcome && *outcome != LotteryOutcome::Miss;
    if ((jackpot && state.jackpotCount == 0) || (reach && state.reachCount == 0)) {
        return "the latest game's outcome contradicts the counts";
    }
    if (!inRange(state.ballsHeld, -std::int64_t{kEfficiencySlider.maximum + 1} * games,
                 kBallsPerJackpot * state.jackpotCount)) {
        return "the balls held are more than the games can have won or lost";
    }
    if (!inRange(state.gamesSinceJackpotShown, games > 0 ? 1 : 0, games) ||
        state.historyMemo.games != state.gamesSinceJackpotShown) {
        return "the games since the latest jackpot contradict the game count";
    }
    // The digit is the latest jackpot's until its line is written.
    if (!inRange(state.historyMemo.digit, 0, jackpot ? 9 : 0)) {
        return "the latest jackpot's digit is not a digit";
    }
    return {};
}

std::string stateProblem(const MachineState& state) {
    if (!inRange(state.frameCount, 0, kLongestGame)) {
        return "the game's script is longer than any game";
    }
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
    if (std::string problem = countsProblem(state); !problem.empty()) {
        return problem;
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

std::string generatorProblem(const SavedRun& run) {
    // The words as the library writes them, the position last. A state of
    // zeros but for the low bits of one word (which the recurrence drops)
    // never leaves zero: its numbers are no longer random. No seed gives it.
    std::ostringstream text;
    text << run.generator;
    std::istringstream numbers(text.str());
    int weight = 0;
    for (std::size_t i = 0; i < std::mt19937_64::state_size; ++i) {
        std::uint64_t word = 0;
        numbers >> word;
        weight += (word >> 31) != 0 ? 2 : word != 0 ? 1 : 0;
    }
    if (weight <= 1) {
        return "the generator's state is degenerate";
    }
    return {};
}

std::string historyProblem(const SavedRun& run) {
    const MachineState& state = run.state;
    const bool lineDue = state.lastOutcome == LotteryOutcome::Jackpot;
    const auto lines = static_cast<std::int64_t>(run.history.size());
    if (lines != state.jackpotCount - (lineDue ? 1 : 0)) {
        return lines > state.jackpotCount ? "more history lines than jackpots"
                                          : "fewer history lines than jackpots";
    }
    std::int64_t games = state.gamesSinceJackpotShown;
    for (const HistoryEntry& entry : run.history) {
        if (entry.games < 1 || entry.games > state.totalGames || !inRange(entry.digit, 0, 9)) {
            return "a history line holds a count or digit no jackpot gives";
        }
        games += entry.games;
        if (games > state.totalGames) {
            break;
        }
    }
    if (games != state.totalGames) {
        return "the history's games do not add up to the game count";
    }
    return {};
}

// The six counters as the board shows them: the machine's before its
// latest game, which the next game publishes.
std::string boardProblem(const SavedRun& run) {
    const MachineState& state = run.state;
    const auto& shown = run.shownCounters;
    std::array<std::int64_t, kCounterCount> expected{};
    bool ballsFollow = shown[BallsHeldCounter] == 0;
    if (state.lastOutcome) {
        const bool jackpot = state.lastOutcome == LotteryOutcome::Jackpot;
        const bool reach = state.lastOutcome != LotteryOutcome::Miss;
        expected[TotalGamesCounter] = state.totalGames - 1;
        expected[JackpotCounter] = state.jackpotCount - (jackpot ? 1 : 0);
        expected[ReachCounter] = state.reachCount - (reach ? 1 : 0);
        // The game before the latest was a jackpot when the latest opened a
        // new drought: its line is the last one written.
        const bool afterJackpot = state.gamesSinceJackpotShown == 1 && state.totalGames > 1;
        expected[GamesSinceJackpotCounter] = afterJackpot && !run.history.empty()
                                                 ? run.history.back().games
                                                 : state.gamesSinceJackpotShown - 1;
        const std::int64_t before = shown[BallsHeldCounter];
        ballsFollow =
            inRange(before, -(kEfficiencySlider.maximum + 1) * expected[TotalGamesCounter],
                    kBallsPerJackpot * expected[JackpotCounter]) &&
            subtractRounded(before, state.lastSettings.spinEfficiency) +
                    (jackpot ? kBallsPerJackpot : 0) ==
                state.ballsHeld;
    }
    expected[BallsHeldCounter] = shown[BallsHeldCounter];
    expected[BalanceCounter] = ballsFollow ? balanceOf(shown[BallsHeldCounter]) : 0;
    if (!ballsFollow || shown != expected) {
        return "the counters shown contradict the machine's counts";
    }
    return {};
}

} // namespace

// The record's parts, whose fields only the file and these checks see.
struct RecordChecks {
    static std::string stretchProblem(const ExpectationLedger& ledger);
    static std::string bookingProblem(const RunStatistics& record);
    static std::string jackpotsProblem(const SavedRun& run);
    static std::int64_t ballsHeld(const RunStatistics& record) { return record.ballsHeld_; }
};

namespace {

// A figure a merged stretch carries: a finite positive number of its scale.
bool plausible(double value) {
    return std::isnormal(value) && value > 0;
}

bool plausible(const ExpectedTotals& totals, bool first) {
    if (first) {
        return sameBits(totals.ballsPaid, 0) && sameBits(totals.ballsBooked, 0) &&
               sameBits(totals.reaches, 0) && sameBits(totals.jackpotVariance, 0);
    }
    return plausible(totals.ballsPaid) && plausible(totals.ballsBooked) &&
           plausible(totals.reaches) && plausible(totals.jackpotVariance) &&
           totals.ballsBooked < 0x1p53 && totals.ballsBooked == std::floor(totals.ballsBooked);
}

bool sameTotals(const ExpectedTotals& a, const ExpectedTotals& b) {
    return sameBits(a.ballsPaid, b.ballsPaid) && sameBits(a.ballsBooked, b.ballsBooked) &&
           sameBits(a.reaches, b.reaches) && sameBits(a.jackpotVariance, b.jackpotVariance);
}

bool sameGame(const GameExpectation& a, const GameExpectation& b) {
    return sameBits(a.jackpotProbability, b.jackpotProbability) &&
           sameBits(a.reachProbability, b.reachProbability) && sameBits(a.ballsPaid, b.ballsPaid) &&
           sameBits(a.ballsBooked, b.ballsBooked);
}

} // namespace

// Each stretch as recording its games makes it: the figures of its
// settings, its sums where the one before leaves them. Merged stretches,
// the oldest, carry averages: those are held to their ranges.
std::string RecordChecks::stretchProblem(const ExpectationLedger& ledger) {
    for (std::size_t i = 0; i < ledger.used_; ++i) {
        const auto& stretch = ledger.stretches_[i];
        const GameExpectation& game = stretch.perGame;
        if (!settingsProblemOf(stretch.settings).empty()) {
            return "an expectations' stretch holds settings the machine cannot hold";
        }
        if (!plausible(stretch.atStart, i == 0) || !plausible(game.jackpotProbability) ||
            game.jackpotProbability >= 1 || !plausible(game.reachProbability) ||
            game.reachProbability >= 1 || !plausible(game.ballsPaid) ||
            !plausible(game.ballsBooked)) {
            return "an expectations' stretch holds a figure no game gives";
        }
        // Merging takes the oldest and leaves the newest whole.
        const bool mergedBefore = i == 0 || ledger.stretches_[i - 1].merged;
        if (stretch.merged && (!mergedBefore || i + 1 == ledger.used_)) {
            return "an expectations' stretch is merged out of turn";
        }
        if (!stretch.merged && !sameGame(game, expectationOf(stretch.settings))) {
            return "an expectations' stretch's figures are not its settings'";
        }
        if (stretch.merged || i + 1 == ledger.used_) {
            continue;
        }
        const auto& next = ledger.stretches_[i + 1];
        if (!sameTotals(next.atStart, ledger.totalsAt(next.firstGame)) ||
            sameExpectation(stretch.settings, next.settings)) {
            return "an expectations' stretch's sums do not follow from the one before";
        }
    }
    return {};
}

// The balls held follow from the jackpots and what the games booked.
std::string RecordChecks::bookingProblem(const RunStatistics& record) {
    const ExpectationLedger& ledger = record.ledger_;
    std::size_t first = 0;
    while (first < ledger.used_ && ledger.stretches_[first].merged) {
        ++first;
    }
    if (first == ledger.used_) {
        return record.ballsHeld_ == 0 ? std::string()
                                      : "the record's balls held contradict its games";
    }
    auto booked = static_cast<std::int64_t>(ledger.stretches_[first].atStart.ballsBooked);
    for (std::size_t i = first; i < ledger.used_; ++i) {
        const auto& stretch = ledger.stretches_[i];
        const std::int64_t end =
            i + 1 < ledger.used_ ? ledger.stretches_[i + 1].firstGame : ledger.games_;
        booked += (end - stretch.firstGame) * ballsBookedPerGame(stretch.settings.spinEfficiency);
    }
    // The jackpots are the counters' by now, far from overflowing.
    if (record.ballsHeld_ != kBallsPerJackpot * record.jackpots_ - booked) {
        return "the record's balls held contradict its games";
    }
    return {};
}

// Each stretch's jackpots are the history's jackpots in its games; the
// merged stretches' games by denominator add up to theirs, each at a
// denominator the settings allow. A run begun in a file of version 1 knows
// neither (and has merged stretches where it lost their odds).
std::string RecordChecks::jackpotsProblem(const SavedRun& run) {
    const ExpectationLedger& ledger = run.record.ledger_;
    if (ledger.jackpotsKnown_) {
        std::size_t stretch = 0;
        std::vector<std::int64_t> counted(ledger.used_, 0);
        std::int64_t game = 0;
        for (const HistoryEntry& entry : run.history) {
            game += entry.games;
            while (stretch + 1 < ledger.used_ && ledger.stretches_[stretch + 1].firstGame < game) {
                ++stretch;
            }
            if (stretch < ledger.used_) {
                ++counted[stretch];
            }
        }
        for (std::size_t i = 0; i < ledger.used_; ++i) {
            if (ledger.stretches_[i].jackpots != counted[i]) {
                return "a stretch's jackpots contradict the history";
            }
        }
    }
    if (!ledger.mergedOddsKnown_) {
        return ledger.mergedGames() > 0 ? std::string()
                                        : "the merged stretches' odds are lost, but none was merged";
    }
    std::int64_t merged = 0;
    for (const auto& [denominator, games] : ledger.mergedByDenominator_) {
        if (!inSlider(denominator, kJackpotSlider) || !inRange(games, 1, kMostGames)) {
            return "the merged stretches' odds are out of range";
        }
        merged += games;
    }
    if (merged != ledger.mergedGames()) {
        return "the merged stretches' odds contradict their games";
    }
    return {};
}

namespace {

// The droughts and the balance record's jackpots follow from the history
// lines, which are the jackpots the record has been given.
std::string droughtProblem(const SavedRun& run) {
    const RunStatistics& record = run.record;
    DroughtHistogram expected;
    for (const HistoryEntry& entry : run.history) {
        expected.add(entry.games);
    }
    const DroughtHistogram& droughts = record.droughts();
    for (std::size_t bin = 0; bin < DroughtHistogram::kBinCount; ++bin) {
        if (droughts.count(bin) != expected.count(bin)) {
            return "the drought histogram contradicts the history";
        }
    }
    if (droughts.droughts() != expected.droughts() || droughts.longest() != expected.longest()) {
        return "the drought histogram contradicts the history";
    }
    return {};
}

std::string slumpProblem(const SavedRun& run) {
    const SlumpStore& slump = run.record.slump();
    std::vector<std::int64_t> jackpots(slump.size());
    std::int64_t game = 0;
    for (const HistoryEntry& entry : run.history) {
        game += entry.games;
        const auto bucket = static_cast<std::size_t>((game - 1) / slump.gamesPerBucket());
        if (bucket >= jackpots.size()) {
            return "the balance record's jackpots contradict the history";
        }
        ++jackpots[bucket];
    }
    std::int64_t before = 0; // the balance before the bucket's first game
    for (std::size_t i = 0; i < slump.size(); ++i) {
        const SlumpBucket& bucket = slump.bucket(i);
        // In doubles: the file's balances may be anything, and the bounds
        // have room to spare for the rounding.
        const auto games = static_cast<double>(slump.lastGame(i) - slump.firstGame(i) + 1);
        const double rise =
            static_cast<double>(kMostBalanceRise) * static_cast<double>(jackpots[i]);
        const double fall = static_cast<double>(kMostBalanceFall) * games;
        if (bucket.jackpots != jackpots[i]) {
            return "the balance record's jackpots contradict the history";
        }
        if (bucket.minBalance > bucket.lastBalance || bucket.lastBalance > bucket.maxBalance ||
            static_cast<double>(bucket.maxBalance) > static_cast<double>(before) + rise ||
            static_cast<double>(bucket.minBalance) < static_cast<double>(before) - fall) {
            return "a bucket of the balance record contradicts its games";
        }
        before = bucket.lastBalance;
    }
    if (slump.size() > 0 && before != run.record.balance()) {
        return "the balance record's last balance is not the record's";
    }
    return {};
}

// The record is given each game as it is published: it stands where the
// counters shown stand.
std::string recordProblem(const SavedRun& run) {
    const auto& shown = run.shownCounters;
    const RunStatistics& record = run.record;
    const std::int64_t openDrought =
        run.state.totalGames > 0 ? run.state.gamesSinceJackpotShown - 1 : 0;
    if (record.games() != shown[TotalGamesCounter] || record.jackpots() != shown[JackpotCounter] ||
        record.reaches() != shown[ReachCounter] ||
        RecordChecks::ballsHeld(record) != shown[BallsHeldCounter] ||
        record.openDrought() != openDrought) {
        return "the data window's record contradicts the machine's counts";
    }
    if (record.slump().games() != record.games() ||
        record.expectations().games() != record.games()) {
        return "the data window's balance record and its games disagree";
    }
    // One after the other: the booking relies on the stretches found sound.
    if (std::string problem = RecordChecks::stretchProblem(record.expectations());
        !problem.empty()) {
        return problem;
    }
    if (std::string problem = RecordChecks::bookingProblem(record); !problem.empty()) {
        return problem;
    }
    if (std::string problem = droughtProblem(run); !problem.empty()) {
        return problem;
    }
    if (std::string problem = RecordChecks::jackpotsProblem(run); !problem.empty()) {
        return problem;
    }
    return slumpProblem(run);
}

} // namespace

std::string settingsContradiction(const MachineSettings& settings) {
    return settingsProblemOf(settings);
}

std::string contradictionIn(const SavedRun& run) {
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
    if (run.frames < kShortestGame * games || run.frames > 1 + kLongestGame * games) {
        return "the frame count contradicts the game count";
    }
    // In this order: each check may rely on the fields the ones before it
    // have found sound.
    for (const auto check : {generatorProblem, historyProblem, boardProblem, recordProblem,
                             +[](const SavedRun& r) { return planProblem(r.plan); }}) {
        if (std::string problem = check(run); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

} // namespace karamerio
