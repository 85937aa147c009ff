#include "net/Endpoints.h"

namespace quorzy::net {

Endpoints endpointsFor(std::string_view serverURL) {
    const std::string base(serverURL);
    return {base + "/api/game/login",
            base + "/api/game/auth",
            base + "/api/update-data",
            base + "/api/version/get",
            base + "/api/get-NFTs",
            base + "/api/get_highest_score_users/10",
            base + "/api/update_highest_score",
            base + "/api/get_highest_score_quorzy_users/100",
            base + "/api/update_highest_score_quorzy",
            base + "/api/game/delete-acc",
            base + "/api/game/logout",
            base + "/api/game/logout-all-sessions",
            base + "/api/game/register",
            base + "/api/game/forget-password"};
}

} // namespace quorzy::net
