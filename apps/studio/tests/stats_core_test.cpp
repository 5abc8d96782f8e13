// The statistics of readings, the SI prefixes and the writing of values to the meter's
// resolution: plain C++.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "apps/studio/core/reading_stats.h"
#include "apps/studio/core/si_prefix.h"
#include "apps/studio/core/value_format.h"

namespace studio {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const std::string kDash(kNoNumber);

// The prefix of a power of ten, as siPrefixFor gives it.
SiPrefix prefixOf(int exponent) {
    static const char* const kSymbols[] = {"p", "n", "µ", "m", "", "k", "M", "G"};
    return {std::pow(10.0, -exponent), kSymbols[exponent / 3 + 4], exponent};
}

TEST(RunningStats, MatchesTheTwoPassFormulasAndStaysStable) {
    struct Case {
        std::vector<double> values;
        double mean, stddev;
    };
    const Case cases[] = {
        {{}, 0.0, 0.0},
        {{5.0}, 5.0, 0.0},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 5.0, std::sqrt(32.0 / 7.0)},
        // Large offset, small spread: the naive sum-of-squares loses every digit here.
        {{1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16}, 1e9 + 10, std::sqrt(90.0 / 3.0)},
    };
    for (const Case& c : cases) {
        RunningStats s;
        for (double v : c.values) s.add(v);
        EXPECT_EQ(s.count(), static_cast<long>(c.values.size()));
        EXPECT_NEAR(s.mean(), c.mean, 1e-6);
        EXPECT_NEAR(s.stddev(), c.stddev, 1e-6);
    }
    RunningStats s;
    s.add(std::numeric_limits<double>::quiet_NaN());
    s.add(-3.0);
    s.add(8.0);
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(s.min(), -3.0);
    EXPECT_EQ(s.max(), 8.0);
}

TEST(StatsBook, KeepsOneEntryPerFunctionUntilReset) {
    StatsBook book;
    book.add("DC voltage", "V", 1.0);
    book.add("resistance", "Ω", std::nullopt);
    book.add("DC voltage", "V", 3.0);
    ASSERT_EQ(book.entries().size(), 2u);
    EXPECT_EQ(book.find("DC voltage", "V")->values.mean(), 2.0);
    EXPECT_EQ(book.find("resistance", "Ω")->overRange, 1);
    book.reset();
    EXPECT_TRUE(book.entries().empty());
}

TEST(StatsBook, KeepsTheFinestResolutionOfTheReadingsWithAValue) {
    StatsBook book;
    book.add("DC voltage", "V", 1.2345, -4);
    EXPECT_EQ(book.find("DC voltage", "V")->resolution, -4);
    book.add("DC voltage", "V", 0.012345, -6);                // a lower range: finer digits
    book.add("DC voltage", "V", 2.345, -3);                   // a higher one: the finest stays
    book.add("DC voltage", "V", std::nullopt, std::nullopt);  // over range
    book.add("DC voltage", "V", 1.0);                         // a reading without one
    const FunctionStats* volts = book.find("DC voltage", "V");
    EXPECT_EQ(volts->resolution, -6);
    EXPECT_EQ(volts->values.count(), 4);
    EXPECT_EQ(volts->overRange, 1);
    // Over range only: no resolution. A function's own resolution, not another's.
    book.add("resistance", "Ω", std::nullopt, -1);
    book.add("capacitance", "F", 4.7e-7, -10);
    EXPECT_EQ(book.find("resistance", "Ω")->resolution, std::nullopt);
    EXPECT_EQ(book.find("capacitance", "F")->resolution, -10);
    EXPECT_EQ(book.find("DC voltage", "V")->resolution, -6);
    book.reset();
    book.add("DC voltage", "V", 1.0);
    EXPECT_EQ(book.find("DC voltage", "V")->resolution, std::nullopt);
}

TEST(StatsBook, RowsReadInOnePrefixToTheResolution) {
    struct Case {
        const char* what;
        const char* unit;
        std::vector<double> values;
        std::optional<int> resolution;
        FunctionStatsText text;
    };
    const std::optional<int> none;
    const Case cases[] = {
        // The report: 0.001150074 A as raw digits. A mean and a deviation get one digit more.
        {"A", "A", {1.15e-3, 1.152e-3, 1.148e-3}, -6, {"mA", "1.148", "1.152", "1.1500", "0.0020"}},
        // "4.693e-05 mF" before.
        {"capacitance", "F", {4.693e-5}, -8, {"µF", "46.93", "46.93", "46.930", ""}},
        {"zero", "V", {0.0, 0.0}, -3, {"V", "0.000", "0.000", "0.0000", "0.0000"}},
        {"negative", "V", {-0.0123, -0.0456}, -4, {"mV", "-45.6", "-12.3", "-28.95", "23.55"}},
        {"no prefix", "°C", {25.3, 25.5}, -1, {"°C", "25.3", "25.5", "25.40", "0.14"}},
        // Autoranging: the finest resolution for the whole row.
        {"two ranges", "V", {0.5, 0.012}, -6, {"mV", "12.000", "500.000", "256.0000", "345.0681"}},
        {"megahertz", "Hz", {2.5e6}, 1, {"MHz", "2.50000", "2.50000", "2.500000", ""}},
        // A value that rounds up into the next prefix at the resolution.
        {"at the boundary", "V", {0.9999996}, -6, {"V", "1.000000", "1.000000", "0.9999996", ""}},
        // Without a resolution: five significant digits of the largest value.
        {"none", "V", {1, 2, 3, 4, 5}, none, {"V", "1.0000", "5.0000", "3.00000", "1.58114"}},
        {"zero, no resolution", "V", {0.0}, none, {"V", "0", "0", "0.0", ""}},
        {"no value", "V", {}, -3, {"V", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        StatsBook book;
        for (double v : c.values) book.add(c.what, c.unit, v, c.resolution);
        if (c.values.empty()) book.add(c.what, c.unit, std::nullopt);
        const FunctionStatsText t = statsText(book.entries().at(0));
        EXPECT_EQ(t.unit, c.text.unit) << c.what;
        EXPECT_EQ(t.min, c.text.min) << c.what;
        EXPECT_EQ(t.max, c.text.max) << c.what;
        EXPECT_EQ(t.mean, c.text.mean) << c.what;
        EXPECT_EQ(t.stddev, c.text.stddev) << c.what;
    }
}

TEST(SiPrefix, PutsTheLargestValueBetweenOneAndAThousand) {
    struct Case {
        double magnitude;
        const char* unit;
        const char* symbol;
        double factor;
    };
    const Case cases[] = {
        {4.7e-8, "F", "n", 1e9},  {0.012345, "A", "m", 1e3}, {230.1, "V", "", 1.0},
        {4710.0, "Ω", "k", 1e-3}, {2.5e6, "Hz", "M", 1e-6},  {1e-15, "F", "p", 1e12},
        {25.0, "°C", "", 1.0},    {0.0, "V", "", 1.0},       {5e-4, "%", "", 1.0},
    };
    for (const Case& c : cases) {
        const SiPrefix p = siPrefixFor(c.magnitude, c.unit);
        EXPECT_EQ(p.symbol, c.symbol) << c.magnitude << " " << c.unit;
        EXPECT_DOUBLE_EQ(p.factor, c.factor) << c.magnitude << " " << c.unit;
    }
}

TEST(SiPrefix, ToAResolutionRoundsFirstAndNeverNeedsNegativeDecimals) {
    struct Case {
        double magnitude;
        const char* unit;
        std::optional<int> resolution;
        const char* symbol;
        int exponent;
    };
    const std::optional<int> none;
    const Case cases[] = {
        {0.012345, "A", -6, "m", -3},
        {4.693e-5, "F", -8, "µ", -6},
        {0.001, "V", -6, "m", -3},  // exactly at a boundary
        {1000.0, "Ω", -1, "k", 3},
        // Rounded to the resolution first: 0.9999996 V at 1 µV is 1.000000 V.
        {0.9999996, "V", -6, "", 0},
        {0.9999994, "V", -6, "m", -3},
        {999.96, "Ω", -1, "k", 3},
        {999.96, "Ω", -2, "", 0},
        // 0.12 mV, not 120 µV with 10 µV digits; 0.02 kHz with 10 Hz digits, as the meter.
        {0.000123, "V", -5, "m", -3},
        {20.0, "Hz", 1, "k", 3},
        // Zero as a meter shows it: the resolution with 1 to 3 decimals.
        {0.0, "V", -3, "", 0},
        {0.0, "V", -4, "m", -3},
        {0.0, "A", -7, "µ", -6},
        {0.0, "Hz", 0, "k", 3},
        {0.0, "F", -12, "n", -9},
        {0.0004, "V", -3, "", 0},  // rounds to 0.000 V
        // The ends of the prefixes.
        {1e-15, "F", -18, "p", -12},
        {5e12, "Hz", 6, "G", 9},
        {2.5e9, "Hz", 3, "G", 9},
        // Units without prefixes, a magnitude that is no number, no resolution.
        {0.0123, "°C", -4, "", 0},
        {0.5, "%", -1, "", 0},
        {0.5, "", -3, "", 0},
        {kNaN, "V", -3, "", 0},
        {kInf, "V", -3, "", 0},
        {4.7e-8, "F", none, "n", -9},
        // Resolutions no meter has do not overflow.
        {1.0, "V", 1000000, "G", 9},
        {1.0, "V", -1000000, "", 0},
    };
    for (const Case& c : cases) {
        const SiPrefix p = siPrefixFor(c.magnitude, c.unit, c.resolution);
        EXPECT_EQ(p.symbol, c.symbol) << c.magnitude << " " << c.unit;
        EXPECT_EQ(p.exponent, c.exponent) << c.magnitude << " " << c.unit;
        EXPECT_DOUBLE_EQ(p.factor, std::pow(10.0, -c.exponent)) << c.magnitude << " " << c.unit;
    }
}

TEST(ValueFormat, WritesToTheResolutionInTheGivenPrefix) {
    struct Case {
        double value;
        int resolution;
        int prefixExponent;
        const char* text;
    };
    const Case cases[] = {
        {0.001150074, -6, -3, "1.150"},
        {0.012345, -6, -3, "12.345"},
        {-4.5678e-4, -8, -6, "-456.78"},
        {4.7e-7, -10, -9, "470.0"},
        {4.693e-5, -8, -6, "46.93"},
        {1.23456, -5, 0, "1.23456"},
        {0.1 + 0.2, -2, 0, "0.30"},
        {0.001, -6, -3, "1.000"},
        {999.9996, -3, 0, "1000.000"},
        {47.0, 0, 0, "47"},
        {25.3, -1, 0, "25.3"},
        // Negatives; no "-0.000" for a value that rounds to zero, nor for -0.
        {-1.0, -3, -3, "-1000"},
        {-123.456, -3, 3, "-0.123456"},
        {-0.0004, -3, 0, "0.000"},
        {-0.0, -3, 0, "0.000"},
        {0.0, -3, -3, "0"},
        {0.0, -6, -3, "0.000"},
        // A resolution coarser than the prefix's unit: rounded to it, no point.
        {1234.5, 1, 0, "1230"},
        {1234.5, 1, 3, "1.23"},
        {0.5, 0, -3, "1000"},
        // At most 9 decimals, at most 15 significant digits.
        {1.0, -15, 0, "1.000000000"},
        {1e-20, -22, -12, "0.000000010"},
        {2.5e9, 3, 9, "2.500000"},
        {123456789012345678.0, 0, 9, "123456789.012346"},
        // No number to show: a placeholder.
        {123456789012345678.0, 0, 0, kDash.c_str()},
        {1e300, 0, 9, kDash.c_str()},
        {kNaN, -3, 0, kDash.c_str()},
        {kInf, -3, 0, kDash.c_str()},
        {-kInf, -3, -3, kDash.c_str()},
        {std::numeric_limits<double>::denorm_min(), -3, 0, "0.000"},
        {std::numeric_limits<double>::max(), 0, 9, kDash.c_str()},
        {1.0, 1000000, 0, "0"},
    };
    for (const Case& c : cases) {
        const SiPrefix p = prefixOf(c.prefixExponent);
        EXPECT_EQ(formatValue(c.value, c.resolution, p), c.text)
            << c.value << " at " << c.resolution << " in " << p.symbol;
    }
    EXPECT_EQ(decimalsFor(-6, prefixOf(-3)), 3);
    EXPECT_EQ(decimalsFor(1, prefixOf(0)), 0);
    EXPECT_EQ(decimalsFor(-30, prefixOf(0)), kMostDecimals);
}

TEST(ValueFormat, AQuantityTakesTheSuitingPrefixAndItsUnit) {
    const std::optional<int> none;
    EXPECT_EQ(formatQuantity(0.012345, -6, "A"), "12.345 mA");
    EXPECT_EQ(formatQuantity(-4.5678e-4, -8, "A"), "-456.78 µA");
    EXPECT_EQ(formatQuantity(4.7e-7, -10, "F"), "470.0 nF");
    EXPECT_EQ(formatQuantity(4710.0, 0, "Ω"), "4.710 kΩ");
    EXPECT_EQ(formatQuantity(25.3, -1, "°C"), "25.3 °C");
    EXPECT_EQ(formatQuantity(0.5, -2, ""), "0.50");
    EXPECT_EQ(formatQuantity(-0.0000004, -6, "V"), "0.000 mV");
    EXPECT_EQ(formatQuantity(230.1, none, "V"), "230.10 V");
    EXPECT_EQ(formatQuantity(0.0, none, "V"), "0 V");
    EXPECT_EQ(formatQuantity(kNaN, -3, "V"), kDash + " V");
    EXPECT_EQ(formatQuantity(kInf, -3, ""), kDash);
}

TEST(ValueFormat, ImpliedResolutionKeepsFiveSignificantDigits) {
    EXPECT_EQ(impliedResolution(230.1), -2);
    EXPECT_EQ(impliedResolution(1.0), -4);
    EXPECT_EQ(impliedResolution(1000.0), -1);
    EXPECT_EQ(impliedResolution(999.99), -2);
    EXPECT_EQ(impliedResolution(0.001), -7);
    EXPECT_EQ(impliedResolution(0.0), std::nullopt);
    EXPECT_EQ(impliedResolution(kNaN), std::nullopt);
    EXPECT_EQ(impliedResolution(kInf), std::nullopt);
}

}  // namespace
}  // namespace studio
