#pragma once
// The server's acknowledgement holding is the one its players' connections use.
#include "engine/backend/enet/HeldAcks.h"

namespace quorzy::sessiond {

using net::datagrams::Datagram;
using net::datagrams::HeldAcks;

} // namespace quorzy::sessiond
