// The publisher behind a connection that breaks right after the broker accepts it, for 30 s:
// a relay in front of a real mosquitto passes CONNACK on and closes. Then the relay behaves,
// and what was published arrives: each reading once, at most once more, in order. A longer
// test (about 40 s), labelled "slow".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/mqtt_broker.h"
#include "tests/support/mqtt_proxy.h"
#include "tests/support/process_runner.h"

namespace {

using namespace std::chrono_literals;

TEST(FleetFlapping, ConnectThenCloseBacksOffAndSendsEachReadingAtMostTwice) {
    support::TempDir dir;
    support::Broker broker(dir.path());
    support::Subscriber sub(broker.port(), {"lab/#"});
    support::MqttProxy proxy(broker.port());
    proxy.closeAfterConnack(true);

    // 5 a second for 40 s: the relay behaves for the last 10, while readings still come (a
    // publisher that is shut down without a connection does not wait for one).
    const long n = 200;
    support::BackgroundProcess feeder(
        {FLEET_FEED, "--mqtt", proxy.url("lab"), "--meter", "m1", "--count", std::to_string(n),
         "--rate", "5", "--shutdown-wait", "20000"},
        {.outputFile = dir.path() + "/feed.out", .errorFile = dir.path() + "/feed.err"});
    std::this_thread::sleep_for(30s);
    const int attempts = proxy.connections();
    EXPECT_GE(attempts, 2) << "the relay closed nothing";
    EXPECT_LT(attempts, 15) << "connection attempts in 30 s without a back-off";
    // What came through while every connection broke right after CONNACK.
    const std::size_t duringOutage = sub.on("lab/m1/reading").size();
    proxy.closeAfterConnack(false);

    ASSERT_EQ(feeder.waitExit(60s), 0) << support::readFile(dir.path() + "/feed.err");
    const auto arrived = [&] {
        std::vector<long> values;
        for (const auto& m : sub.on("lab/m1/reading")) {
            values.push_back(nlohmann::json::parse(m.payload)["value"].get<long>());
        }
        return values;
    };
    ASSERT_TRUE(sub.waitFor(support::lastIs("lab/m1/status", "offline"), 10s));
    const std::vector<long> values = arrived();
    std::map<long, int> copies;
    long next = 0;
    for (const long v : values) {
        ++copies[v];
        if (v == next) ++next;
        EXPECT_LE(v, next) << "reading " << v << " before reading " << next;
    }
    EXPECT_EQ(next, n) << "readings missing from " << next;
    for (const auto& [value, count] : copies) {
        EXPECT_LE(count, 2) << "reading " << value << " arrived " << count << " times";
    }
    std::cout << attempts << " connection attempts in 30 s, " << duringOutage
              << " readings through the breaking connections, " << values.size() << " messages for "
              << n << " readings\n";
    EXPECT_THAT(support::readFile(dir.path() + "/feed.err"),
                ::testing::HasSubstr("s after accepting it"));
}

}  // namespace
