// The reading formats (JSON lines, InfluxDB line protocol), the URL, the credentials and the
// Home Assistant config, without a network.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>

#include "fleet/fleet_options.h"
#include "fleet/home_assistant.h"
#include "formats/reading_lines.h"
#include "tests/support/files.h"

namespace {

using formats::ReadingStamp;
using decoders::TypedReading;

// --- A line-protocol reader written from the grammar, independent of the formatter ---------

struct InfluxPoint {
    std::string measurement;
    std::map<std::string, std::string> tags;
    std::map<std::string, std::string> fields;  // raw field values (numbers, booleans, strings)
    std::string timestamp;
};

// Reads an identifier up to an unescaped character of `stops`; a backslash before one of
// `escapable` stands for that character. Empty result or a bare line break is an error.
bool readName(const std::string& line, std::size_t& i, const std::string& stops,
              const std::string& escapable, std::string& out, std::string& error) {
    out.clear();
    while (i < line.size()) {
        const char c = line[i];
        if (c == '\n' || c == '\r') {
            error = "line break inside a name at " + std::to_string(i);
            return false;
        }
        if (c == '\\' && i + 1 < line.size() && escapable.find(line[i + 1]) != std::string::npos) {
            out += line[i + 1];
            i += 2;
            continue;
        }
        if (stops.find(c) != std::string::npos) break;
        out += c;
        ++i;
    }
    if (out.empty()) {
        error = "empty name at " + std::to_string(i);
        return false;
    }
    return true;
}

bool readFieldValue(const std::string& line, std::size_t& i, std::string& out,
                    std::string& error) {
    out.clear();
    if (i < line.size() && line[i] == '"') {
        out += '"';
        ++i;
        while (i < line.size() && line[i] != '"') {
            if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                out += line[i + 1];
                i += 2;
                continue;
            }
            if (line[i] == '\\') {
                error = "a backslash in a string field that escapes nothing";
                return false;
            }
            out += line[i++];
        }
        if (i >= line.size()) {
            error = "unterminated string field";
            return false;
        }
        ++i;
        out += '"';
        return true;
    }
    const std::size_t end = line.find_first_of(", ", i);
    out = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? line.size() : end;
    static const std::regex number(R"(-?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?)");
    static const std::regex integer(R"(-?\d+[iu])");
    static const std::regex boolean(R"(t|T|true|True|TRUE|f|F|false|False|FALSE)");
    if (std::regex_match(out, number) || std::regex_match(out, integer) ||
        std::regex_match(out, boolean)) {
        return true;
    }
    error = "field value \"" + out + "\" is no number, boolean or string";
    return false;
}

// One line (without its newline) against the grammar:
//   measurement(,tagkey=tagvalue)* fieldkey=fieldvalue(,fieldkey=fieldvalue)* [timestamp]
bool parseInfluxLine(const std::string& line, InfluxPoint& point, std::string& error) {
    std::size_t i = 0;
    if (line.empty() || line[0] == '#') {
        error = "empty line or comment";
        return false;
    }
    if (!readName(line, i, ", ", ", ", point.measurement, error)) return false;
    while (i < line.size() && line[i] == ',') {
        ++i;
        std::string key, value;
        if (!readName(line, i, ",= ", ",= ", key, error)) return false;
        if (i >= line.size() || line[i] != '=') {
            error = "tag " + key + " without '='";
            return false;
        }
        ++i;
        if (!readName(line, i, ", ", ",= ", value, error)) return false;
        if (value.back() == '\\') {
            error = "tag value ends in a backslash";
            return false;
        }
        if (!point.tags.emplace(key, value).second) {
            error = "tag " + key + " twice";
            return false;
        }
    }
    if (i >= line.size() || line[i] != ' ') {
        error = "no blank before the fields";
        return false;
    }
    ++i;
    do {
        if (line[i] == ',') ++i;
        std::string key, value;
        if (!readName(line, i, ",= ", ",= ", key, error)) return false;
        if (i >= line.size() || line[i] != '=') {
            error = "field " + key + " without '='";
            return false;
        }
        ++i;
        if (!readFieldValue(line, i, value, error)) return false;
        if (!point.fields.emplace(key, value).second) {
            error = "field " + key + " twice";
            return false;
        }
    } while (i < line.size() && line[i] == ',');
    if (i < line.size()) {
        if (line[i] != ' ') {
            error = "unexpected character after the fields";
            return false;
        }
        point.timestamp = line.substr(i + 1);
        if (!std::regex_match(point.timestamp, std::regex(R"(-?\d+)"))) {
            error = "time stamp \"" + point.timestamp + "\" is not a whole number";
            return false;
        }
    }
    return true;
}

fleet::FleetOptions optionsFor(std::string url, std::string meter) {
    fleet::FleetOptions options;
    options.mqttUrl = std::move(url);
    options.meterId = std::move(meter);
    return options;
}

ReadingStamp stampAt(long long msSinceEpoch, long elapsedMs) {
    return {"2026-12-13T10:15:02.431+01:00",
            std::chrono::system_clock::time_point(std::chrono::milliseconds(msSinceEpoch)),
            std::chrono::milliseconds(elapsedMs)};
}

TypedReading reading(std::string label, std::optional<decoders::Quantity> quantity,
                     std::optional<decoders::Coupling> coupling, std::string unit,
                     std::optional<double> value, bool overload, std::string text) {
    TypedReading r;
    r.line = label.empty() ? "0" : label + ", 1.23456E+0\r\n";
    r.label = std::move(label);
    r.quantity = quantity;
    r.coupling = coupling;
    r.unit = std::move(unit);
    r.value = value;
    r.overload = overload;
    r.text = std::move(text);
    return r;
}

struct InfluxCase {
    const char* name;
    std::string meter;
    TypedReading reading;
    std::map<std::string, std::string> tags;
    std::optional<double> value;
    std::string overload;
    std::optional<std::string> text;  // the string field, quotes included
};

TEST(InfluxLine, EachLineFollowsTheGrammarAndCarriesTheReading) {
    using Q = decoders::Quantity;
    using C = decoders::Coupling;
    const std::vector<InfluxCase> cases = {
        {"volts", "com1", reading("DCV", Q::Voltage, C::Dc, "V", 1.23456, false, "1.23456 V DC"),
         {{"coupling", "DC"}, {"label", "DCV"}, {"meter", "com1"}, {"quantity", "voltage"}, {"unit", "V"}},
         1.23456, "false", "\"1.23456 V DC\""},
        {"over range: no value", "com1", reading("DCV", Q::Voltage, C::Dc, "V", std::nullopt, true, "OL V DC"),
         {{"coupling", "DC"}, {"label", "DCV"}, {"meter", "com1"}, {"quantity", "voltage"}, {"unit", "V"}},
         std::nullopt, "true", "\"OL V DC\""},
        {"small value", "com1", reading("CAP", Q::Capacitance, std::nullopt, "F", 4.7e-7, false, "470.0 nF"),
         {{"label", "CAP"}, {"meter", "com1"}, {"quantity", "capacitance"}, {"unit", "F"}},
         4.7e-7, "false", "\"470.0 nF\""},
        {"a blank in the quantity, Ω in the unit", "com1",
         reading("OHM", Q::DutyCycle, std::nullopt, "Ω", 1e6, false, "1.000 MΩ"),
         {{"label", "OHM"}, {"meter", "com1"}, {"quantity", "duty cycle"}, {"unit", "Ω"}},
         1e6, "false", "\"1.000 MΩ\""},
        {"degrees, AC+DC, negative", "com1",
         reading("[C]", Q::Temperature, C::AcDc, "°C", -12.5, false, "-12.5 °C"),
         {{"coupling", "AC+DC"}, {"label", "[C]"}, {"meter", "com1"}, {"quantity", "temperature"}, {"unit", "°C"}},
         -12.5, "false", "\"-12.5 °C\""},
        {"no label: only the meter tag", "com1", reading("", std::nullopt, std::nullopt, "", std::nullopt, false, ""),
         {{"meter", "com1"}}, std::nullopt, "false", std::nullopt},
        {"blanks, commas and equals signs in tags", "bench 1,a=b",
         reading("a b,c=d", Q::Current, C::Ac, "m A", 0.5, false, "say \"hi\" \\ ok"),
         {{"coupling", "AC"}, {"label", "a b,c=d"}, {"meter", "bench 1,a=b"}, {"quantity", "current"}, {"unit", "m A"}},
         0.5, "false", "\"say \"hi\" \\ ok\""},
        {"a line break in the text", "com1",
         reading("DCV", Q::Voltage, C::Dc, "V", 1.0, false, "one\r\ntwo"),
         {{"coupling", "DC"}, {"label", "DCV"}, {"meter", "com1"}, {"quantity", "voltage"}, {"unit", "V"}},
         1.0, "false", "\"one  two\""},
        {"a trailing backslash in a tag", "com\\",
         reading("DCV", Q::Voltage, C::Dc, "V", 2.0, false, "2 V DC"),
         {{"coupling", "DC"}, {"label", "DCV"}, {"meter", "com"}, {"quantity", "voltage"}, {"unit", "V"}},
         2.0, "false", "\"2 V DC\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = formats::influxLine(c.meter, stampAt(1797156902431, 74), c.reading);
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.back(), '\n');
        const std::string line = text.substr(0, text.size() - 1);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        InfluxPoint point;
        std::string error;
        ASSERT_TRUE(parseInfluxLine(line, point, error)) << error << "\n" << line;
        EXPECT_EQ(point.measurement, "lodrix");
        EXPECT_EQ(point.tags, c.tags) << line;
        if (c.value) {
            ASSERT_EQ(point.fields.count("value"), 1u) << line;
            EXPECT_DOUBLE_EQ(std::strtod(point.fields["value"].c_str(), nullptr), *c.value);
            EXPECT_EQ(point.fields["value"].find('i'), std::string::npos) << "a float, not an integer";
        } else {
            EXPECT_EQ(point.fields.count("value"), 0u) << line;
        }
        EXPECT_EQ(point.fields["overload"], c.overload);
        if (c.text) {
            EXPECT_EQ(point.fields["text"], *c.text);
        } else {
            EXPECT_EQ(point.fields.count("text"), 0u);
        }
        EXPECT_EQ(point.timestamp, "1797156902431000000");
    }
}

TEST(InfluxLine, TheCheckerRejectsWhatTheGrammarForbids) {
    // The reader above must be able to fail, or the test above proves nothing.
    const std::vector<std::string> bad = {
        "lodrix,meter=a b value=1 1",        // unescaped blank in a tag value
        "lodrix,meter=a,b value=1 1",        // unescaped comma: "b" is a tag without '='
        "lodrix,meter= value=1 1",           // empty tag value
        "lodrix value=1x 1",                 // no number
        "lodrix text=\"a\"b\" 1",            // unescaped quote
        "lodrix value=1 12:00",              // time stamp not a number
        "lodrix,meter=a\\ value=1 1",        // escaped blank leaves no fields
        "lodrix",                            // no fields
    };
    for (const auto& line : bad) {
        InfluxPoint point;
        std::string error;
        EXPECT_FALSE(parseInfluxLine(line, point, error)) << line;
    }
}

TEST(InfluxLine, EscapesEachElementByItsOwnRules) {
    EXPECT_EQ(formats::influxMeasurement("a b,c=d"), "a\\ b\\,c=d");
    EXPECT_EQ(formats::influxKey("a b,c=d"), "a\\ b\\,c\\=d");
    EXPECT_EQ(formats::influxString("a \"b\" \\c, d=e"), "\"a \\\"b\\\" \\\\c, d=e\"");
}

// --- JSON lines -----------------------------------------------------------------------------

TEST(JsonLine, TimestampElapsedThenTheTypedReadingOnOneLine) {
    const auto r = reading("DmA", decoders::Quantity::Current, decoders::Coupling::Dc, "A", 0.012345,
                           false, "12.345 mA DC");
    const std::string line = formats::jsonLine(stampAt(0, 1234), r);
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "the reading's CR LF stays escaped";
    const auto json = nlohmann::ordered_json::parse(line);
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_THAT(keys, ::testing::ElementsAre("timestamp", "elapsed_s", "line", "label", "quantity",
                                             "coupling", "unit", "value", "overload", "text"));
    EXPECT_EQ(json["timestamp"], "2026-12-13T10:15:02.431+01:00");
    EXPECT_DOUBLE_EQ(json["elapsed_s"].get<double>(), 1.234);
    EXPECT_EQ(json["line"], "DmA, 1.23456E+0\r\n");
    EXPECT_EQ(json["unit"], "A");
    EXPECT_DOUBLE_EQ(json["value"].get<double>(), 0.012345);
    EXPECT_EQ(json["overload"], false);
    EXPECT_EQ(json, formats::readingPayload(stampAt(0, 1234), r)) << "the same object as MQTT's";
}

TEST(JsonLine, BytesThatAreNotUtf8DoNotStopTheOutput) {
    auto r = reading("DCV", decoders::Quantity::Voltage, decoders::Coupling::Dc, "V", std::nullopt,
                     false, "");
    r.line = "DCV,\xB5\xFF\r\n";
    std::string line;
    ASSERT_NO_THROW(line = formats::jsonLine(stampAt(0, 0), r));
    EXPECT_TRUE(nlohmann::json::accept(line));
}

// --- URL, credentials, checked options ------------------------------------------------------

TEST(MqttUrl, GoodUrls) {
    struct Case {
        std::string text;
        bool tls;
        std::string host;
        int port;
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {"mqtt://broker/lab", false, "broker", 1883, "lab"},
        {"mqtt://broker:1884/lab/bench-3", false, "broker", 1884, "lab/bench-3"},
        {"mqtts://broker.example.org/lab/", true, "broker.example.org", 8883, "lab"},
        {"mqtts://10.0.0.2:9883/x", true, "10.0.0.2", 9883, "x"},
        {"mqtt://[::1]:1883/lab", false, "::1", 1883, "lab"},
        {"mqtt://broker", false, "broker", 1883, "lodrix"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto url = fleet::MqttUrl::parse(c.text, error);
        ASSERT_TRUE(url) << c.text << ": " << error;
        EXPECT_EQ(url->tls, c.tls) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port, c.port) << c.text;
        EXPECT_EQ(url->prefix, c.prefix) << c.text;
    }
}

TEST(MqttUrl, BadUrlsSayWhatIsWrong) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://broker/lab", "scheme"},
        {"broker/lab", "scheme"},
        {"mqtt:///lab", "host is missing"},
        {"mqtt://broker:/lab", "port is empty"},
        {"mqtt://broker:0/lab", "1 to 65535"},
        {"mqtt://broker:70000/lab", "1 to 65535"},
        {"mqtt://broker:12ab/lab", "1 to 65535"},
        {"mqtt://user:secret@broker/lab", "credentials file"},
        {"mqtt://broker/lab/+", "wildcards"},
        {"mqtt://broker/lab//x", "levels must not be empty"},
        {"mqtt://broker/l\xff" "ab", "UTF-8"},
        {"mqtt://broker/$SYS", "'$'"},
        {"mqtt://broker/lab/\x01", "control characters"},
        {"mqtt://broker/lab/\xc2\x85", "control characters"},
        {std::string("mqtt://broker/l\0ab", 19), "control characters"},
        {"mqtt://broker/lab#x", "fragment"},
        {"mqtt://[::1/lab", "closing"},
        {"mqtt://bro ker/lab", "host"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(fleet::MqttUrl::parse(text, error)) << text;
        EXPECT_THAT(error, ::testing::HasSubstr(expected)) << text;
        EXPECT_THAT(error, ::testing::HasSubstr("mqtt://host[:port]/prefix"));
    }
}

class Credentials : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv(fleet::kUsernameVariable);
        unsetenv(fleet::kPasswordVariable);
    }
    void TearDown() override { SetUp(); }
    support::TempDir m_dir;
    std::string file(const std::string& text, unsigned mode) {
        const std::string path = m_dir.path() + "/credentials";
        support::writeFile(path, text, mode);
        return path;
    }
};

TEST_F(Credentials, FromAFileOnlyItsOwnerMayRead) {
    std::string error;
    const auto ok = fleet::readCredentialsFile(file("meter-1\r\np@ss word\n", 0600), error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->username, "meter-1");
    EXPECT_EQ(ok->password, "p@ss word");
    for (const unsigned mode : {0640u, 0604u, 0620u, 0644u}) {
        const std::string path = file("meter-1\nsecret\n", mode);
        EXPECT_FALSE(fleet::readCredentialsFile(path, error)) << std::oct << mode;
        EXPECT_THAT(error, ::testing::HasSubstr("too open"));
        EXPECT_THAT(error, ::testing::HasSubstr("chmod 600 " + path));
    }
    EXPECT_FALSE(fleet::readCredentialsFile(file("\nsecret\n", 0600), error));
    EXPECT_THAT(error, ::testing::HasSubstr("first line"));
    EXPECT_FALSE(fleet::readCredentialsFile(file("meter-1", 0600), error));
    EXPECT_THAT(error, ::testing::HasSubstr("second line"));
    EXPECT_FALSE(fleet::readCredentialsFile(m_dir.path() + "/missing", error));
    EXPECT_THAT(error, ::testing::HasSubstr("No such file"));
    EXPECT_FALSE(fleet::readCredentialsFile(file("meter\xff\nsecret\n", 0600), error));
    EXPECT_THAT(error, ::testing::HasSubstr("UTF-8"));
    EXPECT_FALSE(fleet::readCredentialsFile(file(std::string("meter\nse\0cret\n", 13), 0600), error));
    EXPECT_THAT(error, ::testing::HasSubstr("NUL"));
}

TEST_F(Credentials, AFileAboveTheLimitIsRefusedUnread) {
    std::string error;
    const std::string atLimit = "meter-1\n" + std::string(fleet::kMaxCredentialsBytes - 8, 'p');
    const auto ok = fleet::readCredentialsFile(file(atLimit, 0600), error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->password.size(), fleet::kMaxCredentialsBytes - 8);

    EXPECT_FALSE(fleet::readCredentialsFile(file(atLimit + "p", 0600), error));
    EXPECT_THAT(error, ::testing::HasSubstr("is 4097 bytes"));
    EXPECT_THAT(error, ::testing::HasSubstr("at most 4096 bytes"));

    // A sparse gigabyte: refused by its size, before a byte of it is read.
    const std::string huge = file("", 0600);
    ASSERT_EQ(truncate(huge.c_str(), 1L << 30), 0);
    EXPECT_FALSE(fleet::readCredentialsFile(huge, error));
    EXPECT_THAT(error, ::testing::HasSubstr("is 1073741824 bytes"));
}

TEST_F(Credentials, FromTheEnvironmentWhenNoFileIsGiven) {
    fleet::FleetOptions options = optionsFor("mqtt://broker/lab", "com1");
    std::string error;
    auto config = fleet::resolvePublisherConfig(options, error);
    ASSERT_TRUE(config) << error;
    EXPECT_FALSE(config->credentials);

    setenv(fleet::kUsernameVariable, "env-user", 1);
    setenv(fleet::kPasswordVariable, "env-pass", 1);
    config = fleet::resolvePublisherConfig(options, error);
    ASSERT_TRUE(config && config->credentials) << error;
    EXPECT_EQ(config->credentials->username, "env-user");
    EXPECT_EQ(config->credentials->password, "env-pass");

    options.credentialsFile = file("file-user\nfile-pass\n", 0600);
    config = fleet::resolvePublisherConfig(options, error);
    ASSERT_TRUE(config && config->credentials) << error;
    EXPECT_EQ(config->credentials->username, "file-user") << "the file wins";

    options.credentialsFile.clear();
    unsetenv(fleet::kUsernameVariable);
    EXPECT_FALSE(fleet::resolvePublisherConfig(options, error));
    EXPECT_THAT(error, ::testing::HasSubstr(fleet::kUsernameVariable));
}

TEST(PublisherConfig, ChecksTlsMeterAndQueueBeforeConnecting) {
    support::TempDir dir;
    std::string error;
    fleet::FleetOptions options = optionsFor("mqtts://broker/lab", "com1");
    EXPECT_FALSE(fleet::resolvePublisherConfig(options, error));
    EXPECT_THAT(error, ::testing::HasSubstr("--mqtt-ca"));

    options.caFile = dir.path() + "/missing-ca.pem";
    EXPECT_FALSE(fleet::resolvePublisherConfig(options, error));
    EXPECT_THAT(error, ::testing::HasSubstr("missing-ca.pem: No such file"));

    options.caFile = dir.path() + "/ca.pem";
    support::writeFile(options.caFile, "-----BEGIN CERTIFICATE-----\n", 0644);
    auto config = fleet::resolvePublisherConfig(options, error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->url.port, 8883);
    EXPECT_EQ(config->readingTopic(), "lab/com1/reading");
    EXPECT_EQ(config->statusTopic(), "lab/com1/status");
    EXPECT_EQ(config->healthTopic(), "lab/com1/health");

    const std::vector<std::pair<std::string, std::string>> badMeters = {
        {"", "empty"},
        {"a/b", "'/'"},
        {"a+", "wildcards"},
        {"#", "wildcards"},
        {"$SYS", "'$'"},
        {"bench\xff", "UTF-8"},
        {"bench\t1", "control characters"},
        {std::string("a\0b", 3), "control characters"},
        {"bench\xef\xbf\xbe", "non-characters"},
        {"bench\xf4\x8f\xbf\xbf", "non-characters"},
        {"bench\xef\xb7\x90", "non-characters"},
        {std::string(70000, 'm'), "MQTT allows 65535"},
    };
    for (const auto& [meter, rule] : badMeters) {
        options.meterId = meter;
        EXPECT_FALSE(fleet::resolvePublisherConfig(options, error)) << meter.substr(0, 20);
        EXPECT_THAT(error, ::testing::HasSubstr("meter id")) << meter.substr(0, 20);
        EXPECT_THAT(error, ::testing::HasSubstr(rule)) << meter.substr(0, 20);
        EXPECT_LT(error.size(), 500u) << "a long id is cut in the message";
    }
    // The bound counts the levels added: prefix "lab" + "/" + id + "/reading" = 65535 bytes.
    options.meterId = std::string(65535 - 12, 'm');
    EXPECT_TRUE(fleet::resolvePublisherConfig(options, error)) << error;
    options.meterId += "m";
    EXPECT_FALSE(fleet::resolvePublisherConfig(options, error));
    options.meterId = "com1";
    options.queueLimit = 0;
    EXPECT_FALSE(fleet::resolvePublisherConfig(options, error));

    options = optionsFor("mqtt://broker/lab", "com1");
    options.caFile = "/etc/ssl/ca.pem";
    EXPECT_FALSE(fleet::resolvePublisherConfig(options, error));
    EXPECT_THAT(error, ::testing::HasSubstr("mqtts://"));
}

// --- Home Assistant -------------------------------------------------------------------------

TEST(HomeAssistant, DiscoveryConfigPointsAtTheReadingAndStatusTopics) {
    std::string error;
    auto options = optionsFor("mqtt://broker/lab/bench.2", "com1");
    options.homeAssistant = true;
    const auto config = fleet::resolvePublisherConfig(options, error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(fleet::discoveryTopic(*config), "homeassistant/sensor/lab_bench_2_4b185ba9/com1/config");
    const auto volts = fleet::discoveryConfig(*config, "V");
    EXPECT_EQ(volts["state_topic"], "lab/bench.2/com1/reading");
    EXPECT_EQ(volts["availability_topic"], "lab/bench.2/com1/status");
    EXPECT_EQ(volts["payload_available"], "online");
    EXPECT_EQ(volts["payload_not_available"], "offline");
    EXPECT_EQ(volts["unit_of_measurement"], "V");
    EXPECT_EQ(volts["device_class"], "voltage");
    EXPECT_EQ(volts["value_template"], "{{ value_json.value }}");
    EXPECT_EQ(volts["unique_id"], "lodrix_lab_bench_2_4b185ba9_com1");
    const auto ohms = fleet::discoveryConfig(*config, "Ω");
    EXPECT_EQ(ohms["unit_of_measurement"], "Ω");
    EXPECT_FALSE(ohms.contains("device_class")) << "no device class takes ohms";
    EXPECT_EQ(ohms["unique_id"], volts["unique_id"]) << "one sensor whatever the unit";
}

TEST(HomeAssistant, IdsOfDifferentMeterIdsNeverMeet) {
    // Ids of letters, digits, '_' and '-' stay as they were; others get a hash of the whole text.
    EXPECT_EQ(fleet::homeAssistantId("com1"), "com1");
    EXPECT_EQ(fleet::homeAssistantId("bench_1"), "bench_1");
    EXPECT_EQ(fleet::homeAssistantId("bench-1"), "bench-1");
    std::string error;
    std::map<std::string, std::string> seenTopics, seenIds;
    for (const std::string meter : {"bench 1", "bench_1", "bench.1", "bench-1", "bench\xc3\xa9" "1",
                                    "bench\xc3\xa8" "1", "bench_1_00000000"}) {
        auto options = optionsFor("mqtt://broker/lab", meter);
        options.homeAssistant = true;
        const auto config = fleet::resolvePublisherConfig(options, error);
        ASSERT_TRUE(config) << error;
        const std::string topic = fleet::discoveryTopic(*config);
        const std::string id = fleet::discoveryConfig(*config, "V")["unique_id"];
        EXPECT_TRUE(seenTopics.emplace(topic, meter).second)
            << meter << " and " << seenTopics[topic] << " share " << topic;
        EXPECT_TRUE(seenIds.emplace(id, meter).second)
            << meter << " and " << seenIds[id] << " share " << id;
        EXPECT_THAT(id, ::testing::MatchesRegex("[A-Za-z0-9_-]+"));
    }
    // Stable across runs: the same text, the same id.
    EXPECT_EQ(fleet::homeAssistantId("bench 1"), fleet::homeAssistantId("bench 1"));
    EXPECT_THAT(fleet::homeAssistantId("bench 1"), ::testing::MatchesRegex("bench_1_[0-9a-f]{8}"));
}

}  // namespace
