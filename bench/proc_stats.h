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
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

// Fields 3 onwards of a /proc/.../stat file (after the command name in
// parentheses, which may hold spaces); empty if it cannot be read.
inline std::vector<std::string> statFields(const std::string& path) {
    std::ifstream stat(path);
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size()) {
        return fields;
    }
    std::istringstream words(text.substr(close + 2));
    for (std::string word; words >> word;) {
        fields.push_back(word);
    }
    return fields;
}

// Field n (counted from 1, as proc(5) counts) of those, as a number.
inline double statField(const std::vector<std::string>& fields, std::size_t n) {
    return n >= 3 && n - 3 < fields.size() ? std::strtod(fields[n - 3].c_str(), nullptr) : -1.0;
}

// User + system time of another process (fields 14 and 15), in seconds;
// negative if it cannot be read.
inline double processCpuSeconds(long pid) {
    const std::vector<std::string> fields = statFields("/proc/" + std::to_string(pid) + "/stat");
    if (fields.size() < 13) {
        return -1.0;
    }
    return (statField(fields, 14) + statField(fields, 15)) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// When this process started, in seconds since boot (field 22).
inline double processStartSinceBoot() {
    return statField(statFields("/proc/self/stat"), 22) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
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
