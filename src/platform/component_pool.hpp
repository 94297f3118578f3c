#pragma once
// Components come from size-class pools, so components made one after another sit next to each
// other in memory and the update phase walks them without a cache miss per call.
#include <cstddef>

namespace fb {

void* allocateComponent(std::size_t size);
void freeComponent(void* block, std::size_t size) noexcept;

}  // namespace fb
