#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"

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
