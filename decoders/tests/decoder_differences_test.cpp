// Where the VX-90 and the VX-10 series decoders part: the same frame through both sets of tables,
// so a change to the shared skeleton shows at once which decoder it breaks.
#include <gtest/gtest.h>

#include "decoders/common/line_decoder.h"
#include "decoders/tests/decoder_cases.h"
#include "decoders/vx10/vx10_tables.h"
#include "decoders/vx90/vx90_tables.h"
#include "tests/support/meter_frames.h"

namespace decoders {
namespace {

using test::withTerminator;

struct Difference {
    const char* name;
    std::uint8_t status, group, function;
    std::string display;
    std::string vx90;  // expected lines without CR LF
    std::string vx10;
};

const Difference kDifferences[] = {
    // Diode test: function 4 on the VX-90, 20 on the VX-10 series; the extra limit pair (0, 52).
    {"diode function 4", 0, 0, 4, " 0.51234E+0", "DIO, 0.51230E+0", " 0.51200E+0"},
    {"diode function 20", 0, 0, 20, " 0.51234E+0", " 0.51230E+0", "DIO, 0.51200E+0"},
    {"limit (0,52)", 1, 0, 52, " 0.51234E+0", " 5.31000E+7", "DIO, 2.00000E+0"},
    {"normal (0,52)", 0, 0, 52, " 0.51234E+0", " 0.51230E+0", " 0.51200E+0"},
    // Group 0, function 0: always Celsius vs chosen by the unit letter.
    {"(0,0) with C", 0, 0, 0, " 2.34C56E+2", "[C], 0.23450E+2", "[C], 0.23400E+2"},
    {"(0,0) with F", 0, 0, 0, " 2.34F56E+2", "[C], 2.34F50E+2", "[F], 0.23400E+2"},
    {"(0,0) with a digit", 0, 0, 0, " 2.34556E+2", "[C], 2.34550E+2", " 2.34500E+2"},
    // Capacitance: range code by exponent pair vs digit rewrite with a forced "+".
    {"capacitance -7", 0, 0, 8, " 0.12345E-7", "CAP, 1.23400E+1", "CAP, 0.12300E+2"},
    {"capacitance -2", 0, 0, 8, " 0.12345E-2", "CAP, 1.23400E-2", "CAP, 0.12300E+2"},
    {"capacitance +5", 0, 0, 8, " 0.12345E+5", "CAP, 1.23400E+5", "CAP, 0.12300E+4"},
    // Currents: "+0"/"+1" name amperes, anything else no label; AC+DC current is one label.
    {"AC current +0", 0, 2, 1, " 1.23456E+0", "ACA, 1.23450E+0", "ACA, 1.23400E+0"},
    {"AC current +2", 0, 2, 1, " 1.23456E+2", "ACA, 1.23450E+2", " 1.23400E+2"},
    {"AC current -5", 0, 2, 1, " 1.23456E-5", "ACA, 1.23450E-5", "0"},
    {"AC+DC current -4", 0, 2, 3, " 1.23456E-4", "&uA, 1.23450E+2", "&AA, 1.23400E-4"},
    {"AC+DC current +0", 0, 2, 3, " 1.23456E+0", "ADA, 1.23450E+0", "&AA, 1.23400E+0"},
    // Group 8 function 2 and group 32.
    {"percent mA", 0, 8, 2, " 4.56789E+1", "%mA, 4.56780E+1", " 4.56700E+1"},
    {"decibel", 0, 32, 0, " 1.23456E-1", "dBm, 1.23450E+2", "XDB, 1.23400E-1"},
    // Mantissa tail: fifth-decimal rule vs fixed "00".
    {"DC voltage fifth decimal", 0, 0, 6, " 1.23456E+0", "DCV, 1.23456E+0", "DCV, 1.23400E+0"},
    {"14-byte DC voltage", 0, 0, 6, " 1.234", "DCV, 1.234", "DCV, 1.23400"},
    // Limit lines: no (0,7) row, resistance "5.30600", full-scale current texts.
    {"limit AC+DC voltage", 1, 0, 7, " 1.23456E+0", "&VV, 1.00000E+3", "&VV, 5.31000E+7"},
    {"limit resistance", 1, 0, 128, " 1.23456E+0", "OHM, 5.31000E+7", "OHM, 5.30600E+7"},
    {"limit AC current", 1, 2, 1, " 1.23456E-5", "ACA, 1.00000E+1", "ACA, 1.00000E+1"},
    {"limit DC current", 1, 2, 2, "-1.23456E+3", "DCA,-1.00000E+1", "DCA,-1.00000E+1"},
};

TEST(DecoderDifferences, SameFrameThroughBothTableSets) {
    for (const Difference& d : kDifferences) {
        const auto f = support::decoderFrame(d.group, d.function, d.display, d.status);
        LineDecoder vx90(vx90Tables()), vx10(vx10Tables());
        EXPECT_EQ(vx90.decode(f).line, withTerminator(d.vx90)) << "VX-90: " << d.name;
        EXPECT_EQ(vx10.decode(f).line, withTerminator(d.vx10)) << "VX-10: " << d.name;
    }
}

}  // namespace
}  // namespace decoders
