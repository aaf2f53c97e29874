#pragma once

// For Qt Test suites: running out of values fails the test that runs.

#include <QtTest>

#include <deque>
#include <vector>

#include "core/random/uniform_source.h"

namespace karamerio::testing {

// Hands out a fixed list of uniform values; running out fails the test.
class ScriptedUniform final : public UniformSource {
public:
    ScriptedUniform() = default;
    explicit ScriptedUniform(std::initializer_list<double> values) : values_(values) {}
    explicit ScriptedUniform(const std::vector<double>& values)
        : values_(values.begin(), values.end()) {}
    explicit ScriptedUniform(const QList<double>& values) : values_(values.begin(), values.end()) {}

    void push(double value) { values_.push_back(value); }
    void push(const std::vector<double>& values) {
        values_.insert(values_.end(), values.begin(), values.end());
    }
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

} // namespace karamerio::testing
