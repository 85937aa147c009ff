#pragma once
// The backend's endpoint table: each URL is the base URL joined to its path with exactly one "/",
// whether or not the base ends in one ("https://host/" and "https://host" give the same URLs; a base with
// a path, "https://host/game/", keeps it).
#include <string>
#include <string_view>

namespace quorzy::net {

struct Endpoints {
    std::string loginURL, AuthURL, UpdateDataURL, GetVersionURL, NFT_URL, HighScore_URL, updateScore_URL,
        HighScoreQuorzy_URL, updateScoreQuorzy_URL, DeleteAcc_URL, LogoutAcc_URL, AllSessionLogoutAcc_URL, Register_URL,
        ForgotPass_URL;
};

Endpoints endpointsFor(std::string_view serverURL);

} // namespace quorzy::net
