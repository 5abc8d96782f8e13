// Feeds arbitrary text to what checks the MQTT URL, the topic prefix and the meter id (the
// input is the URL, a line break, the meter id) and checks the contract: what is accepted makes
// topics and a client id that libmosquitto itself takes (UTF-8 without control characters,
// no wildcards, at most 65535 bytes) and that do not start with '$'; the Home Assistant ids are
// letters, digits, '_' and '-' only; the UTF-8 check agrees with libmosquitto's wherever no
// control character or non-character is involved.
#include <mosquitto.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fleet/fleet_options.h"
#include "fleet/home_assistant.h"
#include "fleet/mqtt_url.h"

namespace {

void checkTopic(const std::string& topic) {
    if (topic.size() > fleet::kMaxTopicBytes || topic.empty() || topic.front() == '$') std::abort();
    if (mosquitto_pub_topic_check2(topic.c_str(), topic.size()) != MOSQ_ERR_SUCCESS) std::abort();
    if (mosquitto_validate_utf8(topic.c_str(), static_cast<int>(topic.size())) != MOSQ_ERR_SUCCESS) {
        std::abort();
    }
}

void checkId(const std::string& id) {
    if (id.empty()) std::abort();
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    fleet::FleetOptions options;
    options.mqttUrl = std::string(input.substr(0, newline));
    options.meterId = newline == input.npos ? "m1" : std::string(input.substr(newline + 1));
    options.homeAssistant = true;

    // A text that libmosquitto calls valid UTF-8 is valid to us too (it refuses more: control
    // characters and non-characters).
    if (mosquitto_validate_utf8(options.meterId.c_str(), static_cast<int>(options.meterId.size())) ==
            MOSQ_ERR_SUCCESS &&
        !fleet::isUtf8(options.meterId)) {
        std::abort();
    }

    std::string error;
    const auto url = fleet::MqttUrl::parse(options.mqttUrl, error);
    if (!url) {
        if (error.empty()) std::abort();
    } else if (url->host.empty() || url->port < 1 || url->port > 65535) {
        std::abort();
    }
    const auto config = fleet::resolvePublisherConfig(options, error);
    if (!config) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!url) std::abort();
    checkTopic(config->readingTopic());
    checkTopic(config->statusTopic());
    checkTopic(config->healthTopic());
    checkTopic(fleet::discoveryTopic(*config));
    if (config->clientId.size() > fleet::kMaxTopicBytes ||
        mosquitto_validate_utf8(config->clientId.c_str(), static_cast<int>(config->clientId.size())) !=
            MOSQ_ERR_SUCCESS) {
        std::abort();
    }
    checkId(config->homeAssistantNode);
    checkId(fleet::homeAssistantId(config->meter));
    return 0;
}
