// The console reporter of the benchmark programs that end with a table of ratios: it shows the runs as
// usual and keeps what each benchmark measured, by its name. With repetitions
// (--benchmark_repetitions, best with --benchmark_enable_random_interleaving so that both sides of a ratio
// meet the same noise) it keeps their median, otherwise the one run: on a shared machine a single slow
// repetition would otherwise decide a ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

class MedianReporter : public benchmark::ConsoleReporter {
  public:
    // The name a measure is kept under: the full run name ("EncodingToHex/4096", with "/real_time" for a
    // benchmark timed in real time), or only the name it was registered under.
    enum class Key { FullName, RegisteredName };
    explicit MedianReporter(Key key = Key::FullName) : key_(key) {}

    struct Measure {
        double seconds = 0;         // real time per iteration
        double itemsPerSecond = 0;  // 0 when the benchmark counts no items
        double hostSeconds = 0;     // per iteration inside the host's services (counter "host_s"), if measured
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            if (!median && run.iterations <= 0) continue;
            const std::string name = key_ == Key::FullName ? run.run_name.str() : run.run_name.function_name;
            if (median) {
                medians_.insert(name);
            } else if (medians_.count(name) != 0) {
                continue;
            }
            Measure& measure = measures_[name];
            measure.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto items = run.counters.find("items_per_second");
            measure.itemsPerSecond = items != run.counters.end() ? items->second.value : 0;
            const auto host = run.counters.find("host_s");
            measure.hostSeconds = host != run.counters.end() ? host->second.value : 0;
        }
    }

    // What the benchmark of this name measured, or null when it did not run.
    const Measure* Find(const std::string& name) const {
        const auto found = measures_.find(name);
        return found != measures_.end() ? &found->second : nullptr;
    }

    // Every benchmark's items per second, by name.
    std::map<std::string, double> ItemRates() const {
        std::map<std::string, double> rates;
        for (const auto& [name, measure] : measures_) rates[name] = measure.itemsPerSecond;
        return rates;
    }

    // Every benchmark's seconds per iteration, by name.
    std::map<std::string, double> Seconds() const {
        std::map<std::string, double> seconds;
        for (const auto& [name, measure] : measures_) seconds[name] = measure.seconds;
        return seconds;
    }

  private:
    Key key_;
    std::map<std::string, Measure> measures_;
    std::set<std::string> medians_;
};

}  // namespace bench
