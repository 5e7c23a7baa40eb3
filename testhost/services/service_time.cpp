/*
 * Calibrates the time-stamp counter and formats durations for reports. Both calibrations sit in
 * function-local statics, so they run once, on first use, and later calls return the stored value.
 */
#include "testhost/services/service_time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace testhost {

double SecondsPerServiceTick() {
    static const double seconds = [] {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        const std::uint64_t first = ServiceTicks();
        Clock::time_point now = start;
        while (now - start < std::chrono::milliseconds(20)) now = Clock::now();
        // The clock is polled for at least 20 ms, which makes the cost of the readings at either
        // end negligible.
        const std::uint64_t ticks = ServiceTicks() - first;
        return std::chrono::duration<double>(now - start).count() /
               static_cast<double>(std::max<std::uint64_t>(ticks, 1));
    }();
    return seconds;
}

std::uint64_t EmptyMeasurementTicks() {
    static const std::uint64_t ticks = [] {
        std::uint64_t fewest = std::numeric_limits<std::uint64_t>::max();
        for (int i = 0; i < 10000; ++i) {
            const std::uint64_t start = ServiceTicks();
            // The minimum is taken because an interruption can only lengthen a span.
            fewest = std::min(fewest, ServiceTicks() - start);
        }
        return fewest;
    }();
    return ticks;
}

std::string DurationText(double seconds, int decimals) {
    char text[32];
    // The unit follows the size: 0.0005 prints as "500.000 us" with three decimals. Nanoseconds
    // ignore `decimals`.
    if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%.*f ms", decimals, seconds * 1e3);
    } else if (seconds >= 1e-6) {
        std::snprintf(text, sizeof text, "%.*f us", decimals, seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    }
    return text;
}

}  // namespace testhost
