#include "decoders/vx10/vx10_tables.h"

namespace decoders {
namespace {

constexpr UnitRule kCelsiusShift[] = {{'C', {}}};
constexpr UnitRule kFahrenheitShift[] = {{'F', {}}};
// Function 0 carries no unit of its own: the letter decides, "C" first, then "F".
constexpr UnitRule kUnitByLetter[] = {{'C', "[C],"}, {'F', "[F],"}};

// Capacitance: the exponent sign is forced to "+" and the digit d becomes 9 - d (nanofarads).
constexpr ExponentRule kCapacitanceExponent[] = {
    {{}, '8', '+', '1'},
    {{}, '7', '+', '2'},
    {{}, '6', '+', '3'},
    {{}, '5', '+', '4'},
    {{}, '4', '+', '5'},
    {{}, '3', '+', '6'},
    {{}, {}, '+', {}},  // any other digit stays, the sign is still forced
};

// Currents: label columns AC, DC. Any other pair leaves the label empty.
constexpr ExponentRule kCurrentScale[] = {
    {'-', '4', '+', '2', true, {"AuA,", "DuA,"}},
    {'-', '3', '+', '3', true, {"AuA,", "DuA,"}},
    {'-', '2', '+', '1', true, {"AmA,", "DmA,"}},
    {'-', '1', '+', '2', true, {"AmA,", "DmA,"}},
    {'+', '0', {}, {}, true, {"ACA,", "DCA,"}},
    {'+', '1', {}, {}, true, {"ACA,", "DCA,"}},
};

constexpr LabelRow kLabels[] = {
    {0, 5, "ACV,"},                                  // AC voltage
    {0, 6, "DCV,"},                                  // DC voltage
    {0, 7, "&VV,"},                                  // AC+DC voltage
    {0, 8, "CAP,", {}, kCapacitanceExponent},        // capacitance
    {0, 20, "DIO,"},                                 // diode test
    {0, 0, {}, kUnitByLetter},                       // temperature, unit by letter
    {0, 32, "[C],", kCelsiusShift},                  // temperature, Celsius
    {0, 64, "[F],", kFahrenheitShift},               // temperature, Fahrenheit
    {0, 128, "OHM,"},                                // resistance
    {1, 128, "BUZ,"},                                // continuity
    {2, 1, {}, {}, kCurrentScale, 0},                // AC current
    {2, 2, {}, {}, kCurrentScale, 1},                // DC current
    {2, 3, "&AA,"},                                  // AC+DC current
    {4, 0, "FRQ,"},                                  // frequency
    {8, 0, "%dt,"},                                  // duty cycle
    {32, 0, "XDB,"},                                 // decibel level
};

// Four digits from the display; the mantissa ends in a fixed "00", characters 14 and 15 unused.
constexpr LayoutItem kLayout[] = {
    chr(8), chr(9), chr(10), chr(11), chr(12), chr(13), fixed("00"), chr(16), chr(17), chr(18),
};

constexpr LimitRow kLimits[] = {
    {0, 20, "DIO,", false, true, "2.00000E+0"},
    {0, 52, "DIO,", false, true, "2.00000E+0"},
    {1, 128, "BUZ,", false, true, "5.31000E+2"},
    {0, 8, "CAP,", false, true, "9.99900E+6"},
    {16, 16, "[F],-2.53800E+3", false, false, {}},
    {3, 16, "[F],-2.53800E+3", false, false, {}},
    {2, 1, "ACA, 1.00000E+1", false, false, {}},
    {2, 2, "DCA,", false, true, "1.00000E+1"},
    {0, 6, "DCV,", false, true, "1.00000E+3"},
    {0, 5, "ACV,", false, true, "1.00000E+3"},
    {0, 128, "OHM,", false, true, "5.30600E+7"},
};

constexpr DecoderTables kTables{
    kLabels, {}, {}, kLayout, kLimits, {0, 0, {}, true, true, "5.31000E+7"},
};

}  // namespace

const DecoderTables& vx10Tables() { return kTables; }

}  // namespace decoders
