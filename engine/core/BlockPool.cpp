#include "engine/core/BlockPool.h"

#include <array>
#include <new>
#include <vector>

namespace engine::blocks {

namespace {

constexpr std::size_t kGrain = alignof(std::max_align_t);
constexpr std::size_t kLargest = 512; // bigger blocks are rare enough for malloc
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kBlocksPerChunk = 64;

// Sanitizer builds keep every allocation their own, so a use after a destroy is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

class Pool {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    // Blocks still out belong to objects that outlive this thread's pool (process exit): the chunks stay.
    ~Pool() = default;

    void* take(std::size_t sizeClass) {
        FreeBlock*& head = free_[sizeClass];
        if (!head) refill(sizeClass);
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    void give(void* block, std::size_t sizeClass) noexcept {
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = free_[sizeClass];
        free_[sizeClass] = freed;
    }

private:
    void refill(std::size_t sizeClass) {
        const std::size_t size = (sizeClass + 1) * kGrain;
        auto* chunk = static_cast<char*>(::operator new(size* kBlocksPerChunk));
        chunks_.push_back(chunk);
        for (std::size_t i = kBlocksPerChunk; i-- > 0;) give(chunk + i * size, sizeClass);
    }

    std::array<FreeBlock*, kClasses> free_{};
    std::vector<char*> chunks_; // kept so the pool's memory stays reachable
};

Pool& pool() {
    // Never destroyed: components freed during static destruction may still give blocks back.
    thread_local Pool* own = new Pool;
    return *own;
}

std::size_t classOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

} // namespace

void* take(std::size_t bytes) {
    if (!kPooled || bytes == 0 || bytes > kLargest) return ::operator new(bytes);
    return pool().take(classOf(bytes));
}

void give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!kPooled || bytes == 0 || bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    pool().give(block, classOf(bytes));
}

} // namespace engine::blocks
