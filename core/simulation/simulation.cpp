#include "core/simulation/simulation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "core/machine/game_composition.h"
#include "core/machine/machine_state.h"
#include "core/machine/money.h"
#include "core/random/uniform_source.h"
#include "core/saving/saved_run.h"
#include "core/simulation/run_hand_over.h"

namespace karamerio {

namespace {

// Stop requests and progress are looked at once per this many games: often
// enough for a prompt Ctrl+C, rarely enough to cost nothing.
constexpr std::int64_t kCheckEvery = 1 << 14;

// Plays up to `games` games, one `playOne(lastOfChunk)` each, in chunks of
// kCheckEvery: between chunks it looks at `stop` and adds the chunk to
// `gamesDone`. A game after which `playOne` returns false is the last.
// Returns the games played; `partial` is set when a stop came first.
template <typename PlayOne>
std::int64_t playInChunks(std::int64_t games, const std::atomic<bool>* stop,
                          std::atomic<std::int64_t>* gamesDone, bool& partial, PlayOne playOne) {
    std::int64_t played = 0;
    while (played < games) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            partial = true;
            break;
        }
        const std::int64_t chunkStart = played;
        const std::int64_t chunkEnd = std::min(games, played + kCheckEvery);
        bool goOn = true;
        while (goOn && played < chunkEnd) {
            goOn = playOne(played + 1 == chunkEnd);
            ++played;
        }
        if (gamesDone != nullptr) {
            // A run ended at a line counts its games left as done, so that
            // the progress shown reaches its total.
            gamesDone->fetch_add((goOn ? played : games) - chunkStart, std::memory_order_relaxed);
        }
        if (!goOn) {
            break;
        }
    }
    return played;
}

// Collects the history lines composition writes; the counters' texts and
// the published games are not wanted here.
class HistoryList final : public CounterBoard {
public:
    explicit HistoryList(std::vector<std::string>& lines) : lines_(lines) {}
    void setCounterText(Counter, std::string_view) override {}
    // Numbered by its position, as the window's history numbers it.
    void appendHistoryLine(const HistoryEntry& entry) override {
        lines_.push_back(historyLine(static_cast<std::int64_t>(lines_.size()) + 1, entry));
    }

private:
    std::vector<std::string>& lines_;
};

// Keeps what composition publishes of a kept run: its history lines and its
// games for the record.
class KeptBoard final : public CounterBoard {
public:
    explicit KeptBoard(SavedRun& run) : run_(run) {}
    void setCounterText(Counter, std::string_view) override {}
    void appendHistoryLine(const HistoryEntry& entry) override { run_.history.push_back(entry); }
    void gamePublished(const PlayedGame& game) override { run_.record.record(game); }

private:
    SavedRun& run_;
};

// Ignores every stroke: the display alone is wanted.
class NoSurface final : public DrumSurface {
public:
    void segmentChanged(Drum, int) override {}
    void faceChanged() override {}
};

// Every frame of the kept run's last game shown, as the window shows them,
// so that the display bytes are the ones the window would keep.
void showLastGame(SavedRun& run) {
    MachineState& state = run.state;
    DrumTables tables;
    fillGlyphTable(tables);
    tables.colourTable = kSegmentColours;
    NoSurface surface;
    for (int frame = 0; frame < state.frameCount; ++frame) {
        const FrameRow& row = state.frameScript[static_cast<std::size_t>(frame)];
        drawDrums(run.display, tables, row[LeftDigit], row[MiddlePosition], row[RightDigit],
                  row[EffectCode], surface);
    }
    state.playIndex = state.frameCount;
    state.scriptFinished = true;
}

// The whole kept run's figures, from its start, into its result.
void fillKeptResult(const SavedRun& run, bool history, RunResult& result) {
    const MachineState& state = run.state;
    result.seed = run.seed;
    result.games = state.totalGames;
    result.frames = run.frames;
    result.jackpots = state.jackpotCount;
    result.reaches = state.reachCount;
    result.balls = state.ballsHeld;
    result.balance = balanceOf(state.ballsHeld);
    result.gamesSinceJackpot = state.gamesSinceJackpotShown;
    result.longestDrought = longestDrought(run);
    if (history) {
        result.history.reserve(run.history.size() + 1);
        for (std::size_t i = 0; i < run.history.size(); ++i) {
            result.history.push_back(historyLine(static_cast<std::int64_t>(i) + 1, run.history[i]));
        }
        // The last jackpot's line, which the next game's start writes.
        if (state.lastOutcome == LotteryOutcome::Jackpot) {
            result.history.push_back(historyLine(state.jackpotCount, state.historyMemo));
        }
    }
}

} // namespace

RunResult continueRun(SavedRun& run, std::int64_t games, bool history,
                      const std::atomic<bool>* stop, std::atomic<std::int64_t>* gamesDone,
                      const RunLines& lines) {
    RunResult result;
    MachineState& state = run.state;
    MersenneUniform random;
    random.resume(run.seed, run.generator);
    KeptBoard board(run);

    bool composed = false;
    const SessionPlan plan = lines.plan(games);
    playInChunks(games, stop, gamesDone, result.partial, [&](bool lastOfChunk) {
        // The last game of a chunk may be the run's last, and with lines any
        // game may be: its script is written, for the window that goes on
        // from it.
        if (lastOfChunk || lines.any()) {
            run.shownCounters = countersOf(state);
            composeGame(state, run.settings, random, board);
            run.frames += state.frameCount;
            composed = true;
        } else {
            run.frames += gameFrameCount(playGame(state, run.settings, random, &board));
        }
        const std::optional<SessionEnd> reached = lineReached(plan, balanceOf(state.ballsHeld));
        result.ended = reached.value_or(SessionEnd::Games);
        return !reached;
    });
    run.generator = random.engine();
    if (composed) {
        showLastGame(run);
    }
    fillKeptResult(run, history, result);
    return result;
}

RunResult simulateRun(const MachineSettings& settings, std::uint64_t seed, std::int64_t games,
                      bool history, const std::atomic<bool>* stop,
                      std::atomic<std::int64_t>* gamesDone, const RunLines& lines) {
    RunResult result;
    result.seed = seed;
    // The frame script is not written here; the state is on the heap only
    // because it carries that table.
    const auto state = std::make_unique<MachineState>();
    initialiseMachineState(*state);
    MersenneUniform random;
    random.seed(seed);
    HistoryList historyLines(result.history);
    CounterBoard* board = history ? &historyLines : nullptr;

    // The window's first tick shows the empty frame 0 before the first game.
    std::int64_t frames = 1;
    std::int64_t longest = 0;
    const SessionPlan plan = lines.plan(games);
    const std::int64_t played = playInChunks(games, stop, gamesDone, result.partial, [&](bool) {
        frames += gameFrameCount(playGame(*state, settings, random, board));
        longest = std::max(longest, state->gamesSinceJackpotShown);
        if (!lines.any()) {
            return true;
        }
        const std::optional<SessionEnd> reached = lineReached(plan, balanceOf(state->ballsHeld));
        result.ended = reached.value_or(SessionEnd::Games);
        return !reached;
    });
    // The next game's start publishes the last game, and the last jackpot's
    // line with it: the list shows it as soon as that game begins.
    publishLatestGame(*state, board);

    result.games = played;
    result.frames = frames;
    result.jackpots = state->jackpotCount;
    result.reaches = state->reachCount;
    result.balls = state->ballsHeld;
    result.balance = balanceOf(state->ballsHeld);
    result.gamesSinceJackpot = state->gamesSinceJackpotShown;
    result.longestDrought = longest;
    return result;
}

int simulate(const SimulationRequest& request, const RunSink& sink, const std::atomic<bool>* stop,
             const ProgressReport& progress, int progressPeriodMs) {
    const int runs = std::max(0, request.runs);
    const int players = std::clamp(request.jobs, 1, std::max(1, runs));
    RunHandOver handOver(runs, 2 * players, players);
    std::atomic<std::int64_t> gamesDone{0};
    const auto play = [&] {
        while (const std::optional<int> r = handOver.nextToPlay()) {
            // Played whole by this thread: what it gives depends only on its seed.
            handOver.played(*r, simulateRun(request.settings,
                                            request.firstSeed + static_cast<std::uint64_t>(*r),
                                            request.games, request.history, &handOver.halted(),
                                            &gamesDone, request.lines));
        }
        handOver.playerEnded();
    };
    {
        // Joined as they go out of scope, whichever way the report ends.
        std::vector<std::jthread> threads;
        threads.reserve(static_cast<std::size_t>(players));
        for (int i = 0; i < players; ++i) {
            threads.emplace_back(play);
        }
        const std::int64_t total = request.games * runs;
        const auto period = std::chrono::milliseconds(progressPeriodMs);
        auto due = std::chrono::steady_clock::now() + period;
        while (!handOver.finished()) {
            if (stop != nullptr && stop->load() && !handOver.halted()) {
                handOver.halt();
            }
            // Woken by the next run in order; otherwise at the period, to
            // look at the stop request and report progress.
            if (std::optional<RunResult> run = handOver.nextInOrder(due);
                run && !sink(std::move(*run))) {
                handOver.halt();
                break;
            }
            if (std::chrono::steady_clock::now() >= due) {
                due = std::chrono::steady_clock::now() + period;
                if (progress && handOver.playing()) {
                    progress(gamesDone.load(std::memory_order_relaxed), total);
                }
            }
        }
    }
    return handOver.handedOver();
}

std::vector<RunResult> simulate(const SimulationRequest& request, const std::atomic<bool>* stop,
                                const ProgressReport& progress, int progressPeriodMs) {
    std::vector<RunResult> results;
    simulate(
        request,
        [&](RunResult&& run) {
            results.push_back(std::move(run));
            return true;
        },
        stop, progress, progressPeriodMs);
    return results;
}

} // namespace karamerio
