#include "bm_class1.h"

#include "vx10_tables.h"

namespace tervin {

BmClass1::BmClass1(std::atomic<long>& alive) : ConverterObject(kName, vx10Tables(), alive) {}

}  // namespace tervin
