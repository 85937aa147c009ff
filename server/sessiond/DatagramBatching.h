#pragma once
// quorzy-sessiond's own datagram calls under ENet. Linked into a program, DatagramBatching.cpp supplies
// ENet's socket send, receive and wait (the library reaches them through the dynamic linker), so that on
// the one socket given to batchDatagrams() datagrams are received up to 64 to a system call and sends are
// held until flushDatagrams(), then handed to the kernel many to a call; acknowledgement-only datagrams
// may wait longer, to ride in the next datagram to the same peer (HeldAcks.h). Any other socket is served
// as ENet serves it, one datagram a call. Single-threaded, like the server.
#include <chrono>

namespace quorzy::sessiond {

// From now on `socket` is batched (-1: none), its acknowledgements held up to `ackHold`. Whatever is still
// held for the previous socket is sent first.
void batchDatagrams(int socket, std::chrono::steady_clock::duration ackHold);
// Sends every held datagram, in the order they were given. Call after each round of ENet work; ENet
// waiting on the socket does it too, so nothing is held while the server sleeps.
void flushDatagrams();

} // namespace quorzy::sessiond
