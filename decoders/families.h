#pragma once

#include <span>
#include <string>
#include <string_view>

#include "decoders/common/decoder_tables.h"

// The meter families this software knows, one row each in the style of a driver table: what a
// front end needs to offer a family, to create its decoder and to read its lines. Both families
// speak the one link protocol of protocol/, so their reply frames are alike.
namespace decoders {

enum class MeterFamily { Vx90, Vx10 };

struct MeterFamilyRow {
    MeterFamily family;
    std::string_view key;        // "vx90": the name on command lines (--meter) and in settings
    std::string_view name;       // "VX-90": for people
    std::string_view models;     // the models it covers, for people: "VX-10 / VX-11 / VX-12M"
    std::string_view className;  // the decoder class its library registers
    const DecoderTables& (*tables)();
};

// Every family, the default (the VX-90) first.
std::span<const MeterFamilyRow> meterFamilies();
const MeterFamilyRow& defaultMeterFamily();
const MeterFamilyRow& meterFamily(MeterFamily family);
// By key, ASCII case ignored ("vx90", "VX10"); nullptr for another word.
const MeterFamilyRow* findMeterFamily(std::string_view key);
// The family whose decoder a class name creates; nullptr for any other class.
const MeterFamilyRow* findMeterFamilyByClass(std::string_view className);
// The keys for a help text or a message: "vx90 or vx10"; with `separator` "|": "vx90|vx10".
std::string meterFamilyKeys(std::string_view separator = " or ");

}  // namespace decoders
