#pragma once
// Free lists of small blocks by size, for the objects and components a level makes and destroys by the
// thousand (obstacles, bullets, pickups): a block is taken and given back without a trip through malloc.
// Blocks are never handed back to the system, so a pool holds the most that were alive at once. Each
// thread has its own pool; a block may be given back on another thread than the one that took it.
#include <cstddef>

namespace engine::blocks {

// At least `bytes` bytes aligned for any fundamental type; larger requests go to the global allocator.
void* take(std::size_t bytes);
// `bytes` is the size asked for when the block was taken.
void give(void* block, std::size_t bytes) noexcept;

} // namespace engine::blocks
