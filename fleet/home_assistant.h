#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace fleet {

struct PublisherConfig;

// `text` as an id of letters, digits, '_' and '-' (a Home Assistant node or object id, a file
// name): text of those only stays as it is; otherwise each other byte becomes '_' and '_' with
// 8 hex digits of a hash of the whole text follows, so that "bench 1", "bench.1" and "bench_1"
// stay apart. Text longer than `maxChars` is cut there and hashed as well.
std::string readableId(std::string_view text, std::size_t maxChars = std::string_view::npos);
inline std::string homeAssistantId(std::string_view text) {
    return readableId(text);
}

// MQTT discovery: homeassistant/sensor/<node>/<meter>/config.
std::string discoveryTopic(const PublisherConfig& config);

// The retained discovery config that makes the meter a sensor with `unit` (the unit of the
// readings now coming); its state is the reading topic's `value`, its availability the status
// topic.
nlohmann::ordered_json discoveryConfig(const PublisherConfig& config, std::string_view unit);

}  // namespace fleet
