#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "component_error.h"
#include "component_loader.h"
#include "component_registry.h"
#include "process_runner.h"

namespace {

using component::Argument;
using component::ComponentError;
using component::ComponentLoader;
using component::ComponentRegistry;
using testing::HasSubstr;
using namespace std::chrono_literals;
using testing_support::runProcess;
using testing_support::TempDir;

const std::vector<std::uint8_t> kDcFrame = {0x10, 0x02, 0x00, 0x0F, 0x06, 0x00, 0x00, 0x00,
                                            ' ',  '1',  '.',  '2',  '3',  '4',  '5',  '6',
                                            'E',  '+',  '0',  0x00, 0x00, 0x00};

// Every test gets its own per-user registry; the user's real one is never touched.
class ComponentLayer : public testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_DATA_HOME", m_data.path().c_str(), 1); }

    testing_support::ProcessResult registerTool(std::vector<std::string> args) {
        args.insert(args.begin(), COMPONENT_REGISTER);
        return runProcess(args, {}, {{"XDG_DATA_HOME", m_data.path()}});
    }

    static std::string convert(const component::ComponentObject& object,
                               const std::vector<std::uint8_t>& frame) {
        const auto arg = Argument::byteArray(frame.data(), frame.size());
        return object.call("ConvertTypeA", {&arg, 1});
    }

    TempDir m_data;
};

TEST_F(ComponentLayer, RegisterCreateCallUnregister) {
    auto reg = registerTool({TERVIN2_LIBRARY});
    ASSERT_EQ(reg.exitCode, 0) << reg.err;
    EXPECT_THAT(reg.out, HasSubstr("Data Convert for VX-90, 1.00"));

    const auto records = ComponentRegistry::read(ComponentRegistry::userRegistryPath());
    ASSERT_EQ(records.count("Tervin2.BmClass2"), 1u);
    EXPECT_EQ(records.at("Tervin2.BmClass2"),
              std::filesystem::absolute(TERVIN2_LIBRARY).lexically_normal().string());

    {
        auto decoder = ComponentLoader::instance().create("Tervin2.BmClass2");
        EXPECT_EQ(convert(decoder, kDcFrame), "DCV, 1.23456E+0\r\n");
    }

    auto unreg = registerTool({"--unregister", TERVIN2_LIBRARY});
    ASSERT_EQ(unreg.exitCode, 0) << unreg.err;
    // Another process changed the registry: seen once the recheck interval has passed.
    std::this_thread::sleep_for(ComponentRegistry::kRecheckInterval + 5ms);
    try {
        ComponentLoader::instance().create("Tervin2.BmClass2");
        FAIL() << "created an unregistered class";
    } catch (const ComponentError& e) {
        EXPECT_EQ(e.code(), component::kClassNotAvailable);
        EXPECT_THAT(e.what(), HasSubstr("\"Tervin2.BmClass2\" is not registered"));
        EXPECT_THAT(e.what(), HasSubstr("component-register /path/to/libtervin2.so"));
    }
}

TEST_F(ComponentLayer, ARegistrationByAnotherProcessIsUsedWithinTheRecheckInterval) {
    using Clock = std::chrono::steady_clock;
    const auto created = [] {
        try {
            ComponentLoader::instance().create("Tervin2.BmClass2");
            return true;
        } catch (const ComponentError&) {
            return false;
        }
    };
    const Clock::time_point start = Clock::now();
    ASSERT_FALSE(created());  // the files are read: nothing registered yet
    const Clock::time_point looked = Clock::now();

    ASSERT_EQ(registerTool({TERVIN2_LIBRARY}).exitCode, 0);
    // Inside the interval the answer read before stands: no look at the files.
    const bool early = created();
    if (Clock::now() - start < ComponentRegistry::kRecheckInterval) {
        EXPECT_FALSE(early) << "the registry was looked at again inside the interval";
    } else {
        std::cerr << "registering took longer than the interval; the cached answer is unchecked\n";
    }
    // The first creation after the interval sees the new record.
    std::this_thread::sleep_until(looked + ComponentRegistry::kRecheckInterval + 5ms);
    EXPECT_TRUE(created());
}

TEST_F(ComponentLayer, UnregisterRemovesOnlyThatLibrarysRecords) {
    ASSERT_EQ(registerTool({TERVIN2_LIBRARY}).exitCode, 0);
    ASSERT_EQ(registerTool({TERVIN1_LIBRARY}).exitCode, 0);
    ASSERT_EQ(registerTool({"--unregister", TERVIN2_LIBRARY}).exitCode, 0);
    const auto records = ComponentRegistry::read(ComponentRegistry::userRegistryPath());
    EXPECT_EQ(records.count("Tervin2.BmClass2"), 0u);
    EXPECT_EQ(records.count("Tervin1.BmClass1"), 1u);
}

TEST_F(ComponentLayer, LateBoundCallErrors) {
    ASSERT_EQ(registerTool({TERVIN2_LIBRARY}).exitCode, 0);
    auto decoder = ComponentLoader::instance().create("Tervin2.BmClass2");

    const std::vector<std::uint8_t> shortFrame(13, 0x20);
    const auto shortArg = Argument::byteArray(shortFrame.data(), shortFrame.size());
    Argument text;
    text.kind = Argument::Kind::Text;
    text.text = "10 02";
    Argument twoDimensional = Argument::byteArray(kDcFrame.data(), kDcFrame.size());
    twoDimensional.dimensions = 2;
    const Argument neverDimensioned = Argument::byteArray(nullptr, 0);
    const auto good = Argument::byteArray(kDcFrame.data(), kDcFrame.size());
    const Argument two[] = {good, good};

    struct Case {
        const char* name;
        std::string method;
        std::vector<Argument> args;
        int code;
        const char* message;
    } cases[] = {
        {"13 bytes",
         "ConvertTypeA",
         {shortArg},
         component::kSubscriptOutOfRange,
         "subscript out of range"},
        {"no array",
         "ConvertTypeA",
         {neverDimensioned},
         component::kSubscriptOutOfRange,
         "subscript out of range"},
        {"two dimensions",
         "ConvertTypeA",
         {twoDimensional},
         component::kSubscriptOutOfRange,
         "subscript out of range"},
        {"unknown method",
         "Convert",
         {good},
         component::kUnknownMethod,
         "Tervin2.BmClass2 has no method \"Convert\""},
        {"no argument", "ConvertTypeA", {}, component::kBadArguments, "takes one argument"},
        {"two arguments",
         "ConvertTypeA",
         {two[0], two[1]},
         component::kBadArguments,
         "takes one argument"},
        {"text argument", "ConvertTypeA", {text}, component::kBadArguments, "byte array"},
    };
    for (const auto& c : cases) {
        try {
            decoder.call(c.method, c.args);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ComponentError& e) {
            EXPECT_EQ(e.code(), c.code) << c.name;
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
        }
    }
    // Late binding by name ignores case; the caller's array is only read.
    const auto copy = kDcFrame;
    EXPECT_EQ(decoder.call("converttypea", std::vector<Argument>{good}), "DCV, 1.23456E+0\r\n");
    EXPECT_EQ(kDcFrame, copy);
}

TEST_F(ComponentLayer, LibraryIsLoadedOnceAndUnloadedOnlyWhenUnused) {
    ASSERT_EQ(registerTool({TERVIN1_LIBRARY}).exitCode, 0);
    auto& loader = ComponentLoader::instance();
    loader.freeUnusedLibraries();
    const auto before = loader.loadedLibraryCount();
    {
        auto a = loader.create("Tervin1.BmClass1");
        auto b = loader.create("Tervin1.BmClass1");
        EXPECT_EQ(loader.loadedLibraryCount(), before + 1);
        EXPECT_EQ(loader.freeUnusedLibraries(), 0u);  // objects alive
        EXPECT_EQ(convert(b, kDcFrame), "DCV, 1.23400E+0\r\n");
    }
    EXPECT_EQ(loader.freeUnusedLibraries(), 1u);
    EXPECT_EQ(loader.loadedLibraryCount(), before);
    // And it loads again on demand.
    EXPECT_EQ(convert(loader.create("Tervin1.BmClass1"), kDcFrame), "DCV, 1.23400E+0\r\n");
}

TEST_F(ComponentLayer, EachObjectKeepsItsOwnHeldLine) {
    ASSERT_EQ(registerTool({TERVIN2_LIBRARY}).exitCode, 0);
    auto limit = kDcFrame;
    limit[2] = 1;
    auto kept = ComponentLoader::instance().create("Tervin2.BmClass2");
    EXPECT_EQ(convert(kept, limit), "DCV, 1.00000E+3\r\n");
    auto fresh = ComponentLoader::instance().create("Tervin2.BmClass2");
    EXPECT_EQ(convert(fresh, kDcFrame), "DCV, 1.23456E+0\r\n");
    EXPECT_EQ(convert(kept, kDcFrame), "DCV, 1.00000E+3\r\n");
}

TEST_F(ComponentLayer, BadRecordsAndLibrariesGiveClearErrors) {
    const auto registry = ComponentRegistry::userRegistryPath();
    ComponentRegistry::write(registry, {{"Gone.Class", "/nonexistent/libgone.so"},
                                        {"Relative.Class", "libtervin2.so"},
                                        {"Static.Class", NOT_A_COMPONENT}});
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"Gone.Class",
         "class \"Gone.Class\" is registered to /nonexistent/libgone.so, which does not exist"},
        {"Relative.Class", "is registered with a relative path"},
        {"Static.Class", "cannot load"},
    };
    for (const auto& c : cases) {
        try {
            ComponentLoader::instance().create(c.name);
            ADD_FAILURE() << c.name;
        } catch (const ComponentError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
        }
    }
}

TEST_F(ComponentLayer, RegisterToolErrors) {
    const std::string plainLibrary = ::dlopen("libm.so.6", RTLD_NOW)
                                         ? std::string("/lib/x86_64-linux-gnu/libm.so.6")
                                         : std::string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"/nonexistent/libx.so"}, 1, "/nonexistent/libx.so: No such file or directory"},
        {{NOT_A_COMPONENT}, 1, "cannot load"},
        {{}, 2, "usage: component-register"},
        {{"--bogus", TERVIN2_LIBRARY}, 2, "unknown option --bogus"},
    };
    for (const auto& c : cases) {
        const auto r = registerTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
    if (std::filesystem::exists(plainLibrary)) {
        const auto r = registerTool({plainLibrary});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr("is not a component library (it has no DllRegisterServer)"));
    }
}

TEST_F(ComponentLayer, UnwritableRegistryFailsClearly) {
    const std::string blocked = m_data.path() + "/blocked";
    std::ofstream(blocked) << "a file where the registry folder should be";
    const auto r =
        runProcess({COMPONENT_REGISTER, TERVIN2_LIBRARY}, {}, {{"XDG_DATA_HOME", blocked}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("DllRegisterServer failed: cannot write the registry"));
}

TEST(ComponentRegistryFile, WritesAtomicallyAndReadsBack) {
    TempDir dir;
    const auto file = std::filesystem::path(dir.path()) / "sub" / "components.list";
    ComponentRegistry::write(file, {{"A.B", "/x/liba.so"}, {"C.D", "/y/libc.so"}});
    ComponentRegistry::add(file, {"E.F"}, "/z/libe.so");
    ComponentRegistry::remove(file, {"A.B"}, "/other/liba.so");  // not its record: stays
    ComponentRegistry::remove(file, {"C.D"}, "/y/libc.so");
    const ComponentRegistry::Records expected = {{"A.B", "/x/liba.so"}, {"E.F", "/z/libe.so"}};
    EXPECT_EQ(ComponentRegistry::read(file), expected);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
    }
    EXPECT_THROW(ComponentRegistry::add(file, {"G.H"}, "relative/libg.so"), ComponentError);
}

}  // namespace
