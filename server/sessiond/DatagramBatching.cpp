/*
 * Remembers the one batched socket, so that flushDatagrams needs no argument and a change of
 * socket can release the previous one first.
 */
#include "server/sessiond/DatagramBatching.h"

#include "engine/backend/enet/SocketCalls.h"

namespace quorzy::sessiond {
namespace {

int batchedSocket = -1;

} // namespace

void batchDatagrams(int socket, std::chrono::steady_clock::duration ackHold) {
    net::datagrams::unmanageSocket(batchedSocket);
    batchedSocket = socket;
    net::datagrams::manageSocket(socket, net::datagrams::Sends::Batched, ackHold);
}

void flushDatagrams() { net::datagrams::flushSocket(batchedSocket); }

} // namespace quorzy::sessiond
