#pragma once

// What the benchmarks read about a process from the kernel: CPU time, the
// main thread's voluntary context switches (its wake-ups: each sleep in the
// event loop that ends is one), resident memory. Linux only.

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace karamerio::bench {

inline double monotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// User + system time of this process (all its threads), in seconds.
inline double ownCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// User + system time of another process, from /proc/PID/stat (fields 14 and
// 15, after the command name in parentheses); negative if it cannot be read.
inline double processCpuSeconds(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) {
            ticks += std::strtod(field.c_str(), nullptr);
        }
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A "Key:   value" line of a /proc status file, as a number.
inline long statusValue(const std::string& path, const char* key) {
    std::ifstream status(path);
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':') {
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
        }
    }
    return -1;
}

// The main thread's voluntary context switches so far: the times it went to
// sleep waiting for something (a timer, an event) and was woken again.
inline long mainThreadWakeUps() {
    const std::string pid = std::to_string(::getpid());
    return statusValue("/proc/" + pid + "/task/" + pid + "/status", "voluntary_ctxt_switches");
}

inline long ownStatusKiB(const char* key) {
    return statusValue("/proc/self/status", key);
}

} // namespace karamerio::bench
