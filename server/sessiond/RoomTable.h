#pragma once
// The rooms of quorzy-sessiond, keyed by session name: who sits where, which objects each player owns,
// and what may be relayed. No sockets here: every decision comes back as an Outbox, a Relay, or as the
// reason a message was dropped.
#include "engine/net/wire/GameMessages.h"
#include "engine/net/wire/SessionMessages.h"
#include "server/sessiond/Outbox.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace quorzy::sessiond {

class RoomTable {
public:
    // A join: Accepted to the peer and PlayerJoined to the others, or Refused.
    Outbox join(PeerId peer, const net::wire::Join& request);
    // The peer is gone. A leaving host ends the room: Ended to everyone else, who are then disconnected.
    Outbox leave(PeerId peer);
    // Ends every room (server shutdown).
    Outbox endAll();

    // A game message to relay: the datagram is Relayed{sender, the forwarded message}.
    struct Relay {
        PeerList to;
        std::uint8_t sender = 0;
        bool reliable = true;
    };
    // Relays a game message from `peer`, or says why it may not be relayed.
    struct Routed {
        Relay relay;
        std::string dropped; // empty when relayed
    };
    Routed route(PeerId peer, const net::wire::Forward::View& forward);

    bool seated(PeerId peer) const { return seats_.contains(peer); }
    // "room 'abc' player 1" for log lines, or "no room".
    std::string describe(PeerId peer) const;
    std::size_t roomCount() const { return rooms_.size(); }

private:
    struct Room {
        std::string key;
        std::string name; // what Accepted reports: empty for a room made by a random join
        std::uint8_t maxPlayers = 0;
        std::array<std::optional<PeerId>, net::wire::kMaxRoomSize> seats{};
        std::unordered_map<std::uint32_t, std::uint8_t> owners; // networked object -> its input authority
        int occupied() const;
        PeerList everyoneBut(std::optional<PeerId> skip) const;
    };
    struct Seat {
        Room* room; // rooms_ keeps its elements in place as it grows, and a room goes only with its seats
        std::uint8_t playerId;
    };

    Room& createRoom(std::string key, std::string name, std::uint8_t maxPlayers, bool random);
    Room* findRandomRoom(std::uint8_t maxPlayers);
    Outbox seat(PeerId peer, Room& room);
    std::string checkRpc(const Room& room, std::uint8_t sender, std::uint8_t target,
                         const net::wire::RpcFrame::View& frame, PeerList& to) const;
    std::string checkHostMessage(Room& room, std::uint8_t sender, net::wire::GameType type,
                                 net::wire::ByteView message);

    std::unordered_map<std::string, Room> rooms_;
    std::unordered_map<PeerId, Seat> seats_;
    std::deque<std::string> randomRooms_; // keys, oldest first
    std::uint64_t nextRandomRoom_ = 1;
};

} // namespace quorzy::sessiond
