// The lock that keeps one logger per meter id on a host: held while the object lives, refused
// to a second holder with the first one's pid, and only in a folder no one else can write in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fleet/meter_lock.h"
#include "tests/support/files.h"

namespace {

TEST(MeterLock, OneHolderAtATimeAndTheSecondToldWhoHasIt) {
    support::TempDir dir;
    const std::string folder = dir.path() + "/locks";
    std::string error;
    auto first = fleet::MeterLock::acquire("bench 1", folder, error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(fleet::MeterLock::acquire("bench 1", folder, error));
    EXPECT_NE(error.find("pid " + std::to_string(::getpid())), std::string::npos) << error;
    EXPECT_TRUE(fleet::MeterLock::acquire("bench 2", folder, error)) << error;
    first.reset();
    EXPECT_TRUE(fleet::MeterLock::acquire("bench 1", folder, error)) << error;
}

TEST(MeterLock, AFolderOthersMayWriteInIsNotUsed) {
    support::TempDir dir;
    const std::string folder = dir.path() + "/shared";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    std::string error;
    EXPECT_FALSE(fleet::MeterLock::acquire("bench 1", folder, error));
    EXPECT_NE(error.find("cannot use the lock folder"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder + "/bench_1.lock"));
}

}  // namespace
