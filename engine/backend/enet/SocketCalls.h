#pragma once
// ENet's socket calls as the game and quorzy-sessiond supply them. Linked into a program, SocketCalls.cpp
// defines ENet's socket send, receive and wait (the library reaches them through the dynamic linker). A
// socket handed to manageSocket() has its acknowledgement-only datagrams held (HeldAcks.h); a batched one
// also receives up to 64 datagrams to a system call and keeps its sends until flushSocket(), then hands
// them to the kernel many to a call. Every other socket is served as ENet serves it, one datagram a call.
// A socket's calls come from the one thread that services its ENet host; sockets of different threads
// are independent.
#include <chrono>

namespace net::datagrams {

enum class Sends {
    AtOnce,  // each datagram goes to the kernel when ENet sends it (a player's connection)
    Batched, // they wait for flushSocket() or a wait on the socket (a server's tick)
};

// From now on `socket` goes through here, its acknowledgements held up to `ackHold`. Until it is
// unmanaged, nothing else may close it.
void manageSocket(int socket, Sends sends, std::chrono::steady_clock::duration ackHold);
// Sends whatever is held for `socket` and serves it as ENet does again.
void unmanageSocket(int socket);
// Sends what waits on a batched socket, and the held acknowledgements whose time is up. ENet waiting on
// the socket sends everything held, so nothing waits while its program sleeps.
void flushSocket(int socket);

// Told of each receive ENet makes on a batched socket: `empty` when the socket had nothing left for it.
using ReceiveWatch = void (*)(void* context, bool empty);
// From now on `watch` (nullptr: none) is told of `socket`'s receives.
void watchReceives(int socket, ReceiveWatch watch, void* context);

// The datagrams given to the kernel for a managed socket so far (those ENet sent, less the ones that rode
// in another); 0 for any other socket.
unsigned long datagramsSent(int socket);

// A player's connection to quorzy-sessiond: sends at once, acknowledgements held a little over the time
// between two messages of a player sending 30 a second, so that they ride in its next one. That stays well
// under the server's resend time for them, which grows with the round trip it measures, holds included.
void holdPlayerAcknowledgements(int socket);

} // namespace net::datagrams
