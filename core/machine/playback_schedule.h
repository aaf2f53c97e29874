#pragma once

#include <chrono>
#include <cstdint>

namespace karamerio {

// When the machine's frames are due and when the program wakes up to play
// them, as a pure function of the clock.
//
// Frames keep an exact schedule: frame k (k = 1, 2, ...) of a schedule is due
// at start + k x interval on the monotonic clock, whenever the program gets
// round to it. Wake-ups follow what can be seen instead: at most once a frame
// of the screen while the window is drawn (an interval shorter than the
// screen's period gathers several frames into one wake-up, painted once), at
// most four times a second while it is minimised and nothing is drawn. A
// wake-up plays every frame due by then.
//
// A wake-up that comes late (a loaded machine, a debugger) makes up what it
// missed, up to kLongestStall past the planned time; a later one (a laptop
// that was suspended) drops it and starts a new schedule from now: hours of
// games played in one burst would show nothing and freeze the window.

using Nanoseconds = std::chrono::nanoseconds;

// The screen's refresh rate where the screen does not tell it, and its
// frame period to the nearest nanosecond.
inline constexpr double kFallbackRefreshRate = 60.0; // Hz
inline constexpr Nanoseconds kFallbackScreenPeriod{
    static_cast<std::int64_t>(1e9 / kFallbackRefreshRate + 0.5)};

inline constexpr Nanoseconds kLongestStall = std::chrono::seconds(1);
// The longest sleep while minimised: four wake-ups a second.
inline constexpr Nanoseconds kMinimisedPeriod = std::chrono::milliseconds(250);

struct PlaybackSchedule {
    Nanoseconds start{0}; // frame k is due at start + k x interval
    Nanoseconds interval{std::chrono::milliseconds(1)};
    std::int64_t played = 0; // frames of this schedule played so far
};

// What one wake-up does.
struct WakeUp {
    std::int64_t frames = 0;   // frames to play now, in order
    bool restarted = false;    // a stall too long to make up: the schedule starts again
    PlaybackSchedule schedule; // the schedule once those frames are played
    Nanoseconds next{0};       // when to wake again
};

// How many frames one wake-up gathers when it comes on time: the fewest whose
// span is at least the wake-up period (the screen's period while drawn, a
// quarter second while minimised), and at least one.
std::int64_t framesPerWakeUp(Nanoseconds interval, Nanoseconds screenPeriod, bool minimised);

// When the schedule plans its next wake-up: when the frame that completes the
// next gathering is due.
Nanoseconds plannedWakeUp(const PlaybackSchedule& schedule, Nanoseconds screenPeriod,
                          bool minimised);

// The wake-up at `now`: the frames due by now and not played yet, and when to
// wake next.
WakeUp wakeUpAt(const PlaybackSchedule& schedule, Nanoseconds now, Nanoseconds screenPeriod,
                bool minimised);

} // namespace karamerio
