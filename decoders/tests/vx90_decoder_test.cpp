/*
 * Checks the vx90 tables through LineDecoder, covering label rows, capacitance range codes,
 * current scales, temperature shift and substitution, and fifth-decimal handling. It also covers
 * the rejection rules that reduce a reading to "0", the limit table, byte-for-byte copying and
 * frame length limits. Later tests reuse one decoder across calls to show that a limit line is
 * held for exactly one following call. Rejected or throwing calls neither set nor take it. The
 * tests also show how DecodedLine reports which characters came from the meter and whether the
 * limit, substitution or held path ran.
 */
#include <gtest/gtest.h>

#include "decoders/common/line_decoder.h"
#include "decoders/common/subscript_out_of_range.h"
#include "decoders/tests/decoder_cases.h"
#include "decoders/vx90/vx90_tables.h"
#include "tests/support/meter_frames.h"

namespace decoders {
namespace {

using test::expectCases;

// Most vx90 rows keep four decimals and force the fifth to 0, so AC " 1.23456E+0" gives "ACV,
// 1.23450E+0". DC voltage and frequency keep all five. dBm writes E+2 whatever exponent was read.
// Function 0x86 matches neither the 6 nor the 128 row.
TEST(Vx90Labels, EveryRowOfTheLabelTable) {
    expectCases(vx90Tables(), {
        {"AC voltage", 0, 0, 5, " 1.23456E+0", "ACV, 1.23450E+0"},
        {"DC voltage", 0, 0, 6, " 1.23456E+0", "DCV, 1.23456E+0"},
        {"AC+DC voltage", 0, 0, 7, "-1.23456E+0", "&VV,-1.23450E+0"},
        {"diode", 0, 0, 4, " 0.51234E+0", "DIO, 0.51230E+0"},
        {"celsius, function 0", 0, 0, 0, " 2.34500E+1", "[C], 2.34500E+1"},
        {"celsius, function 32", 0, 0, 32, " 2.34500E+1", "[C], 2.34500E+1"},
        {"fahrenheit", 0, 0, 64, " 2.34500E+1", "[F], 2.34500E+1"},
        {"resistance", 0, 0, 128, " 1.00059E+3", "OHM, 1.00050E+3"},
        {"continuity", 0, 1, 128, " 0.01234E+2", "BUZ, 0.01230E+2"},
        {"frequency keeps its fifth decimal", 0, 4, 0, " 5.99999E+1", "FRQ, 5.99999E+1"},
        {"duty cycle", 0, 8, 0, " 5.00009E+1", "%dt, 5.00000E+1"},
        {"percent mA", 0, 8, 2, " 4.56789E+1", "%mA, 4.56780E+1"},
        {"dBm forces E+2", 0, 32, 0, " 1.23456E-1", "dBm, 1.23450E+2"},
        {"no row: unlabelled", 0, 3, 3, " 1.23456E+0", " 1.23450E+0"},
        {"no row, negative exponent", 0, 3, 3, " 1.23456E-3", "0"},
        {"group 0 function 1 has no row", 0, 0, 1, " 1.23456E+2", " 1.23450E+2"},
        {"function byte compared whole", 0, 0, 0x86, " 1.23456E+0", " 1.23450E+0"},
    });
}

// The mantissa moves one place left and keeps three decimals, so " 0.12345" becomes " 1.23400".
// The codes map -7 to +1 up through -3 to +5, and -1 to +6. -2 has no row and keeps E-2 but is
// still reformatted, and +5 is left alone.
TEST(Vx90Labels, CapacitanceRangeCodes) {
    expectCases(vx90Tables(), {
        {"-7", 0, 0, 8, " 0.12345E-7", "CAP, 1.23400E+1"},
        {"-6", 0, 0, 8, " 0.12345E-6", "CAP, 1.23400E+2"},
        {"-5", 0, 0, 8, " 0.12345E-5", "CAP, 1.23400E+3"},
        {"-4", 0, 0, 8, " 0.12345E-4", "CAP, 1.23400E+4"},
        {"-3", 0, 0, 8, " 0.12345E-3", "CAP, 1.23400E+5"},
        {"-1", 0, 0, 8, " 0.12345E-1", "CAP, 1.23400E+6"},
        {"-2 has no row", 0, 0, 8, " 0.12345E-2", "CAP, 1.23400E-2"},
        {"+5 stays", 0, 0, 8, " 0.12345E+5", "CAP, 1.23400E+5"},
        {"14 bytes", 0, 0, 8, " 0.123", "CAP, 1.2300"},
    });
}

// The scaling matches vx10: micro adds 6 (-4 gives +2) and milli adds 3 (-2 gives +1). Unlike
// vx10, DC -5 keeps its exponent under the plain DCA label. AC+DC uses "&u" and "&m" labels, or
// ADA otherwise.
TEST(Vx90Labels, CurrentScales) {
    expectCases(vx90Tables(), {
        {"AC -4", 0, 2, 1, " 1.23456E-4", "AuA, 1.23450E+2"},
        {"AC -3", 0, 2, 1, " 1.23456E-3", "AuA, 1.23450E+3"},
        {"AC -2", 0, 2, 1, " 1.23456E-2", "AmA, 1.23450E+1"},
        {"AC -1", 0, 2, 1, " 1.23456E-1", "AmA, 1.23450E+2"},
        {"AC other", 0, 2, 1, " 1.23456E+1", "ACA, 1.23450E+1"},
        {"DC -3", 0, 2, 2, " 1.23456E-3", "DuA, 1.23450E+3"},
        {"DC -1", 0, 2, 2, "-1.23456E-1", "DmA,-1.23450E+2"},
        {"DC +0", 0, 2, 2, " 1.23456E+0", "DCA, 1.23450E+0"},
        {"DC -5 keeps its exponent", 0, 2, 2, " 1.23456E-5", "DCA, 1.23450E-5"},
        {"AC+DC -4", 0, 2, 3, " 1.23456E-4", "&uA, 1.23450E+2"},
        {"AC+DC -2", 0, 2, 3, " 1.23456E-2", "&mA, 1.23450E+1"},
        {"AC+DC other", 0, 2, 3, " 1.23456E+1", "ADA, 1.23450E+1"},
        {"14 bytes: amperes", 0, 2, 2, " 1.234", "DCA, 1.2340"},
    });
}

// A unit letter only shifts when it matches the function's unit. The shift runs before
// substitution, as the last temperature case shows: the shifted display yields the celsius plus
// value. The substituted value depends on the unit and sign, for example celsius gives 1.26600E+3
// for ' ' and -1.42800E+3 for '-'. Non-temperature labels fall to the rejection rule for '-' and
// give "0".
TEST(Vx90Labels, TemperatureUnitShiftAndSubstitution) {
    expectCases(vx90Tables(), {
        {"C shifts", 0, 0, 0, " 2.34C56E+2", "[C], 0.23450E+2"},
        {"F shifts", 0, 0, 64, "-2.34F56E+2", "[F],-0.23450E+2"},
        {"F under celsius: no shift", 0, 0, 32, " 2.34F56E+2", "[C], 2.34F50E+2"},
        {"C under fahrenheit: no shift", 0, 0, 64, " 2.34C56E+2", "[F], 2.34C50E+2"},
        {"celsius '-' at position 8, plus", 0, 0, 32, " 1.-2300E+0", "[C], 1.26600E+3"},
        {"celsius '-' at position 8, minus", 0, 0, 32, "-1.-2300E+0", "[C],-1.42800E+3"},
        {"fahrenheit '-' at position 8, plus", 0, 0, 64, " 1.-2300E+0", "[F], 2.31100E+3"},
        {"fahrenheit '-' at position 8, other sign", 0, 0, 64, "?1.-2300E+0", "[F],-2.53800E+3"},
        {"shift brings '-' to position 8", 0, 0, 0, " -.--C00E+0", "[C], 1.26600E+3"},
        {"other labels are not substituted", 0, 0, 6, " 1.-2300E+0", "0"},
    });
}

// A blank or digit in the fifth decimal becomes 0 except under DC voltage and frequency. In
// 14-byte frames those two print the four read characters as they are, while AC voltage appends a
// 0.
TEST(Vx90NormalLine, FifthDecimalAndShortFrames) {
    expectCases(vx90Tables(), {
        {"DC blank fifth decimal", 0, 0, 6, " 1.2345 E+0", "DCV, 1.23450E+0"},
        {"AC digit fifth decimal", 0, 0, 5, " 1.23459E+0", "ACV, 1.23450E+0"},
        {"14-byte DC: no exponent, no fifth", 0, 0, 6, " 1.234", "DCV, 1.234"},
        {"14-byte FRQ", 0, 4, 0, " 1.234", "FRQ, 1.234"},
        {"14-byte AC: fifth becomes 0", 0, 0, 5, " 1.234", "ACV, 1.2340"},
    });
}

// Any '?', a blank first digit, a blank fourth mantissa character, a '-' in the mantissa or the
// overload display reduce the line to "0" with no terminator. A minus sign and a negative exponent
// are accepted.
TEST(Vx90Rejection, RulesOfTheRejectionStage) {
    expectCases(vx90Tables(), {
        {"? in the mantissa", 0, 0, 6, " 1.2?456E+0", "0"},
        {"? in the exponent", 0, 0, 6, " 1.23456E+?", "0"},
        {"? as the sign", 0, 0, 6, "?1.23456E+0", "0"},
        {"blank first digit", 0, 0, 6, "  .23456E+0", "0"},
        {"blank fourth mantissa character", 0, 0, 6, " 1.2 456E+0", "0"},
        {"'-' in the mantissa", 0, 0, 6, " 1.-3456E+0", "0"},
        {"overload display", 0, 0, 6, " -.---- E+0", "0"},
        {"sign and negative exponent pass", 0, 0, 6, "-1.23456E-3", "DCV,-1.23456E-3"},
    });
}

// Statuses 2 and 0xFF select the limit table as 1 does. AC current ignores a '-' sign while DC
// current keeps it. A 14-byte limit frame still yields the full limit value, since none of the
// display digits are used.
TEST(Vx90LimitLine, EveryRowOfTheLimitTable) {
    expectCases(vx90Tables(), {
        {"diode", 1, 0, 4, " ????????", "DIO, 2.00000E+0"},
        {"diode, minus", 1, 0, 4, "-????????", "DIO,-2.00000E+0"},
        {"continuity", 1, 1, 128, "         ", "BUZ, 5.31000E+2"},
        {"capacitance", 2, 0, 8, " 0.12345E-7", "CAP, 9.99900E+6"},
        {"(16,16)", 1, 16, 16, " 1.00000E+0", "[F],-2.53800E+3"},
        {"(3,16)", 1, 3, 16, " 1.00000E+0", "[F],-2.53800E+3"},
        {"AC current full scale", 1, 2, 1, "-1.23456E-4", "ACA, 1.00000E+1"},
        {"DC current full scale", 1, 2, 2, "-1.23456E-4", "DCA,-1.00000E+1"},
        {"DC voltage", 1, 0, 6, " 1.23456E+0", "DCV, 1.00000E+3"},
        {"AC voltage", 1, 0, 5, "-1.23456E+0", "ACV,-1.00000E+3"},
        {"AC+DC voltage", 1, 0, 7, " 1.23456E+0", "&VV, 1.00000E+3"},
        {"resistance: default row", 0xFF, 0, 128, " 1.23456E+0", "OHM, 5.31000E+7"},
        {"AC+DC current uses the chosen label", 1, 2, 3, " 1.23456E-4", "&uA, 5.31000E+7"},
        {"celsius", 1, 0, 32, " 1.23C56E+0", "[C], 5.31000E+7"},
        {"no label", 1, 9, 9, " 1.23456E+0", " 5.31000E+7"},
        {"14-byte limit frame", 1, 0, 6, " 1.234", "DCV, 1.00000E+3"},
    });
}

// Byte 13 is the display's sixth character, and it is copied as its own character code with no
// rejection, NUL included.
TEST(Vx90Frame, BytesBecomeCharactersCodeForCode) {
    LineDecoder decoder(vx90Tables());
    auto f = support::decoderFrame(0, 6, " 1.23456E+0");
    f[13] = 0xE9;
    // The literal is split so the \xE9 escape does not swallow the following hex digits "56".
    EXPECT_EQ(decoder.decode(f).line, "DCV, 1.23\xE9" "56E+0\r\n");
    f[13] = 0x00;
    // The length 17 is given explicitly because the embedded NUL would otherwise end the string.
    EXPECT_EQ(decoder.decode(f).line, std::string("DCV, 1.23\0" "56E+0\r\n", 17));
}

// The display starts at byte 8, so frames shorter than 14 bytes throw SubscriptOutOfRange. From 14
// bytes on, the line simply stops where the frame ends: the fifth decimal is not forced and bytes
// past the exponent are ignored.
TEST(Vx90Frame, ArraysLackingIndices8To13Fail) {
    LineDecoder decoder(vx90Tables());
    const auto full = support::decoderFrame(0, 6, " 1.23456E+0");
    for (std::size_t size : {0u, 1u, 6u, 8u, 13u}) {
        // The cast to long gives the iterator a signed offset.
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<long>(size));
        EXPECT_THROW(decoder.decode(cut), SubscriptOutOfRange) << size << " bytes";
    }
    // 14 to 21 bytes decode; the missing indices are empty texts.
    const std::pair<std::size_t, std::string> decoded[] = {
        {14, "DCV, 1.234\r\n"},        {15, "DCV, 1.2345\r\n"},
        {17, "DCV, 1.23456E\r\n"},     {18, "DCV, 1.23456E+\r\n"},
        {19, "DCV, 1.23456E+0\r\n"},   {22, "DCV, 1.23456E+0\r\n"},
    };
    for (const auto& [size, expected] : decoded) {
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<long>(size));
        EXPECT_EQ(decoder.decode(cut).line, expected) << size << " bytes";
    }
}

// The limit line answers its own call and the next one. The third call decodes normally, and
// heldLine() is then empty.
TEST(Vx90HeldLine, LimitLineIsHeldForTheNextReading) {
    LineDecoder decoder(vx90Tables());
    const auto limit = support::decoderFrame(0, 6, " 1.23456E+0", 1);
    const auto reading = support::decoderFrame(0, 5, " 2.00000E+0");
    EXPECT_EQ(decoder.decode(limit).line, "DCV, 1.00000E+3\r\n");
    EXPECT_EQ(decoder.decode(reading).line, "DCV, 1.00000E+3\r\n");
    EXPECT_EQ(decoder.decode(reading).line, "ACV, 2.00000E+0\r\n");
    EXPECT_TRUE(decoder.heldLine().empty());
}

// Neither the "0" rejection nor the thrown call consumes the held line, and heldLine() returns it
// without CR LF.
TEST(Vx90HeldLine, RejectedAndFailedCallsNeitherSetNorTake) {
    LineDecoder decoder(vx90Tables());
    EXPECT_EQ(decoder.decode(support::decoderFrame(1, 128, " 1.23456E+0", 1)).line,
              "BUZ, 5.31000E+2\r\n");
    EXPECT_EQ(decoder.decode(support::decoderFrame(0, 6, " 1.2?456E+0")).line, "0");
    const std::vector<std::uint8_t> tooShort(13, 0);
    EXPECT_THROW(decoder.decode(tooShort), SubscriptOutOfRange);
    EXPECT_EQ(decoder.heldLine(), "BUZ, 5.31000E+2");
    // A second limit frame replaces the held line.
    EXPECT_EQ(decoder.decode(support::decoderFrame(0, 8, " 1.23456E+0", 1)).line,
              "CAP, 9.99900E+6\r\n");
    EXPECT_EQ(decoder.decode(support::decoderFrame(0, 6, " 1.23456E+0")).line,
              "CAP, 9.99900E+6\r\n");
}

// The CR LF appears once, at the end, and a rejected "0" carries none.
TEST(Vx90Result, TerminatorIsExactlyOneCrLf) {
    LineDecoder decoder(vx90Tables());
    const std::string line = decoder.decode(support::decoderFrame(0, 6, " 1.23456E+0")).line;
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(line.find('\r'), line.size() - 2);
    EXPECT_EQ(decoder.decode(support::decoderFrame(0, 6, " 1.23?56E+0")).line, "0");
}

// Which characters of a line the meter sent: "x" as read, "." written by a rule or fixed text.
std::string readPattern(const DecodedLine& d) {
    // Bit i of readMask marks character i of the line, including CR LF, so the pattern has the
    // line's length.
    std::string pattern;
    for (std::size_t i = 0; i < d.line.size(); ++i) pattern += (d.readMask >> i & 1u) ? 'x' : '.';
    return pattern;
}

// Labels, separators and CR LF are never marked as read. Forced, padded or rewritten characters,
// such as the capacitance exponent or the leading 0 of a unit shift, are not marked either. A
// substituted reading marks nothing, and a limit line marks only its sign.
TEST(Vx90Result, TellsWhatTheStagesDid) {
    struct Case {
        const char* name;
        std::uint8_t status, group, function;
        const char* display;
        const char* pattern;  // over the line with CR LF
        bool limit, substituted;
    } cases[] = {
        {"DCV keeps the fifth decimal", 0, 0, 6, " 1.23456E+0", "....xxxxxxxxxxx..", false, false},
        {"ACV: fifth decimal forced", 0, 0, 5, " 1.23456E+0", "....xxxxxxx.xxx..", false, false},
        {"CAP: code and padding", 0, 0, 8, " 0.12345E-7", "....xxxxxx..x....", false, false},
        {"unit shift: the leading 0", 0, 0, 0, " 2.34C56E+2", "....x.xxxxx.xxx..", false, false},
        {"substitution", 0, 0, 32, " 1.-2300E+0", ".................", false, true},
        {"limit line: the sign", 1, 0, 6, "-1.23456E+0", "....x............", true, false},
        {"\"0\"", 0, 0, 6, " 1.2?456E+0", ".", false, false},
    };
    for (const Case& c : cases) {
        // A fresh decoder per case keeps held lines from leaking between cases.
        LineDecoder decoder(vx90Tables());
        const DecodedLine d =
            decoder.decode(support::decoderFrame(c.group, c.function, c.display, c.status));
        EXPECT_EQ(readPattern(d), c.pattern) << c.name << ": " << d.line;
        EXPECT_EQ(d.limit, c.limit) << c.name;
        EXPECT_EQ(d.substituted, c.substituted) << c.name;
        EXPECT_FALSE(d.held) << c.name;
    }
    // The held result reports held and limit but not substituted, even though its own frame would
    // have been substituted, and it marks no characters as read.
    LineDecoder kept(vx90Tables());
    kept.decode(support::decoderFrame(0, 6, " 1.23456E+0", 1));
    const DecodedLine held = kept.decode(support::decoderFrame(0, 32, " 1.-2300E+0"));
    EXPECT_EQ(held.line, "DCV, 1.00000E+3\r\n");
    EXPECT_TRUE(held.held && held.limit && !held.substituted && held.readMask == 0);
}

}  // namespace
}  // namespace decoders
