// Entry points of the Tervin2 component library.
#include "bm_class2.h"
#include "component_server.h"

namespace {

component::IObject* createBmClass2(std::atomic<long>& alive) {
    return new tervin::BmClass2(alive);
}

constexpr component::ClassEntry kClasses[] = {{tervin::BmClass2::kName, &createBmClass2}};

component::ComponentServer& server() {
    static component::ComponentServer instance(kClasses, reinterpret_cast<const void*>(&server));
    return instance;
}

}  // namespace

COMPONENT_SERVER_ENTRY_POINTS(server())

COMPONENT_EXPORT const char* ComponentVersion() { return "1.00"; }
COMPONENT_EXPORT const char* ComponentDescription() { return "Data Convert for VX-90"; }
