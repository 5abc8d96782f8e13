#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/meter_frames.h"
#include "tests/support/process_runner.h"

// Replies the tests feed in, as hex lines.
namespace decode_samples {
inline const std::string kDc = support::replyHex(0, 6, " 1.23456E+0");
inline const std::string kDcLimit = support::replyHex(0, 6, " 1.23456E+0", 1);
inline const std::string kUnsettled = support::replyHex(0, 6, " -.---- E+0");
inline const std::string kTime = "2024-05-01T12:00:00.123+02:00";
}  // namespace decode_samples

// tervin-decode run by the tests: both decoders registered in a registry of the test's own.
class TervinDecodeTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* lib : {TERVIN2_LIBRARY, TERVIN1_LIBRARY}) {
            const auto r = support::runProcess({COMPONENT_REGISTER, lib}, {}, env());
            ASSERT_EQ(r.exitCode, 0) << r.err;
        }
    }
    std::map<std::string, std::string> env() const { return {{"XDG_DATA_HOME", m_dir.path()}}; }
    support::ProcessResult decode(std::vector<std::string> args,
                                          const std::string& input = {}) const {
        args.insert(args.begin(), TERVIN_DECODE);
        return support::runProcess(args, input, env());
    }

    support::TempDir m_dir;
};
