#pragma once
// quorzy-sessiond's one batched socket (engine/backend/enet/SocketCalls.h): what it receives comes up to 64
// datagrams to a system call, and what ENet sends during a tick goes to the kernel at the tick's end, many
// datagrams to a call, acknowledgement-only ones possibly later, riding in the next datagram to their peer.
// Single-threaded, like the server.
#include <chrono>

namespace quorzy::sessiond {

// From now on `socket` is batched (-1: none), its acknowledgements held up to `ackHold`. Whatever is still
// held for the previous socket is sent first.
void batchDatagrams(int socket, std::chrono::steady_clock::duration ackHold);
// Sends every held datagram whose time has come, in the order they were given. Call after each round of
// ENet work; ENet waiting on the socket sends everything, so nothing is held while the server sleeps.
void flushDatagrams();

} // namespace quorzy::sessiond
