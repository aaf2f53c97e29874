#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine/game_composition.h"
#include "core/machine/machine.h"
#include "core/statistics/run_statistics.h"

namespace karamerio::testing {

// Records what composition publishes and what the drums and the window's
// shell are asked to do, in order; for long runs, with `recordCalls` off,
// only the texts, the history and the counts.
class RecordingWindow final : public CounterBoard, public DrumSurface, public WindowShell {
public:
    // All three parts of the window a tick talks to.
    operator MachineWindow() { return {*this, *this, *this}; }
    std::array<std::string, kCounterCount> counters{"0", "0", "0", "0", "0", "0"};
    std::vector<std::string> history;
    std::vector<std::string> calls; // "counter", "history", "segment L3", "face", "caption", "size"
    std::int64_t counterWrites = 0;
    std::int64_t segmentChanges = 0;
    std::int64_t faceChanges = 0;
    std::int64_t shellCalls = 0; // short caption or fixed size
    bool minimised = false;
    bool recordCalls = true;   // off for long runs, where only counts matter
    bool shortCaption = false; // the window has taken its short caption
    std::int64_t gamesPublished = 0;
    // Given every published game, as the main window gives its record.
    RunStatistics* statistics = nullptr;

    void setCounterText(Counter counter, std::string_view text) override {
        counters[counter] = std::string(text);
        ++counterWrites;
        record("counter");
    }
    // The lines as the window shows them, numbered by their position.
    void appendHistoryLine(const HistoryEntry& entry) override {
        history.push_back(historyLine(static_cast<std::int64_t>(history.size()) + 1, entry));
        record("history");
    }
    void gamePublished(const PlayedGame& game) override {
        ++gamesPublished;
        if (statistics != nullptr) {
            statistics->record(game);
        }
    }
    void segmentChanged(Drum drum, int segment) override {
        ++segmentChanges;
        if (recordCalls) {
            record(std::string("segment ") + "LMR"[static_cast<int>(drum)] +
                   std::to_string(segment));
        }
    }
    void faceChanged() override {
        ++faceChanges;
        record("face");
    }
    bool isMinimised() const override { return minimised; }
    void showShortCaption() override {
        shortCaption = true;
        ++shellCalls;
        record("caption");
    }
    void restoreFixedSize() override {
        ++shellCalls;
        record("size");
    }

private:
    void record(std::string call) {
        if (recordCalls) {
            calls.push_back(std::move(call));
        }
    }
};

} // namespace karamerio::testing
