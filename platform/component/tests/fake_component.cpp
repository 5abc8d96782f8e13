// A component library that misbehaves at the boundary: it fills every message buffer to the
// last byte without a terminator and hands out a description with no end in sight.
#include <cstddef>
#include <cstring>

#include "platform/component/component_abi.h"

namespace {

int fillWithoutTerminator(char* message, std::size_t size) {
    if (message && size > 0) std::memset(message, 'x', size);
    return component::kFailed;
}

char g_description[4096];

}  // namespace

extern "C" __attribute__((visibility("default"))) int DllRegisterServer(const char*, char* message,
                                                                       std::size_t size) {
    return fillWithoutTerminator(message, size);
}

// Nothing to remove: succeeds, so that the tool goes on to print the description.
extern "C" __attribute__((visibility("default"))) int DllUnregisterServer(const char*, char*,
                                                                         std::size_t) {
    return component::kOk;
}

extern "C" __attribute__((visibility("default"))) int DllGetClassObject(
    const char*, component::IClassFactory** factory, char* message, std::size_t size) {
    if (factory) *factory = nullptr;
    fillWithoutTerminator(message, size);
    return component::kClassNotAvailable;
}

extern "C" __attribute__((visibility("default"))) int DllCanUnloadNow() { return component::kOk; }

extern "C" __attribute__((visibility("default"))) const char* ComponentDescription() {
    std::memset(g_description, 'd', sizeof g_description - 1);
    return g_description;
}

extern "C" __attribute__((visibility("default"))) const char* ComponentVersion() { return "1.00"; }
