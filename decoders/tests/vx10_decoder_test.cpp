/*
 * Checks the vx10 tables as run through the shared LineDecoder. Each case gives a name, a status
 * byte, a group and function pair, the display text and the line expected back. The label groups
 * cover table rows, temperature unit letters, capacitance exponent digits and current scales, and
 * status 1 selects the limit table. The held-line test uses one decoder across calls, since a
 * limit line is returned again by the next decode. A seeded random property shows that bytes 14
 * and 15 of a frame never change what comes out.
 */
#include <gtest/gtest.h>

#include <random>

#include "decoders/common/line_decoder.h"
#include "decoders/tests/decoder_cases.h"
#include "decoders/vx10/vx10_tables.h"
#include "tests/support/meter_frames.h"

namespace decoders {
namespace {

using test::expectCases;

// vx10 keeps three decimals and pads with zeros, so " 1.23456E+0" under (0,6) gives "DCV,
// 1.23400E+0". A pair with no label row still prints the truncated value, led by its sign
// character, with no label.
TEST(Vx10Labels, EveryRowOfTheLabelTable) {
    expectCases(vx10Tables(), {
        {"AC voltage", 0, 0, 5, " 1.23456E+0", "ACV, 1.23400E+0"},
        {"DC voltage", 0, 0, 6, " 1.23456E+0", "DCV, 1.23400E+0"},
        {"AC+DC voltage", 0, 0, 7, "-1.23456E+0", "&VV,-1.23400E+0"},
        {"diode", 0, 0, 20, " 0.51234E+0", "DIO, 0.51200E+0"},
        {"resistance", 0, 0, 128, " 1.00059E+3", "OHM, 1.00000E+3"},
        {"continuity", 0, 1, 128, " 0.01234E+2", "BUZ, 0.01200E+2"},
        {"AC+DC current keeps its exponent", 0, 2, 3, " 1.23456E-4", "&AA, 1.23400E-4"},
        {"frequency", 0, 4, 0, " 5.99999E+1", "FRQ, 5.99900E+1"},
        {"duty cycle", 0, 8, 0, " 5.00009E+1", "%dt, 5.00000E+1"},
        {"decibel keeps its exponent", 0, 32, 0, " 1.23456E-1", "XDB, 1.23400E-1"},
        {"(8,2) has no row", 0, 8, 2, " 1.23456E+1", " 1.23400E+1"},
        {"(0,52) has no label row", 0, 0, 52, " 0.51234E+0", " 0.51200E+0"},
        {"14 bytes: no exponent", 0, 0, 6, " 1.234", "DCV, 1.23400"},
    });
}

// Under function 0 a C or F in the mantissa picks the label and shifts the digits right behind a
// new leading 0, so " 2.34C56E+2" gives "[C], 0.23400E+2". Functions 32 and 64 keep their own
// label, and a letter for the other unit is left in place. A '-' after the point replaces the
// value with fixed text.
TEST(Vx10Labels, TemperatureByUnitLetter) {
    expectCases(vx10Tables(), {
        {"function 0, C", 0, 0, 0, " 2.34C56E+2", "[C], 0.23400E+2"},
        {"function 0, F", 0, 0, 0, "-2.34F56E+2", "[F],-0.23400E+2"},
        {"function 0, digit: no label", 0, 0, 0, " 2.34556E+2", " 2.34500E+2"},
        {"function 0, C then F: two shifts", 0, 0, 0, " 1.2FC56E+0", "[F], 0.01200E+0"},
        {"function 32, C", 0, 0, 32, " 2.34C56E+2", "[C], 0.23400E+2"},
        {"function 32, digit keeps label", 0, 0, 32, " 2.34556E+2", "[C], 2.34500E+2"},
        {"function 64, F", 0, 0, 64, " 2.34F56E+2", "[F], 0.23400E+2"},
        {"function 64, C: no shift", 0, 0, 64, " 2.34C56E+2", "[F], 2.34C00E+2"},
        {"celsius substitution", 0, 0, 32, " 1.-2300E+0", "[C], 1.26600E+3"},
        {"fahrenheit substitution", 0, 0, 64, "-1.-2300E+0", "[F],-2.53800E+3"},
    });
}

// Exponent digits 3 to 8 become 9 minus the digit (E-7 gives E+2, E-3 gives E+6), and the sign is
// always written as +. E+5 is rewritten the same way to E+4. In 14-byte frames the + follows the
// padding.
TEST(Vx10Labels, CapacitanceExponentDigit) {
    expectCases(vx10Tables(), {
        {"8", 0, 0, 8, " 0.12345E-8", "CAP, 0.12300E+1"},
        {"7", 0, 0, 8, " 0.12345E-7", "CAP, 0.12300E+2"},
        {"6", 0, 0, 8, " 0.12345E-6", "CAP, 0.12300E+3"},
        {"5", 0, 0, 8, " 0.12345E-5", "CAP, 0.12300E+4"},
        {"4", 0, 0, 8, " 0.12345E-4", "CAP, 0.12300E+5"},
        {"3", 0, 0, 8, " 0.12345E-3", "CAP, 0.12300E+6"},
        {"9 stays, sign forced", 0, 0, 8, " 0.12345E-9", "CAP, 0.12300E+9"},
        {"2 stays, sign forced", 0, 0, 8, " 0.12345E-2", "CAP, 0.12300E+2"},
        {"positive pair rewritten too", 0, 0, 8, " 0.12345E+5", "CAP, 0.12300E+4"},
        {"14 bytes: forced + after 00", 0, 0, 8, " 0.123", "CAP, 0.12300+"},
    });
}

// Exponents -4 and -3 give micro labels with 6 added (-4 gives +2), and -2 and -1 give milli
// labels with 3 added (-1 gives +2). Exponents +0 and +1 keep the plain label, AC +2 has none, and
// AC -5 is rejected as "0".
TEST(Vx10Labels, CurrentScales) {
    expectCases(vx10Tables(), {
        {"AC -4", 0, 2, 1, " 1.23456E-4", "AuA, 1.23400E+2"},
        {"AC -3", 0, 2, 1, " 1.23456E-3", "AuA, 1.23400E+3"},
        {"AC -2", 0, 2, 1, " 1.23456E-2", "AmA, 1.23400E+1"},
        {"AC -1", 0, 2, 1, " 1.23456E-1", "AmA, 1.23400E+2"},
        {"AC +0", 0, 2, 1, " 1.23456E+0", "ACA, 1.23400E+0"},
        {"AC +1", 0, 2, 1, " 1.23456E+1", "ACA, 1.23400E+1"},
        {"AC +2: no label", 0, 2, 1, " 1.23456E+2", " 1.23400E+2"},
        {"AC -5: no label, negative exponent", 0, 2, 1, " 1.23456E-5", "0"},
        {"DC -4", 0, 2, 2, "-1.23456E-4", "DuA,-1.23400E+2"},
        {"DC -3", 0, 2, 2, " 1.23456E-3", "DuA, 1.23400E+3"},
        {"DC -2", 0, 2, 2, " 1.23456E-2", "DmA, 1.23400E+1"},
        {"DC -1", 0, 2, 2, " 1.23456E-1", "DmA, 1.23400E+2"},
        {"DC +0", 0, 2, 2, " 1.23456E+0", "DCA, 1.23400E+0"},
        {"DC +1", 0, 2, 2, " 1.23456E+1", "DCA, 1.23400E+1"},
        {"14 bytes: no label", 0, 2, 2, " 1.234", " 1.23400"},
    });
}

// Status 1 replaces the digits with a fixed value for the pair. Where the display sign is '-', the
// limit value is negative in these cases. (0,52), which has no label row, is labelled DIO here.
// Pairs without a limit row fall back to 5.31000E+7 with whatever label the pair has.
TEST(Vx10LimitLine, EveryRowOfTheLimitTable) {
    expectCases(vx10Tables(), {
        {"diode", 1, 0, 20, " ????????", "DIO, 2.00000E+0"},
        {"(0,52)", 1, 0, 52, "-1.23456E+0", "DIO,-2.00000E+0"},
        {"continuity", 1, 1, 128, " 1.23456E+0", "BUZ, 5.31000E+2"},
        {"capacitance", 1, 0, 8, " 1.23456E-7", "CAP, 9.99900E+6"},
        {"(16,16)", 1, 16, 16, " 1.23456E+0", "[F],-2.53800E+3"},
        {"(3,16)", 1, 3, 16, " 1.23456E+0", "[F],-2.53800E+3"},
        {"AC current, empty label", 1, 2, 1, " 1.23456E-5", "ACA, 1.00000E+1"},
        {"AC current, label set", 1, 2, 1, " 1.23456E-4", "ACA, 1.00000E+1"},
        {"DC current, empty label", 1, 2, 2, "-1.23456E+3", "DCA,-1.00000E+1"},
        {"DC current, label set", 1, 2, 2, " 1.23456E+0", "DCA, 1.00000E+1"},
        {"DC voltage", 1, 0, 6, " 1.23456E+0", "DCV, 1.00000E+3"},
        {"AC voltage", 1, 0, 5, " 1.23456E+0", "ACV, 1.00000E+3"},
        {"resistance", 1, 0, 128, "-1.23456E+0", "OHM,-5.30600E+7"},
        {"celsius", 1, 0, 32, " 1.23456E+0", "[C], 5.31000E+7"},
        {"AC+DC voltage: default row", 1, 0, 7, " 1.23456E+0", "&VV, 5.31000E+7"},
        {"no label", 1, 9, 9, " 1.23456E+0", " 5.31000E+7"},
    });
}

// The second call is an ordinary DC voltage frame but gets the held limit line. Only the third
// call decodes its own reading, so the held line serves exactly one call.
TEST(Vx10HeldLine, LimitLineIsHeldForTheNextReading) {
    LineDecoder decoder(vx10Tables());
    EXPECT_EQ(decoder.decode(support::decoderFrame(16, 16, " 1.23456E+0", 1)).line,
              "[F],-2.53800E+3\r\n");
    EXPECT_EQ(decoder.decode(support::decoderFrame(0, 6, " 1.23456E+0")).line,
              "[F],-2.53800E+3\r\n");
    EXPECT_EQ(decoder.decode(support::decoderFrame(0, 6, " 1.23456E+0")).line,
              "DCV, 1.23400E+0\r\n");
}

// Bytes 14 and 15 never change a result: the same frames with other bytes there, through one
// decoder each, give the same results (held lines included).
TEST(Vx10Property, Bytes14And15NeverMatter) {
    // A fixed seed makes any failing frame reproducible.
    std::mt19937 random(20261213);
    // The alphabet holds every character the rules react to, so rejected, shifted and substituted
    // displays all come up.
    const char alphabet[] = " -.?+ECF0123456789";
    // These are the pairs used in the table tests plus (16,16), so both labelled and unlabelled
    // paths are hit.
    const std::uint8_t pairs[][2] = {{0, 5},  {0, 6},  {0, 7},   {0, 8},  {0, 20}, {0, 0},
                                     {0, 32}, {0, 64}, {0, 128}, {1, 128}, {2, 1},  {2, 2},
                                     {2, 3},  {4, 0},  {8, 0},   {32, 0}, {0, 52}, {16, 16}};
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // Each decoder keeps its own held line, so a difference in held state would surface as a
    // mismatch on a later frame.
    LineDecoder original(vx10Tables()), changed(vx10Tables());
    for (int i = 0; i < 20000; ++i) {
        const auto& pair = pairs[pick(std::size(pairs))];
        std::string display(11, ' ');
        for (char& c : display) c = alphabet[pick(sizeof alphabet - 1)];
        // About one frame in four is a limit frame, which keeps the held-line path busy.
        auto f = support::decoderFrame(pair[0], pair[1], display, pick(4) == 0 ? 1 : 0);
        // About one frame in five is cut to between 14 and 22 bytes.
        if (pick(5) == 0) f.resize(14 + pick(9));
        auto g = f;
        // Only bytes that exist are changed, so cut frames keep their length.
        if (g.size() > 14) g[14] = static_cast<std::uint8_t>(pick(256));
        if (g.size() > 15) g[15] = static_cast<std::uint8_t>(pick(256));
        // The display is printed on failure to identify the frame.
        ASSERT_EQ(original.decode(f).line, changed.decode(g).line) << display;
    }
}

}  // namespace
}  // namespace decoders
