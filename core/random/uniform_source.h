#pragma once

#include <cstdint>
#include <random>

namespace karamerio {

// The machine's one source of randomness: uniform values in [0, 1).
// Everything that draws (the start lottery, the step counts of a game) takes
// its values from here, so a test can hand the machine a scripted sequence.
class UniformSource {
public:
    virtual ~UniformSource() = default;
    virtual double next() = 0;
};

// A seed from the clock: different for every start.
std::uint64_t clockSeed();

// The program's source: a 64-bit Mersenne Twister seeded once from the clock.
// The top 53 bits of each output become the mantissa of a value in [0, 1):
// (x >> 11) * 2^-53 is at most 1 - 2^-53, so 1.0 can never come out.
class MersenneUniform final : public UniformSource {
public:
    void seed(std::uint64_t value) {
        seed_ = value;
        engine_.seed(value);
    }
    void seedFromClock();
    double next() override { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

    // The seed the generator started from, and where it stands now: a saved
    // run keeps both and goes on from the engine exactly.
    std::uint64_t startSeed() const { return seed_; }
    const std::mt19937_64& engine() const { return engine_; }
    void resume(std::uint64_t startSeed, const std::mt19937_64& engine) {
        seed_ = startSeed;
        engine_ = engine;
    }

private:
    std::mt19937_64 engine_;
    std::uint64_t seed_ = std::mt19937_64::default_seed;
};

} // namespace karamerio
