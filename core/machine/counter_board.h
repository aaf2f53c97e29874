#pragma once

#include <cstdint>
#include <string_view>

#include "core/settings/machine_settings.h"

namespace karamerio {

// The six counters the machine publishes, in their order on the window.
enum Counter : int {
    TotalGamesCounter = 0,
    JackpotCounter = 1,
    ReachCounter = 2,
    BallsHeldCounter = 3,
    BalanceCounter = 4,
    GamesSinceJackpotCounter = 5,
};
inline constexpr int kCounterCount = 6;

// One line of the jackpot history, as little as the line's text is made
// from: its number is its position in the history (the first line is jackpot
// No 1), and historyLine() in game_composition.h formats it. A run may gather
// millions of lines, so the window keeps these and formats the few it shows.
struct HistoryEntry {
    std::int64_t games = 0; // games played since the jackpot before, this one included
    std::int8_t digit = 0;  // the digit the three drums stood on, 0..9
};
static_assert(sizeof(HistoryEntry) <= 16, "a history line costs at most 16 bytes");

// One game as its counters are published, once it has been played out.
struct PlayedGame {
    std::int64_t ballsHeld = 0; // after the game
    bool jackpot = false;
    bool reach = false;       // jackpots included, like the reach counter
    MachineSettings settings; // in force when it was composed
};

// Where composition publishes the statistics: the six counters and the
// jackpot history. Texts are UTF-8.
//
// A game is composed (and booked) before its frames are played; the start of
// the next game publishes it: the six counters, its history line if it was a
// jackpot, then gamePublished(). So a jackpot is never published before the
// drums have stopped on it, and what is published is always one game behind
// what has been composed.
class CounterBoard {
public:
    virtual ~CounterBoard() = default;
    virtual void setCounterText(Counter counter, std::string_view text) = 0;
    // Appends the line of the latest jackpot; its number is the number of
    // lines before it plus one, which is the jackpot count.
    virtual void appendHistoryLine(const HistoryEntry& entry) = 0;
    // The game whose counters and history line were just published.
    virtual void gamePublished(const PlayedGame& /*game*/) {}
};

} // namespace karamerio
