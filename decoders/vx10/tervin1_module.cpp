// Entry points of the Tervin1 component library.
#include "bm_class1.h"
#include "component_server.h"

namespace {

component::IObject* createBmClass1(std::atomic<long>& alive) {
    return new tervin::BmClass1(alive);
}

constexpr component::ClassEntry kClasses[] = {{tervin::BmClass1::kName, &createBmClass1}};

component::ComponentServer& server() {
    static component::ComponentServer instance(kClasses, reinterpret_cast<const void*>(&server));
    return instance;
}

}  // namespace

COMPONENT_SERVER_ENTRY_POINTS(server())

COMPONENT_EXPORT const char* ComponentVersion() { return "1.00"; }
COMPONENT_EXPORT const char* ComponentDescription() { return "Data Convert for VX-10, VX-11 and VX-12M"; }
