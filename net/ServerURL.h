#pragma once
// The backend's base URL, a setting shared by the API client and the connectivity check. The app sets it
// at start-up (--server-url, else the preference "serverURL", else the local backend).
#include <string>

namespace quorzy::net {

inline constexpr const char* kLocalServerURL = "http://127.0.0.1:47800/";
inline std::string serverURL = kLocalServerURL;

} // namespace quorzy::net
