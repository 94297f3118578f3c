#include "platform/component_pool.hpp"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace fb {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // let the sanitizer see every component's own allocation
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 32;  // with 64-byte aligned chunks, small components never straddle a cache line
constexpr std::size_t kLargest = 1024;  // bigger components use the ordinary heap
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kCacheLine = 64;

class SizeClass {
 public:
  void* take(std::size_t blockSize) {
    if (!free_) refill(blockSize);
    Free* block = free_;
    free_ = block->next;
    return block;
  }
  void give(void* block) noexcept {
    auto* f = static_cast<Free*>(block);
    f->next = free_;
    free_ = f;
  }

 private:
  struct Free {
    Free* next;
  };
  void refill(std::size_t blockSize) {
    auto* chunk = static_cast<std::byte*>(::operator new(kChunkBytes, std::align_val_t(kCacheLine)));
    chunks_.push_back(chunk);
    // Blocks are handed out from the start of the chunk onwards.
    for (std::size_t at = (kChunkBytes / blockSize) * blockSize; at >= blockSize; at -= blockSize)
      give(chunk + at - blockSize);
  }
  Free* free_ = nullptr;
  std::vector<std::byte*> chunks_;  // never returned: components come and go all through a run
};

std::array<SizeClass, kLargest / kGranule>& classes() {
  static auto* pools = new std::array<SizeClass, kLargest / kGranule>();  // lives as long as the process
  return *pools;
}

std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* allocateComponent(std::size_t size) {
  if (!kPooled || size > kLargest) return ::operator new(size);
  std::size_t index = classOf(size);
  return classes()[index].take((index + 1) * kGranule);
}

void freeComponent(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooled || size > kLargest) return ::operator delete(block);
  classes()[classOf(size)].give(block);
}

}  // namespace fb
