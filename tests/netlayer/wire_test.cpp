// Every session message, game message and RPC payload survives encode and decode, and every malformed
// form is refused with the right reason before any field is used.
#include "engine/net/wire/GameMessages.h"
#include "engine/net/wire/RpcCatalogue.h"
#include "engine/net/wire/RpcPayloads.h"
#include "engine/net/wire/SessionMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace net::wire;

// Works for any type with encode(), a static decode() and ==. The ASSERT leaves just this helper,
// so the messages after a failing one are still tried.
template <class T> void expectRoundTrip(const T& message) {
    const Bytes bytes = message.encode();
    const Decoded<T> back = T::decode(bytes);
    ASSERT_TRUE(back.ok()) << toString(back.error());
    EXPECT_EQ(*back, message);
}

TEST(WireRoundTrip, SessionMessages) {
    expectRoundTrip(
        Join{.version = kProtocolVersion, .mode = JoinMode::Host, .maxPlayers = 5, .sessionName = "abChallenge"});
    // An empty name is valid on the wire; whether a mode may use it is decided by the server, not
    // by decode.
    expectRoundTrip(
        Join{.version = kProtocolVersion, .mode = JoinMode::AutoHostOrClient, .maxPlayers = 2, .sessionName = ""});
    // The name has 16 characters but 19 bytes in UTF-8, since ü takes two and ☃ three, so a length
    // counted in characters would cut it short.
    expectRoundTrip(Join{.version = 1, .mode = JoinMode::Client, .maxPlayers = 2, .sessionName = "Zürich☃Companion"});
    // The gap in the player list is deliberate: ids stay with their seats, so a room can hold 0, 1
    // and 3 after player 2 has left.
    expectRoundTrip(Accepted{.playerId = 3, .maxPlayers = 5, .players = {0, 1, 3}, .sessionName = "abChallenge"});
    expectRoundTrip(Refused{RefuseReason::SessionFull});
    expectRoundTrip(Refused{RefuseReason::VersionMismatch});
    expectRoundTrip(PlayerJoined{4});
    expectRoundTrip(PlayerLeft{1});
    expectRoundTrip(Ended{EndReason::HostLeft});
    // The inner bytes start with an RPC's type byte but are too short to be one. Forward carries
    // them as they are and leaves their meaning to a later decode.
    expectRoundTrip(Forward{kAllPeers, {5, 1, 2, 3}});
    expectRoundTrip(Relayed{2, {6, 0, 0, 0, 0}});
}

TEST(WireRoundTrip, GameMessages) {
    const NetworkId id = NetworkId::of(7, 3);
    expectRoundTrip(Spawn{.id = id, .templateId = 9, .inputAuthority = 4, .x = -1.5f, .y = 2.25f, .rotation = 90});
    expectRoundTrip(Despawn{id});
    expectRoundTrip(Pose{.id = id, .sequence = 77, .x = 1, .y = -2, .rotation = 3, .vx = 4.5f, .vy = -9.75f});
    expectRoundTrip(Property{id, 1, 0, FixedString<8>("12")});
    expectRoundTrip(RpcFrame{{id, 1, 3}, PlayerScoreAndName{40, "Ana"}.encode()});
    // An RPC without arguments is a frame that ends right after its header.
    expectRoundTrip(RpcFrame{{NetworkId::of(NetworkId::kFirstSceneSlot, 2), 2, 1}, {}});
    expectRoundTrip(Scene{3});
    expectRoundTrip(Data{{1, 2, 3}});
}

TEST(WireRoundTrip, RpcPayloads) {
    expectRoundTrip(PlayerScore{-12345});
    expectRoundTrip(CharacterPreference{FixedString<8>("12")});
    expectRoundTrip(CharacterPreference{FixedString<8>("")});
    // The lengths cover each amount of padding to a multiple of four: 0 and 4 bytes need none, 1
    // needs three, 3 needs one, and the last name, 14 bytes because of its ë, needs two.
    for (const char* name : {"", "A", "Ana", "Anna", "Zoë the fifth"}) expectRoundTrip(PlayerScoreAndName{55, name});
    expectRoundTrip(PlayerDeath{true});
    expectRoundTrip(PlayerDeath{false});
    expectRoundTrip(NoPayload{});
}

// A round trip still passes if encode and decode change in the same way. Fixed bytes and sizes
// catch that, and with it a break with peers that use the old layout.
TEST(WireLayout, PayloadsHaveTheDocumentedSizes) {
    // Integers travel in four bytes, lowest first.
    EXPECT_EQ(PlayerScore{1}.encode(), (Bytes{1, 0, 0, 0}));
    // 36 is a 4-byte count plus 8 slots of 4 bytes, whatever the length of the text.
    EXPECT_EQ(CharacterPreference{FixedString<8>("12")}.encode().size(), 36u);
    const Bytes charBytes = CharacterPreference{FixedString<8>("12")}.encode();
    // The count 2 comes first, then one 4-byte slot per character.
    EXPECT_EQ(Bytes(charBytes.begin(), charBytes.begin() + 12), (Bytes{2, 0, 0, 0, '1', 0, 0, 0, '2', 0, 0, 0}));
    // Three name bytes padded to four.
    EXPECT_EQ(Bytes(charBytes.begin(), charBytes.begin() + 12), (Bytes{2, 0, 0, 0, 0x31, 0, 0, 0, 0x32, 0, 0, 0}));
    EXPECT_EQ(PlayerDeath{true}.encode(), (Bytes{1, 0, 0, 0}));
    const RpcFrame frame{{NetworkId::of(1, 1), 1, 4}, PlayerDeath{true}.encode()};
    EXPECT_EQ(frame.encode().size(), 1 + RpcHeader::kSize + 4); // type byte, 8-byte header, payload
    // Building from a longer string drops the ninth character quietly, while a count of 9 on the
    // wire is an error, as the malformed cases below show.
    EXPECT_EQ(FixedString<8>("123456789").str(), "12345678");
}

// A flag is read more loosely than a mode or a reason, where an unknown number is refused.
TEST(WireLayout, AnyNonZeroDeathCountsAsDead) {
    EXPECT_TRUE(PlayerDeath::decode(Bytes{7, 0, 0, 0})->isDead);
    EXPECT_FALSE(PlayerDeath::decode(Bytes{0, 0, 0, 0})->isDead);
}

// Takes the bytes by value, so the valid sample it is given stays intact for the next case. at()
// throws when an offset is past the end instead of writing outside the buffer.
Bytes with(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}
// count must not exceed the size: the subtraction is unsigned and would wrap to a huge length.
Bytes cut(Bytes bytes, std::size_t count = 1) {
    bytes.resize(bytes.size() - count);
    return bytes;
}
Bytes plus(Bytes bytes, std::uint8_t extra = 0) {
    bytes.push_back(extra);
    return bytes;
}
// Hides the message type behind one signature, so a single table can hold cases for all of them.
// nullopt means the bytes were accepted, which for a malformed case is the failure.
template <class T> std::function<std::optional<DecodeError>(const Bytes&)> decoder() {
    return [](const Bytes& b) -> std::optional<DecodeError> {
        auto d = T::decode(b);
        return d ? std::nullopt : std::optional(d.error());
    };
}

// Many cases spoil one byte or the length of a valid encoding, so that one rule is broken at a
// time. The offsets passed to with() follow the wire layout, so a change to a message's fields
// means working them out again.
TEST(WireMalformed, EveryMessageRefusesWhatIsWrong) {
    const Bytes join =
        Join{.version = kProtocolVersion, .mode = JoinMode::Host, .maxPlayers = 2, .sessionName = "abc"}.encode();
    const Bytes accepted = Accepted{.playerId = 1, .maxPlayers = 2, .players = {0, 1}, .sessionName = "ab"}.encode();
    const NetworkId id = NetworkId::of(1, 1);
    const Bytes spawn = Spawn{.id = id, .templateId = 1, .inputAuthority = 1, .x = 0, .y = 0, .rotation = 0}.encode();
    const Bytes pose = Pose{.id = id, .sequence = 1, .x = 0, .y = 0, .rotation = 0, .vx = 0, .vy = 0}.encode();
    const Bytes property = Property{id, 1, 0, FixedString<8>("5")}.encode();
    const Bytes rpc3 = PlayerScoreAndName{1, "Ana"}.encode();
    const Bytes character = CharacterPreference{FixedString<8>("5")}.encode();
    Bytes longName(500, 'x');
    // The name's length is one byte, and 500 does not fit: 500 - 256 = 244 is what it would hold.
    // Even 244 must give TooLarge, not a complaint about the bytes left over.
    Bytes joinLong = {1, 1, 0, 1, 2, 244};
    joinLong.insert(joinLong.end(), longName.begin(), longName.end());
    Bytes bigRpc = RpcFrame{{id, 1, 1}, {}}.encode();
    // One type byte and 513 more, a single byte past the limit of 512. The Data case below also
    // oversteps its own limit by one.
    bigRpc.resize(1 + 513, 0);
    Bytes bigData = Data{}.encode();
    bigData.resize(1 + kMaxReliableData + 1, 0);
    Bytes nanPose = pose;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // x starts at byte 9, after the type byte, 4 bytes of id and 4 of sequence. memcpy places the
    // float's bytes without needing an aligned address.
    std::memcpy(&nanPose[9], &nan, 4);

    struct Case {
        const char* name;
        Bytes bytes;
        std::function<std::optional<DecodeError>(const Bytes&)> decode;
        DecodeError expected;
    };
    // Some offsets, traced. In accepted, a count of 3 at byte 3 exceeds the 2 seats. In spawn,
    // bytes 1 and 3 are the low bytes of the id's two halves, both 1 before, so clearing them
    // gives id 0. In property, the count fills bytes 9 to 12, so 0x80 in byte 12 makes it
    // negative; the first character starts at 13, and 0xD8 in byte 14 turns '5' (0x35) into the
    // surrogate 0xD835; byte 17 lies in the second slot, past a count of 1. In the name payload,
    // byte 11 is the padding after "Ana".
    const Case cases[] = {
        {"empty datagram", {}, decoder<Join>(), DecodeError::Truncated},
        {"join of another kind", with(join, 0, 2), decoder<Join>(), DecodeError::UnknownType},
        {"join cut short", cut(join), decoder<Join>(), DecodeError::Truncated},
        {"join with a byte too many", plus(join), decoder<Join>(), DecodeError::TrailingBytes},
        {"join with an unknown mode", with(join, 3, 9), decoder<Join>(), DecodeError::UnknownType},
        {"join whose name length lies", with(join, 5, 10), decoder<Join>(), DecodeError::Truncated},
        {"join with a 500-byte name", joinLong, decoder<Join>(), DecodeError::TooLarge},
        {"join with a control character", with(join, 6, '\n'), decoder<Join>(), DecodeError::BadValue},
        {"join with broken UTF-8", with(join, 6, 0xC3), decoder<Join>(), DecodeError::BadValue},
        {"accepted whose player count lies", with(accepted, 3, 3), decoder<Accepted>(), DecodeError::BadValue},
        {"accepted with more players than seats", with(accepted, 2, 1), decoder<Accepted>(), DecodeError::BadValue},
        {"accepted with a player id out of range", with(accepted, 5, 9), decoder<Accepted>(), DecodeError::BadValue},
        {"refused with an unknown reason", Bytes{17, 99}, decoder<Refused>(), DecodeError::UnknownType},
        {"player joined without an id", Bytes{18}, decoder<PlayerJoined>(), DecodeError::Truncated},
        {"player left with id 200", Bytes{19, 200}, decoder<PlayerLeft>(), DecodeError::BadValue},
        {"ended with an unknown reason", Bytes{20, 0}, decoder<Ended>(), DecodeError::UnknownType},
        {"forward with nothing inside", Bytes{2, kAllPeers}, decoder<Forward>(), DecodeError::Truncated},
        {"forward to player 40", Bytes{2, 40, 5}, decoder<Forward>(), DecodeError::BadValue},
        {"relayed from player 9", Bytes{21, 9, 5}, decoder<Relayed>(), DecodeError::BadValue},
        {"spawn cut short", cut(spawn), decoder<Spawn>(), DecodeError::Truncated},
        {"spawn with id 0", with(with(spawn, 1, 0), 3, 0), decoder<Spawn>(), DecodeError::BadValue},
        {"spawn owned by player 8", with(spawn, 7, 8), decoder<Spawn>(), DecodeError::BadValue},
        {"spawn with a byte too many", plus(spawn), decoder<Spawn>(), DecodeError::TrailingBytes},
        {"despawn of id 0", Bytes{2, 0, 0, 0, 0}, decoder<Despawn>(), DecodeError::BadValue},
        {"pose at NaN", nanPose, decoder<Pose>(), DecodeError::BadValue},
        {"pose cut short", cut(pose, 3), decoder<Pose>(), DecodeError::Truncated},
        {"property with 9 characters", with(property, 9, 9), decoder<Property>(), DecodeError::BadValue},
        {"property with a negative count", with(property, 12, 0x80), decoder<Property>(), DecodeError::BadValue},
        {"property with a surrogate", with(with(property, 14, 0xD8), 15, 0), decoder<Property>(),
         DecodeError::BadValue},
        {"property with junk after its count", with(property, 17, 'x'), decoder<Property>(), DecodeError::BadValue},
        {"rpc frame without a full header", Bytes{5, 1, 0, 0, 0, 1, 0}, decoder<RpcFrame>(), DecodeError::Truncated},
        {"rpc frame over 512 bytes", bigRpc, decoder<RpcFrame>(), DecodeError::TooLarge},
        {"scene -1", Bytes{6, 0xFF, 0xFF, 0xFF, 0xFF}, decoder<Scene>(), DecodeError::BadValue},
        {"data over the limit", bigData, decoder<Data>(), DecodeError::TooLarge},
        {"score with 3 bytes", Bytes{1, 0, 0}, decoder<PlayerScore>(), DecodeError::Truncated},
        {"score with 5 bytes", Bytes{1, 0, 0, 0, 0}, decoder<PlayerScore>(), DecodeError::TrailingBytes},
        {"character of 35 bytes", cut(character), decoder<CharacterPreference>(), DecodeError::Truncated},
        {"character with count 9", with(character, 0, 9), decoder<CharacterPreference>(), DecodeError::BadValue},
        {"name whose byte count lies", with(rpc3, 4, 200), decoder<PlayerScoreAndName>(), DecodeError::Truncated},
        {"name with a negative byte count", with(rpc3, 7, 0x80), decoder<PlayerScoreAndName>(), DecodeError::BadValue},
        {"name with non-zero padding", with(rpc3, 11, 'x'), decoder<PlayerScoreAndName>(), DecodeError::BadValue},
        {"name without its padding", cut(rpc3), decoder<PlayerScoreAndName>(), DecodeError::Truncated},
        {"name with a byte too many", plus(plus(plus(plus(rpc3)))), decoder<PlayerScoreAndName>(),
         DecodeError::TrailingBytes},
        {"death with 2 bytes", Bytes{1, 0}, decoder<PlayerDeath>(), DecodeError::Truncated},
        {"free-mode switch with a payload", Bytes{0}, decoder<NoPayload>(), DecodeError::TrailingBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecodeError> got = c.decode(c.bytes);
        // A case that decodes without error ends the test here, because there is no reason to
        // compare.
        ASSERT_TRUE(got.has_value());
        // Compared as text so that a failure prints the names of both errors and not their
        // numbers. STREQ looks at the characters, where EXPECT_EQ would compare pointers.
        EXPECT_STREQ(toString(*got), toString(c.expected));
    }
}

TEST(WireCatalogue, RulesSayWhoMaySend) {
    struct Case {
        const char* name;
        const RpcRule& rule;
        // Player ids, with 0 for the host. An owner of -1 stands for an object nobody knows; it
        // equals no sender, so an owner's rule refuses everyone.
        int sender, owner;
        bool allowed;
    };
    // The character rule shows the edge best: sender 2 with owner 2 may call, senders 1 and 0 may
    // not, so being the host does not replace owning the object. The score and free-mode rules let
    // a sender through that is not the owner.
    const Case cases[] = {
        {"score on another's object", ruleOf(rpcs::UpdatePlayerScore), 1, 0, true},
        {"character by its owner", ruleOf(rpcs::UpdateCharacterPreference), 2, 2, true},
        {"character by another peer", ruleOf(rpcs::UpdateCharacterPreference), 1, 2, false},
        {"character by the host for a client's object", ruleOf(rpcs::UpdateCharacterPreference), 0, 2, false},
        {"renaming another's object", ruleOf(rpcs::UpdatePlayerScoreAndName), 1, 2, false},
        {"killing another's object", ruleOf(rpcs::UpdatePlayerDeath), 1, 0, false},
        {"death of an unknown object", ruleOf(rpcs::UpdatePlayerDeath), 1, -1, false},
        {"free mode by a client", ruleOf(rpcs::SetAllPlayersToFreeMode), 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mayCall(c.rule, c.sender, c.owner), c.allowed);
    }
    // The character preference runs on the host only; the rest on every peer, the sender included.
    EXPECT_EQ(ruleOf(rpcs::UpdateCharacterPreference).targets, RpcTargets::StateAuthority);
    EXPECT_TRUE(ruleOf(rpcs::UpdatePlayerDeath).invokeLocal);
}

} // namespace
