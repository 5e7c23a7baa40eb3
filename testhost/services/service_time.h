// The time spent inside the host's services, for the benchmarks that report the host's share of a call
// apart from the plug-in's own. Off by default; while a SimHost measures it (MeasureServiceTime), every
// service reads the processor's time-stamp counter on entry and on return, and adds the difference less
// the readings' own cost inside it. It changes nothing that a service does.
//
// That cost is known only roughly: two readings with nothing between them are some 20 to 40 cycles apart,
// but around work of a few nanoseconds or more most of it overlaps the work. Half of the empty span is
// taken off each measured call, which leaves each within a few nanoseconds; the benchmarks print a check,
// a loop of nothing but services, whose measured share beside its whole time shows how close it comes.
#pragma once

#include <x86intrin.h>

#include <cstdint>
#include <string>

namespace testhost {

// Unfenced: a fence costs more than most services take, and moves their time more than it pins it.
inline std::uint64_t ServiceTicks() { return __rdtsc(); }

// Seconds per tick of ServiceTicks, measured once against the steady clock (a few milliseconds).
double SecondsPerServiceTick();
// The fewest ticks between two readings with nothing between them.
std::uint64_t EmptyMeasurementTicks();

struct ServiceTime {
    double seconds = 0;       // inside services, less the measurements' own cost
    std::uint64_t calls = 0;  // service calls measured
};

// A time for reports: "12.3 ns", "4.567 us", "1.234 ms" (`decimals` after the point for us and ms).
std::string DurationText(double seconds, int decimals = 3);

}  // namespace testhost
