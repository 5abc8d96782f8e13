#pragma once

// The binary interface between the component layer and the component libraries it loads:
// reference-counted objects and factories (vtable interfaces, no exceptions across the
// boundary), late-bound calls by method name, and the C-linkage entry points every component
// library exports.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace component {

// Result codes of entry points and calls. 0 is success; every failure comes with a message.
enum Status : int {
    kOk = 0,
    kFalse = 1,  // DllCanUnloadNow: something of the library is still alive
    kFailed = 2,
    kClassNotAvailable = 3,
    kUnknownMethod = 4,
    kBadArguments = 5,
    kSubscriptOutOfRange = 9,
};

// One argument of a late-bound call.
struct Argument {
    enum class Kind { Missing, ByteArray, Text };
    Kind kind = Kind::Missing;
    // ByteArray: a one-dimensional array of unsigned bytes, first index 0, passed by reference.
    // A null `bytes` is an array that was never dimensioned.
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    int dimensions = 1;
    std::string_view text{};  // Text

    static Argument byteArray(const std::uint8_t* data, std::size_t size) {
        Argument a;
        a.kind = Kind::ByteArray;
        a.bytes = data;
        a.size = size;
        return a;
    }
};

class IObject {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    // Calls `method` with `args`. On kOk, `result` holds the text result; otherwise `error`
    // holds a message for a person.
    virtual int Invoke(std::string_view method, const Argument* args, std::size_t argCount,
                       std::string& result, std::string& error) = 0;

protected:
    ~IObject() = default;
};

class IClassFactory {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual int CreateInstance(IObject** object, std::string& error) = 0;

protected:
    ~IClassFactory() = default;
};

// Entry points, exported with C linkage by every component library. `registry` names the
// registry file to write; null means the per-user registry. Messages are written to
// `message` (at most `size` bytes, zero-terminated) on failure.
using RegisterServerFn = int (*)(const char* registry, char* message, std::size_t size);
using UnregisterServerFn = int (*)(const char* registry, char* message, std::size_t size);
using GetClassObjectFn = int (*)(const char* name, IClassFactory** factory, char* message,
                                 std::size_t size);
using CanUnloadNowFn = int (*)();
// Optional: the library's version and description ("1.00", "Data Convert for VX-90").
using VersionFn = const char* (*)();

}  // namespace component
