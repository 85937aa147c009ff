/*
 * Builds the backend's URLs from a base address, with joinUrl settling the slashes for the fixed
 * table and the run record addresses alike.
 */
#include "net/Endpoints.h"

#include "net/RequestData.h"

namespace quorzy::net {

namespace {

// `base` and `path` with exactly one "/" between them.
std::string joinUrl(std::string_view base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return std::string(base) + "/" + std::string(path);
}

} // namespace

Endpoints endpointsFor(std::string_view serverURL) {
    const auto url = [serverURL](std::string_view path) { return joinUrl(serverURL, path); };
    // Filled by position: the order must match the members of Endpoints, since swapping two
    // strings would still compile and send requests to the wrong address.
    return {url("/api/game/login"),
            url("/api/game/auth"),
            url("/api/update-data"),
            url("/api/version/get"),
            url("/api/get-NFTs"),
            url("/api/get_highest_score_users/10"),
            url("/api/update_highest_score"),
            url("/api/get_highest_score_quorzy_users/100"),
            url("/api/update_highest_score_quorzy"),
            url("/api/game/delete-acc"),
            url("/api/game/logout"),
            url("/api/game/logout-all-sessions"),
            url("/api/game/register"),
            url("/api/game/forget-password")};
}

std::string runRecordsURL(std::string_view serverURL, std::string_view board) {
    return joinUrl(serverURL, "/api/run-records/" + std::string(board));
}

std::string runRecordURL(std::string_view serverURL, std::string_view board, std::string_view username) {
    // Only the user name is encoded, so "a b" ends the path as "a%20b".
    return runRecordsURL(serverURL, board) + "/" + percentEncode(username);
}

} // namespace quorzy::net
