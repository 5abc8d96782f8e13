#include "fleet/fleet_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "fleet/home_assistant.h"

namespace fleet {
namespace {

std::string octalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "localhost";
    return name;
}

}  // namespace

std::optional<MqttCredentials> readCredentialsFile(const std::string& path, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = "MQTT credentials file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "MQTT credentials file " + path + " is not a regular file";
        return std::nullopt;
    }
    if ((info.st_mode & 077) != 0) {
        error = "MQTT credentials file " + path + ": permissions " + octalMode(info.st_mode) +
                " are too open, other users may read the password; it must be readable by its "
                "owner only (chmod 600 " + path + ")";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "MQTT credentials file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    MqttCredentials credentials;
    const auto readLine = [&in](std::string& line) {
        if (!std::getline(in, line)) return false;
        if (line.ends_with('\r')) line.pop_back();
        return true;
    };
    if (!readLine(credentials.username) || credentials.username.empty()) {
        error = "MQTT credentials file " + path + ": the first line must hold the user name";
        return std::nullopt;
    }
    if (!readLine(credentials.password)) {
        error = "MQTT credentials file " + path + ": the second line must hold the password";
        return std::nullopt;
    }
    return credentials;
}

std::optional<MqttCredentials> credentialsFromEnvironment(std::string& error) {
    const char* user = std::getenv(kUsernameVariable);
    const char* password = std::getenv(kPasswordVariable);
    if (user == nullptr || *user == 0) {
        if (password != nullptr) {
            error = std::string(kPasswordVariable) + " is set but " + kUsernameVariable +
                    " is not";
        }
        return std::nullopt;
    }
    return MqttCredentials{user, password != nullptr ? password : ""};
}

std::optional<PublisherConfig> resolvePublisherConfig(const FleetOptions& options,
                                                      std::string& error) {
    PublisherConfig config;
    auto url = MqttUrl::parse(options.mqttUrl, error);
    if (!url) return std::nullopt;
    config.url = *url;
    if (!isTopicLevel(options.meterId)) {
        error = "meter id \"" + options.meterId +
                "\" cannot be a topic level: it must be non-empty, without '/', '+' or '#'";
        return std::nullopt;
    }
    config.meter = options.meterId;
    if (config.url.tls) {
        if (options.caFile.empty()) {
            error = "mqtts:// needs the certificate authority that signed the broker's "
                    "certificate: give it with --mqtt-ca FILE";
            return std::nullopt;
        }
        if (access(options.caFile.c_str(), R_OK) != 0) {
            error = "MQTT CA file " + options.caFile + ": " + std::strerror(errno);
            return std::nullopt;
        }
        config.caFile = options.caFile;
    } else if (!options.caFile.empty()) {
        error = "--mqtt-ca is for mqtts:// URLs; " + options.mqttUrl + " is not encrypted";
        return std::nullopt;
    }
    if (!options.credentialsFile.empty()) {
        config.credentials = readCredentialsFile(options.credentialsFile, error);
        if (!config.credentials) return std::nullopt;
    } else {
        error.clear();
        config.credentials = credentialsFromEnvironment(error);
        if (!error.empty()) return std::nullopt;
    }
    if (options.queueLimit == 0) {
        error = "the MQTT queue must hold at least one reading";
        return std::nullopt;
    }
    config.queueLimit = options.queueLimit;
    config.homeAssistant = options.homeAssistant;
    config.homeAssistantNode = homeAssistantId(config.url.prefix);
    config.clientId = "lodrix-" + hostName() + "-" + config.meter;
    return config;
}

}  // namespace fleet
