#include "bm_class2.h"

#include "vx90_tables.h"

namespace tervin {

BmClass2::BmClass2(std::atomic<long>& alive) : ConverterObject(kName, vx90Tables(), alive) {}

}  // namespace tervin
