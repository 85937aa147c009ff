#pragma once
// The backend's endpoint table: each URL is the base URL followed directly by its path, with no slash
// added or removed (a base ending in "/" gives paths that begin with "//").
#include <string>
#include <string_view>

namespace quorzy::net {

struct Endpoints {
    std::string loginURL, AuthURL, UpdateDataURL, GetVersionURL, NFT_URL, HighScore_URL, updateScore_URL,
        HighScoreQuorzy_URL, updateScoreQuorzy_URL, DeleteAcc_URL, LogoutAcc_URL, AllSessionLogoutAcc_URL,
        Register_URL, ForgotPass_URL;
};

Endpoints endpointsFor(std::string_view serverURL);

} // namespace quorzy::net
