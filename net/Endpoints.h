#pragma once
// The backend's endpoint table: each URL is the base URL joined to its path with exactly one "/",
// whether or not the base ends in one ("https://host/" and "https://host" give the same URLs; a base with
// a path, "https://host/game/", keeps it).
#include <string>
#include <string_view>

namespace quorzy::net {

// The boards as the run record endpoints name them.
inline constexpr std::string_view kMegaBoard = "mega";
inline constexpr std::string_view kQuorzyBoard = "quorzy";

struct Endpoints {
    std::string loginURL, AuthURL, UpdateDataURL, GetVersionURL, NFT_URL, HighScore_URL, updateScore_URL,
        HighScoreQuorzy_URL, updateScoreQuorzy_URL, DeleteAcc_URL, LogoutAcc_URL, AllSessionLogoutAcc_URL, Register_URL,
        ForgotPass_URL;
};

Endpoints endpointsFor(std::string_view serverURL);

// Where run records of a board ("mega" or "quorzy") are uploaded.
std::string runRecordsURL(std::string_view serverURL, std::string_view board);
// Where a board's verified run of one player is fetched: /api/run-records/<board>/<username>, `board`
// "mega" or "quorzy", the user name percent-encoded.
std::string runRecordURL(std::string_view serverURL, std::string_view board, std::string_view username);

} // namespace quorzy::net
