#include "fleet/home_assistant.h"

#include <cstdint>
#include <cstdio>

#include "fleet/fleet_options.h"

namespace fleet {
namespace {

// Home Assistant's device class for a unit, where one fits; it picks the icon and the
// conversions. Units without one (Ω, F, %, dB) stay plain measurements.
std::string_view deviceClass(std::string_view unit) {
    if (unit == "V") return "voltage";
    if (unit == "A") return "current";
    if (unit == "Hz") return "frequency";
    if (unit == "°C" || unit == "°F") return "temperature";
    return {};
}

}  // namespace

std::string readableId(std::string_view text, std::size_t maxChars) {
    std::string id(text.substr(0, maxChars));
    bool changed = id.size() < text.size();
    for (char& c : id) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!keep) {
            c = '_';
            changed = true;
        }
    }
    if (!changed) return id;
    // FNV-1a over the whole text: stable across runs and builds, which the ids must be.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>((hash >> 32) ^ hash));
    return id + "_" + hex;
}

std::string discoveryTopic(const PublisherConfig& config) {
    return "homeassistant/sensor/" + config.homeAssistantNode + "/" +
           homeAssistantId(config.meter) + "/config";
}

nlohmann::ordered_json discoveryConfig(const PublisherConfig& config, std::string_view unit) {
    const std::string id =
        "lodrix_" + config.homeAssistantNode + "_" + homeAssistantId(config.meter);
    nlohmann::ordered_json payload;
    payload["name"] = "Meter " + config.meter;
    payload["unique_id"] = id;
    payload["object_id"] = id;
    payload["state_topic"] = config.readingTopic();
    // An over-range reading has no value: "None" makes the state unknown instead of a number.
    payload["value_template"] = "{{ value_json.value }}";
    if (!unit.empty()) payload["unit_of_measurement"] = std::string(unit);
    if (const auto dc = deviceClass(unit); !dc.empty()) payload["device_class"] = std::string(dc);
    payload["state_class"] = "measurement";
    payload["json_attributes_topic"] = config.readingTopic();
    payload["availability_topic"] = config.statusTopic();
    payload["payload_available"] = "online";
    payload["payload_not_available"] = "offline";
    payload["device"] = {{"identifiers", nlohmann::ordered_json::array({id})},
                         {"name", "Lodrix " + config.meter},
                         {"model", "VX meter via lodrix-log"}};
    return payload;
}

}  // namespace fleet
