#include "decoders/vx90/vx90_tables.h"

namespace decoders {
namespace {

constexpr UnitRule kCelsiusShift[] = {{'C', {}}};
constexpr UnitRule kFahrenheitShift[] = {{'F', {}}};

// Capacitance: the exponent pair becomes a range code (the capture program paces by it).
// No row for "-2": that pair, like any other, stays as it is.
constexpr ExponentRule kCapacitanceRange[] = {
    {'-', '7', '+', '1'},
    {'-', '6', '+', '2'},
    {'-', '5', '+', '3'},
    {'-', '4', '+', '4'},
    {'-', '3', '+', '5'},
    {'-', '1', '+', '6'},
};

// Currents: the exponent pair picks the scale; micro- and milliamperes get a new exponent.
// Label columns: AC, DC, AC+DC.
constexpr ExponentRule kCurrentScale[] = {
    {'-', '4', '+', '2', true, {"AuA,", "DuA,", "&uA,"}},
    {'-', '3', '+', '3', true, {"AuA,", "DuA,", "&uA,"}},
    {'-', '2', '+', '1', true, {"AmA,", "DmA,", "&mA,"}},
    {'-', '1', '+', '2', true, {"AmA,", "DmA,", "&mA,"}},
    {{}, {}, {}, {}, true, {"ACA,", "DCA,", "ADA,"}},  // any other pair: amperes
};

// dBm: the exponent is always "+2".
constexpr ExponentRule kDbmExponent[] = {{{}, {}, '+', '2'}};

constexpr LabelRow kLabels[] = {
    {0, 5, "ACV,"},                                  // AC voltage
    {0, 6, "DCV,"},                                  // DC voltage
    {0, 7, "&VV,"},                                  // AC+DC voltage
    {0, 8, "CAP,", {}, kCapacitanceRange},           // capacitance
    {0, 4, "DIO,"},                                  // diode test
    {0, 0, "[C],", kCelsiusShift},                   // temperature, Celsius
    {0, 32, "[C],", kCelsiusShift},                  // temperature, Celsius
    {0, 64, "[F],", kFahrenheitShift},               // temperature, Fahrenheit
    {0, 128, "OHM,"},                                // resistance
    {1, 128, "BUZ,"},                                // continuity
    {2, 1, {}, {}, kCurrentScale, 0},                // AC current
    {2, 2, {}, {}, kCurrentScale, 1},                // DC current
    {2, 3, {}, {}, kCurrentScale, 2},                // AC+DC current
    {4, 0, "FRQ,"},                                  // frequency
    {8, 0, "%dt,"},                                  // duty cycle
    {8, 2, "%mA,"},                                  // percent (mA)
    {32, 0, "dBm,", {}, kDbmExponent},               // level in dBm
};

constexpr std::string_view kFifthDecimalKept[] = {"DCV,", "FRQ,"};

constexpr LayoutItem kPlainLayout[] = {
    chr(8), chr(9), chr(10), chr(11), chr(12), chr(13), chr(14), chr(15), chr(16), chr(17), chr(18),
};
// Capacitance drops the first digit, moves the point one place right and pads with "0".
constexpr LayoutItem kCapacitanceLayout[] = {
    chr(8), chr(11), chr(10), chr(12), chr(13), chr(14), chr(15), fixed("0"), chr(16), chr(17),
    chr(18),
};
constexpr LayoutRow kLayouts[] = {{"CAP,", kCapacitanceLayout}};

// Full-scale current texts stand for the limit of the AC and DC current functions.
constexpr LimitRow kLimits[] = {
    {0, 4, "DIO,", false, true, "2.00000E+0"},
    {1, 128, "BUZ,", false, true, "5.31000E+2"},
    {0, 8, "CAP,", false, true, "9.99900E+6"},
    {16, 16, "[F],-2.53800E+3", false, false, {}},
    {3, 16, "[F],-2.53800E+3", false, false, {}},
    {2, 1, "ACA, 1.00000E+1", false, false, {}},
    {2, 2, "DCA,", false, true, "1.00000E+1"},
    {0, 6, "DCV,", false, true, "1.00000E+3"},
    {0, 5, "ACV,", false, true, "1.00000E+3"},
    {0, 7, "&VV,", false, true, "1.00000E+3"},
};

constexpr DecoderTables kTables{
    kLabels,
    {true, kFifthDecimalKept, '0'},
    kLayouts,
    kPlainLayout,
    kLimits,
    {0, 0, {}, true, true, "5.31000E+7"},
};

}  // namespace

const DecoderTables& vx90Tables() { return kTables; }

}  // namespace decoders
