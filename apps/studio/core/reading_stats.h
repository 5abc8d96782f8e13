#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Statistics of readings per function since the last reset. Plain C++.
namespace studio {

// Count, extremes, mean and standard deviation in one pass (Welford's method), stable for
// long runs of nearly equal values.
class RunningStats {
public:
    void add(double x);
    long count() const { return m_count; }
    double min() const { return m_min; }
    double max() const { return m_max; }
    double mean() const { return m_mean; }
    // The sample standard deviation (n - 1); 0 below two values.
    double stddev() const;

private:
    long m_count = 0;
    double m_min = 0.0;
    double m_max = 0.0;
    double m_mean = 0.0;
    double m_m2 = 0.0;
};

struct FunctionStats {
    std::string function;  // as shown: "DC voltage"
    std::string unit;
    RunningStats values;
    long overRange = 0;    // readings without a value
    // The finest resolution of the readings with a value (TypedReading::resolution, the power
    // of ten of the last digit in `unit`); none while no reading with a value gave one.
    std::optional<int> resolution;
};

// One entry per function, in the order the functions first came.
class StatsBook {
public:
    // `resolution`: the reading's (TypedReading::resolution); kept only with a value.
    void add(const std::string& function, const std::string& unit, std::optional<double> value,
             std::optional<int> resolution = std::nullopt);
    void reset() { m_entries.clear(); }
    const std::vector<FunctionStats>& entries() const { return m_entries; }
    const FunctionStats* find(const std::string& function, const std::string& unit) const;

private:
    std::vector<FunctionStats> m_entries;
};

// A row of statistics as text, every value in the one prefix that suits the row's extremes at
// its resolution (siPrefixFor with FunctionStats::resolution; without one, the resolution
// impliedResolution() gives for the extremes): "46.93 µF", never "4.693e-05 mF".
struct FunctionStatsText {
    std::string unit;  // with the row's prefix: "mV"; the unit alone when it takes none ("°C")
    std::string min;   // to the resolution; empty without a value
    std::string max;
    // The mean and the standard deviation get one digit more than the resolution: averages of
    // many readings are known finer than any one reading, and one digit shows that without
    // pretending more. The standard deviation is empty below two values.
    std::string mean;
    std::string stddev;
};

FunctionStatsText statsText(const FunctionStats& entry);

}  // namespace studio
