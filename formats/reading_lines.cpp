#include "formats/reading_lines.h"

#include <charconv>
#include <cmath>

#include "formats/reading_json.h"

namespace formats {
namespace {

// Line protocol has no escape for a line break; a break inside a text becomes a blank.
std::string withoutBreaks(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

std::string escaped(std::string_view text, std::string_view special) {
    std::string out;
    out.reserve(text.size() + 4);
    for (const char c : withoutBreaks(text)) {
        if (special.find(c) != special.npos) out += '\\';
        out += c;
    }
    return out;
}

std::string shortestDouble(double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace

nlohmann::ordered_json readingPayload(const ReadingStamp& stamp,
                                      const decoders::TypedReading& reading) {
    return formats::readingJson(stamp.iso, stamp.elapsed.count(), reading);
}

std::string compactJson(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string jsonLine(const ReadingStamp& stamp, const decoders::TypedReading& reading) {
    return compactJson(readingPayload(stamp, reading)) + "\n";
}

std::string influxMeasurement(std::string_view name) { return escaped(name, ", "); }

std::string influxKey(std::string_view text) { return escaped(text, ",= "); }

std::string influxString(std::string_view text) {
    // Inside a quoted string a line break is allowed, but parsers of older versions split on
    // it; it becomes a blank like everywhere else.
    return "\"" + escaped(text, "\"\\") + "\"";
}

std::string influxLine(std::string_view meter, const ReadingStamp& stamp,
                       const decoders::TypedReading& reading) {
    std::string line = influxMeasurement("lodrix");
    const auto tag = [&line](std::string_view key, std::string_view value) {
        // A tag value that ends in a backslash would escape the separator after it.
        std::string text = influxKey(value);
        while (!text.empty() && text.back() == '\\' &&
               (text.size() < 2 || text[text.size() - 2] != '\\')) {
            text.pop_back();
        }
        if (text.empty()) return;
        line += ',';
        line += influxKey(key);
        line += '=';
        line += text;
    };
    // Sorted by key, as InfluxDB prefers.
    tag("coupling", reading.coupling ? decoders::couplingName(*reading.coupling) : "");
    tag("label", reading.label);
    tag("meter", meter);
    tag("quantity", reading.quantity ? decoders::quantityName(*reading.quantity) : "");
    tag("unit", reading.unit);
    line += ' ';
    if (reading.value && std::isfinite(*reading.value)) {
        line += "value=" + shortestDouble(*reading.value) + ",";
    }
    line += reading.overload ? "overload=true" : "overload=false";
    if (!reading.text.empty()) line += ",text=" + influxString(reading.text);
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(stamp.time.time_since_epoch());
    line += ' ' + std::to_string(ns.count()) + '\n';
    return line;
}

}  // namespace formats
