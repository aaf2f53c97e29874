#pragma once

#include <vector>

#include "core/random/uniform_source.h"

namespace karamerio::testing {

// Passes another source's values through and remembers them until cleared
// (clearing keeps the storage, so a long run allocates nothing per tick).
class RecordingUniform final : public UniformSource {
public:
    explicit RecordingUniform(UniformSource& source) : source_(source) {}
    double next() override {
        drawn_.push_back(source_.next());
        return drawn_.back();
    }
    const std::vector<double>& drawn() const { return drawn_; }
    void clear() { drawn_.clear(); }

private:
    UniformSource& source_;
    std::vector<double> drawn_;
};

} // namespace karamerio::testing
