#pragma once

// Fakes for driving the machine without a window.

#include <QtTest>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/machine/machine.h"

namespace karamerio::testing {

// Hands out a fixed list of uniform values; running out fails the test.
class ScriptedUniform final : public UniformSource {
public:
    ScriptedUniform() = default;
    explicit ScriptedUniform(std::initializer_list<double> values) : values_(values) {}
    explicit ScriptedUniform(const QList<double>& values) : values_(values.begin(), values.end()) {}

    void push(double value) { values_.push_back(value); }
    void push(const QList<double>& values) {
        values_.insert(values_.end(), values.begin(), values.end());
    }
    double next() override {
        ++taken_;
        if (values_.empty()) {
            QTest::qFail("the machine drew more uniform values than the test scripted", __FILE__,
                         __LINE__);
            return 0.0;
        }
        const double value = values_.front();
        values_.pop_front();
        return value;
    }
    std::size_t left() const { return values_.size(); }
    int taken() const { return taken_; }

private:
    std::deque<double> values_;
    int taken_ = 0;
};

// Passes another source's values through and remembers them.
class RecordingUniform final : public UniformSource {
public:
    explicit RecordingUniform(UniformSource& source) : source_(source) {}
    double next() override {
        drawn.push_back(source_.next());
        return drawn.back();
    }
    std::vector<double> drawn;

private:
    UniformSource& source_;
};

// The uniform value u for which the draw scale * u, rounded, is `target`:
// u lies at target / scale, nudged until the product is exactly that value
// when the target is a half (so the halves-to-even rule is what decides).
inline double uFor(double scale, double target) {
    double u = target / scale;
    for (int i = 0; i < 64 && scale * u != target; ++i) {
        u = std::nextafter(u, scale * u < target ? 1.0 : 0.0);
    }
    return u;
}
inline double rDraw(int denominator, double r) {
    return uFor(denominator, r);
}
inline double digitDraw(double x) {
    return uFor(9.9, x);
}
inline double positionDraw(double x) {
    return uFor(21.9, x);
}

// Records what composition publishes and what the drums and the frame are
// asked to do, in order.
class RecordingWindow final : public MachineWindow {
public:
    std::array<std::string, kCounterCount> counters{"0", "0", "0", "0", "0", "0"};
    std::vector<std::string> history;
    std::vector<std::string> calls; // "counter", "history", "segment L3", "face", "caption", "size"
    int counterWrites = 0;
    int segmentChanges = 0;
    int faceChanges = 0;
    bool minimised = false;
    bool recordCalls = true; // off for long runs, where only counts matter
    bool shortCaption = false; // the window has taken its short caption

    void setCounterText(Counter counter, std::string_view text) override {
        counters[counter] = std::string(text);
        ++counterWrites;
        record("counter");
    }
    void appendHistoryLine(std::string_view line) override {
        history.emplace_back(line);
        record("history");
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
        record("caption");
    }
    void restoreFixedSize() override { record("size"); }

private:
    void record(std::string call) {
        if (recordCalls) {
            calls.push_back(std::move(call));
        }
    }
};

} // namespace karamerio::testing
