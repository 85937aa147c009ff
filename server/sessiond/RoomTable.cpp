/*
 * Keeps the rooms and who sits in them, and answers each change with an Outbox of messages for the
 * caller to send. rooms_ holds the rooms by key, seats_ leads from a peer to its room and player
 * number, and randomRooms_ lists the keys that matchmaking may fill. The three must change
 * together: seats_ points into rooms_, so a room's seats are dropped no later than the room
 * itself. A peer enters through join() and seat() and goes through leave() or endAll().
 */
#include "server/sessiond/RoomTable.h"

#include <algorithm>

namespace quorzy::sessiond {

using namespace net::wire;

int RoomTable::Room::occupied() const {
    return static_cast<int>(std::count_if(seats.begin(), seats.end(), [](auto& s) { return s.has_value(); }));
}

// Passing nullopt skips nobody, because empty seats are already left out by the first test.
PeerList RoomTable::Room::everyoneBut(std::optional<PeerId> skip) const {
    PeerList peers;
    for (const auto& s : seats)
        if (s && s != skip) peers.add(*s);
    return peers;
}

// The key must be new, as rooms_[key] would otherwise return the existing room and overwrite its
// settings. The key is moved from last, after its copies are made.
RoomTable::Room& RoomTable::createRoom(std::string key, std::string name, std::uint8_t maxPlayers, bool random) {
    Room& room = rooms_[key];
    room.key = key;
    room.name = std::move(name);
    room.maxPlayers = maxPlayers;
    if (random) randomRooms_.push_back(std::move(key));
    return room;
}

// Goes through the rooms in order of creation, so the oldest fitting one fills first. Full rooms
// stay listed, since a seat may come free again.
RoomTable::Room* RoomTable::findRandomRoom(std::uint8_t maxPlayers) {
    for (const std::string& key : randomRooms_) {
        Room& room = rooms_.at(key);
        if (room.maxPlayers == maxPlayers && room.occupied() < room.maxPlayers) return &room;
    }
    return nullptr;
}

Outbox RoomTable::join(PeerId peer, const Join& request) {
    Outbox out;
    auto refuse = [&](RefuseReason reason) {
        out.send({peer}, Refused{reason}.encode());
        return out;
    };
    if (request.version != kProtocolVersion) return refuse(RefuseReason::VersionMismatch);
    if (request.maxPlayers < 1 || request.maxPlayers > kMaxRoomSize) return refuse(RefuseReason::InvalidPlayerCount);
    const bool random = request.sessionName.empty();
    // Without a name there is nothing to host or look up, so only the mode that accepts either
    // role is allowed.
    if (random && request.mode != JoinMode::AutoHostOrClient) return refuse(RefuseReason::InvalidSessionName);

    Room* room = nullptr;
    if (random) {
        room = findRandomRoom(request.maxPlayers);
        // Control characters never appear in a session name, so this key meets no named room.
        if (!room) room = &createRoom("\x01random " + std::to_string(nextRandomRoom_++), "", request.maxPlayers, true);
    } else {
        auto found = rooms_.find(request.sessionName);
        room = found == rooms_.end() ? nullptr : &found->second;
        if (room && request.mode == JoinMode::Host) return refuse(RefuseReason::SessionExists);
        if (!room && request.mode == JoinMode::Client) return refuse(RefuseReason::SessionNotFound);
        if (!room) room = &createRoom(request.sessionName, request.sessionName, request.maxPlayers, false);
    }
    // The limit is the one set at the room's creation: in a room made for 2, a third player is
    // refused even when asking for 4. A new room always passes, as its limit is at least 1.
    if (room->occupied() >= room->maxPlayers) return refuse(RefuseReason::SessionFull);
    return seat(peer, *room);
}

// Needs a free seat, which join() has just checked. The lowest one is taken: when player 1 of 0, 1
// and 2 leaves, the next to join becomes player 1.
Outbox RoomTable::seat(PeerId peer, Room& room) {
    const auto free = std::find_if(room.seats.begin(), room.seats.end(), [](auto& s) { return !s.has_value(); });
    const auto playerId = static_cast<std::uint8_t>(free - room.seats.begin());
    Outbox out;
    // Addressed before the seat is filled, so the newcomer is not told of itself; it learns the
    // full list, itself included, from Accepted.
    out.send(room.everyoneBut(std::nullopt), PlayerJoined{playerId}.encode());
    *free = peer;
    seats_[peer] = {&room, playerId};
    Accepted accepted{.playerId = playerId, .maxPlayers = room.maxPlayers, .players = {}, .sessionName = room.name};
    for (std::size_t id = 0; id < room.seats.size(); ++id)
        if (room.seats[id]) accepted.players.push_back(static_cast<std::uint8_t>(id));
    out.send({peer}, accepted.encode());
    return out;
}

Outbox RoomTable::leave(PeerId peer) {
    Outbox out;
    const auto seat = seats_.find(peer);
    // Normal after the host has left: the others lost their seats then, so their own leave finds
    // nothing to do.
    if (seat == seats_.end()) return out;
    Room& room = *seat->second.room;
    const std::uint8_t playerId = seat->second.playerId;
    seats_.erase(seat);
    room.seats[playerId].reset();
    // Otherwise the next player given this number would inherit authority over the old player's
    // objects.
    std::erase_if(room.owners, [&](const auto& owner) { return owner.second == playerId; });
    if (playerId == 0) {
        // These entries point into the room and must go before it is erased. The room's own seats
        // are kept a little longer, to address the last message.
        for (PeerId other : room.everyoneBut(std::nullopt)) seats_.erase(other);
        out.send(room.everyoneBut(std::nullopt), Ended{EndReason::HostLeft}.encode());
        const PeerList others = room.everyoneBut(std::nullopt);
        out.disconnect.assign(others.begin(), others.end());
        const std::string key = room.key; // the room's own goes with it
        // Does nothing for a named room, whose key was never listed.
        std::erase(randomRooms_, key);
        rooms_.erase(key);
        return out;
    }
    out.send(room.everyoneBut(std::nullopt), PlayerLeft{playerId}.encode());
    return out;
}

Outbox RoomTable::endAll() {
    Outbox out;
    for (auto& [key, room] : rooms_) {
        out.send(room.everyoneBut(std::nullopt), Ended{EndReason::ServerShutdown}.encode());
        for (PeerId p : room.everyoneBut(std::nullopt)) out.disconnect.push_back(p);
    }
    rooms_.clear();
    seats_.clear();
    randomRooms_.clear();
    return out;
}

std::string RoomTable::describe(PeerId peer) const {
    const auto seat = seats_.find(peer);
    if (seat == seats_.end()) return "no room";
    const Room& room = *seat->second.room;
    const std::string name = room.name.empty() ? "(random)" : "'" + room.name + "'";
    return "room " + name + " player " + std::to_string(seat->second.playerId);
}

} // namespace quorzy::sessiond
