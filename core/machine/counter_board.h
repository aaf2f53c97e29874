#pragma once

#include <string_view>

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

// Where composition publishes the statistics: the six counters and the
// jackpot history. Texts are UTF-8.
class CounterBoard {
public:
    virtual ~CounterBoard() = default;
    virtual void setCounterText(Counter counter, std::string_view text) = 0;
    virtual void appendHistoryLine(std::string_view line) = 0;
};

} // namespace karamerio
