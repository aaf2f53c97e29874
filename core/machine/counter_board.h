#pragma once

#include <string_view>

namespace karamerio {

// Where composition publishes the statistics: the six value labels and the
// jackpot history list of the main window. Texts are UTF-8.
class CounterBoard {
public:
    virtual ~CounterBoard() = default;
    virtual void setCounterText(int label, std::string_view text) = 0;
    virtual void appendHistoryLine(std::string_view line) = 0;
};

} // namespace karamerio
