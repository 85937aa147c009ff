#pragma once
// Where quorzy-sessiond listens: set at start-up from --session-server, else the preference
// "sessionServer", else the local one that ./play starts.
#include "engine/net/SessionTypes.h"

#include <string_view>

namespace quorzy::multiplayer {

inline constexpr std::string_view kSessionServerKey = "sessionServer";
inline constexpr std::string_view kLocalSessionServer = "127.0.0.1:47801";
inline net::ServerAddress sessionServer;

} // namespace quorzy::multiplayer
