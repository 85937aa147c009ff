#include "engine/backend/enet/HeldAcks.h"

#include <optional>

namespace net::datagrams {
namespace {

// ENet's datagram header: a 16-bit peer id in network order carrying the flags, then the sent time
// when that flag is set.
constexpr std::size_t kShortHeader = 2;
constexpr std::size_t kSentTimeHeader = 4;
constexpr std::size_t kAck = sizeof(ENetProtocolAcknowledge);
// What ENet itself sends at most; a join that would be larger is sent as two.
constexpr std::size_t kLargestJoined = ENET_HOST_DEFAULT_MTU;

std::optional<std::uint16_t> headerWord(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < kShortHeader) return std::nullopt;
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

bool isAcksOnly(const std::vector<std::uint8_t>& bytes) {
    const auto word = headerWord(bytes);
    if (!word || (*word & ENET_PROTOCOL_HEADER_FLAG_MASK) != 0) return false;
    const std::size_t body = bytes.size() - kShortHeader;
    if (body == 0 || body % kAck != 0) return false;
    for (std::size_t at = kShortHeader; at < bytes.size(); at += kAck)
        if ((bytes[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_ACKNOWLEDGE) return false;
    return true;
}

// Where the commands begin, for a datagram that may take others' in front of its own; 0 when it may not.
std::size_t joinableHeader(const std::vector<std::uint8_t>& bytes) {
    const auto word = headerWord(bytes);
    if (!word || (*word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) return 0;
    const std::size_t header = (*word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? kSentTimeHeader : kShortHeader;
    return bytes.size() >= header ? header : 0;
}

// The peer id leaves the top two bits of its 16 clear, so no key is all ones.
std::uint64_t peerKey(const Datagram& d) {
    const std::uint16_t peer = *headerWord(d.bytes) & ~ENET_PROTOCOL_HEADER_FLAG_MASK;
    return static_cast<std::uint64_t>(d.to.host) << 32 | static_cast<std::uint64_t>(d.to.port) << 16 | peer;
}

// Puts the acknowledgements of `acks` (a datagram of nothing else) into `into`, `at` bytes from its start.
void insertAcks(const Datagram& acks, Datagram& into, std::size_t at) {
    into.bytes.insert(into.bytes.begin() + static_cast<std::ptrdiff_t>(at), acks.bytes.begin() + kShortHeader,
                      acks.bytes.end());
}

void recycle(std::vector<std::uint8_t>& bytes, std::vector<std::vector<std::uint8_t>>* spare) {
    if (!spare) return;
    bytes.clear();
    spare->push_back(std::move(bytes));
}

} // namespace

void HeldAcks::send(Datagram datagram, Clock::time_point now, std::vector<Datagram>& out,
                    std::vector<std::vector<std::uint8_t>>* spare) {
    if (!headerWord(datagram.bytes)) return out.push_back(std::move(datagram));
    const std::uint64_t key = peerKey(datagram);
    const bool acksOnly = isAcksOnly(datagram.bytes);
    if (Held* held = held_.find(key)) {
        Datagram& waiting = held->datagram;
        const std::size_t header = acksOnly ? kShortHeader : joinableHeader(datagram.bytes);
        if (header != 0 && datagram.bytes.size() + waiting.bytes.size() - kShortHeader <= kLargestJoined) {
            // Acknowledgements gather and wait as long as the first may; anything else takes them along.
            if (acksOnly) {
                insertAcks(datagram, waiting, waiting.bytes.size());
                return recycle(datagram.bytes, spare);
            }
            insertAcks(waiting, datagram, header);
            recycle(waiting.bytes, spare);
            held_.erase(key);
            return out.push_back(std::move(datagram));
        }
        out.push_back(std::move(waiting));
        held_.erase(key);
    }
    if (!acksOnly) return out.push_back(std::move(datagram));
    const std::uint64_t serial = nextSerial_++;
    held_.insert(key, Held{std::move(datagram), serial});
    dueOrder_.push_back({now + hold_, key, serial});
}

void HeldAcks::release(Clock::time_point now, std::vector<Datagram>& out) {
    while (!dueOrder_.empty() && dueOrder_.front().at <= now) {
        const Due due = dueOrder_.front();
        dueOrder_.pop_front();
        // Its acknowledgements may have ridden along already, and the peer may have new ones held since.
        Held* held = held_.find(due.peer);
        if (!held || held->serial != due.serial) continue;
        out.push_back(std::move(held->datagram));
        held_.erase(due.peer);
    }
}

} // namespace net::datagrams
