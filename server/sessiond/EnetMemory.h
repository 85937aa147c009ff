#pragma once
// ENet allocates and frees a few small blocks for every datagram (packets, their data, commands,
// acknowledgements), a tick's worth at a time. The general allocator keeps only a few freed blocks of each
// size at hand and takes its slow road for the rest of such a burst; under load that cost as much as a
// tenth of the server's core. Here ENet's small blocks go back to free lists of their own size class and
// are handed out again from there; larger ones (the peer table) go to the general allocator. Freed blocks
// are kept for reuse, never returned, so the memory held is what the busiest moment needed.
#include <cstddef>

namespace quorzy::sessiond {

// Initialises ENet with these allocation calls; false when ENet refuses to start.
bool initialiseEnetWithFreeLists();

// The calls themselves (ENet's callback shape), for tests.
void* enetAllocate(std::size_t size);
void enetFree(void* block);

} // namespace quorzy::sessiond
