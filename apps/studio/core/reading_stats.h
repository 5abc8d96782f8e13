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
};

// One entry per function, in the order the functions first came.
class StatsBook {
public:
    void add(const std::string& function, const std::string& unit, std::optional<double> value);
    void reset() { m_entries.clear(); }
    const std::vector<FunctionStats>& entries() const { return m_entries; }
    const FunctionStats* find(const std::string& function, const std::string& unit) const;

private:
    std::vector<FunctionStats> m_entries;
};

}  // namespace studio
