#pragma once

#include <atomic>
#include <cstddef>
#include <span>

#include "platform/component/component_abi.h"

namespace component {

// What a component library serves: a class name and how to make one object of it. The object
// counts itself in `alive` for as long as it exists.
struct ClassEntry {
    const char* name;  // "Library.Class"
    IObject* (*create)(std::atomic<long>& alive);
};

// The library side of the component layer: the four entry points of a component library,
// on top of its class list. One static instance per library.
class ComponentServer {
public:
    // `anchor` is any address inside the library; it finds the library's own file at run time.
    ComponentServer(std::span<const ClassEntry> classes, const void* anchor)
        : m_classes(classes), m_anchor(anchor) {}

    int registerServer(const char* registry, char* message, std::size_t size);
    int unregisterServer(const char* registry, char* message, std::size_t size);
    int getClassObject(const char* name, IClassFactory** factory, char* message, std::size_t size);
    int canUnloadNow() const;

private:
    std::span<const ClassEntry> m_classes;
    const void* m_anchor;
    std::atomic<long> m_alive{0};  // objects and factories handed out and not yet released
};

// Makes one object of a class whose constructor takes the library's live-object count.
template <class T>
IObject* createObject(std::atomic<long>& alive) {
    return new T(alive);
}

}  // namespace component

#define COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))

// Defines the library's one ComponentServer over `classes` (an array of ClassEntry) and its
// four entry points. Used once per component library.
#define COMPONENT_SERVER(classes)                                      \
    namespace {                                                        \
    component::ComponentServer& componentServer() {                    \
        static component::ComponentServer instance(                    \
            classes, reinterpret_cast<const void*>(&componentServer)); \
        return instance;                                               \
    }                                                                  \
    }                                                                  \
    COMPONENT_SERVER_ENTRY_POINTS(componentServer())

// Defines the four entry points of a component library on `server` (a ComponentServer&).
#define COMPONENT_SERVER_ENTRY_POINTS(server)                                                    \
    COMPONENT_EXPORT int DllRegisterServer(const char* registry, char* message,                  \
                                           std::size_t size) {                                   \
        return (server).registerServer(registry, message, size);                                 \
    }                                                                                            \
    COMPONENT_EXPORT int DllUnregisterServer(const char* registry, char* message,                \
                                             std::size_t size) {                                 \
        return (server).unregisterServer(registry, message, size);                               \
    }                                                                                            \
    COMPONENT_EXPORT int DllGetClassObject(const char* name, component::IClassFactory** factory, \
                                           char* message, std::size_t size) {                    \
        return (server).getClassObject(name, factory, message, size);                            \
    }                                                                                            \
    COMPONENT_EXPORT int DllCanUnloadNow() {                                                     \
        return (server).canUnloadNow();                                                          \
    }
