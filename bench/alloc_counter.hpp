#pragma once
// Heap allocations of the whole benchmark process, counted by its global operator new.
namespace fb::bench {

/// Allocations made so far; the difference across a stretch of code is what it allocated.
long allocationCount();

}  // namespace fb::bench
