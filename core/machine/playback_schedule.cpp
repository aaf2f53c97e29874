/*
 * Works out from the clock how many frames are due and when to wake next; wakeUpAt returns an
 * updated schedule, which the caller must pass to its next call.
 */
#include "core/machine/playback_schedule.h"

#include <algorithm>

namespace karamerio {

std::int64_t framesPerWakeUp(Nanoseconds interval, Nanoseconds screenPeriod, bool minimised) {
    const Nanoseconds period = minimised ? std::max(kMinimisedPeriod, screenPeriod) : screenPeriod;
    // An interval of zero or less counts as 1 ns, which keeps the division valid. A 1 ms interval
    // on a 16,666,667 ns screen period gives 17 frames.
    const std::int64_t step = std::max<std::int64_t>(1, interval.count());
    // Rounded up, so that wake-ups never come more often than the period.
    return std::max<std::int64_t>(1, (period.count() + step - 1) / step);
}

Nanoseconds plannedWakeUp(const PlaybackSchedule& schedule, Nanoseconds screenPeriod,
                          bool minimised) {
    const std::int64_t gathered = framesPerWakeUp(schedule.interval, screenPeriod, minimised);
    return schedule.start + (schedule.played + gathered) * schedule.interval;
}

WakeUp wakeUpAt(const PlaybackSchedule& schedule, Nanoseconds now, Nanoseconds screenPeriod,
                bool minimised) {
    WakeUp wake;
    if (now - plannedWakeUp(schedule, screenPeriod, minimised) > kLongestStall) {
        wake.restarted = true;
        wake.schedule = {now, schedule.interval, 0};
    } else {
        const std::int64_t step = std::max<std::int64_t>(1, schedule.interval.count());
        const std::int64_t due = now > schedule.start ? (now - schedule.start).count() / step : 0;
        // A clock behind the start, or frames already played ahead, gives zero frames, never a
        // negative count.
        wake.frames = std::max<std::int64_t>(0, due - schedule.played);
        wake.schedule = schedule;
        wake.schedule.played += wake.frames;
    }
    wake.next = plannedWakeUp(wake.schedule, screenPeriod, minimised);
    return wake;
}

} // namespace karamerio
