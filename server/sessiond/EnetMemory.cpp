/*
 * Gives ENet an allocator that keeps freed small blocks in one list per size class. A header in
 * front of each block records its class, which is how enetFree finds the right list without being
 * told a size. The lists are shared and have no lock, so all calls must come from one thread.
 */
#include "server/sessiond/EnetMemory.h"

#include <enet/enet.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace quorzy::sessiond {
namespace {

constexpr std::size_t kClassStep = 32;
constexpr std::size_t kClasses = 32; // blocks of up to 1 KiB
// Each block starts with its class, padded so that what ENet gets keeps malloc's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::uint32_t kLarge = kClasses;

// Laid over a freed block's first bytes, where its class was.
struct FreeBlock {
    FreeBlock* next;
};

std::array<FreeBlock*, kClasses>& freeLists() {
    static std::array<FreeBlock*, kClasses> lists{};
    return lists;
}

std::uint32_t& classOf(void* block) { return *static_cast<std::uint32_t*>(block); }

} // namespace

void* enetAllocate(std::size_t size) {
    // Sizes 1 to 32 give class 0, 33 gives 1, 1024 gives 31, and 1025 gives 32, which goes to
    // malloc. Zero is handled apart because size - 1 would wrap around.
    const std::size_t sizeClass = size == 0 ? 0 : (size - 1) / kClassStep;
    if (sizeClass >= kClasses) {
        void* block = std::malloc(kHeader + size);
        if (!block) return nullptr;
        classOf(block) = kLarge;
        return static_cast<std::uint8_t*>(block) + kHeader;
    }
    FreeBlock*& list = freeLists()[sizeClass];
    void* block = list;
    if (block) {
        list = list->next;
    } else {
        block = std::malloc(kHeader + (sizeClass + 1) * kClassStep);
        if (!block) return nullptr;
    }
    // Written for reused blocks too, since the list's next pointer has overwritten the class.
    classOf(block) = static_cast<std::uint32_t>(sizeClass);
    return static_cast<std::uint8_t*>(block) + kHeader;
}

void enetFree(void* memory) {
    if (!memory) return;
    void* block = static_cast<std::uint8_t*>(memory) - kHeader;
    const std::uint32_t sizeClass = classOf(block);
    if (sizeClass == kLarge) return std::free(block);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = freeLists()[sizeClass];
    freeLists()[sizeClass] = freed;
}

bool initialiseEnetWithFreeLists() {
    const ENetCallbacks callbacks{.malloc = enetAllocate, .free = enetFree, .no_memory = nullptr};
    return enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
}

} // namespace quorzy::sessiond
