// The endpoint table joins the base URL and each path with exactly one "/", whatever the base ends in.
#include "net/Endpoints.h"

#include <gtest/gtest.h>

namespace {

TEST(NetEndpoints, EveryUrlHasOneSlashBetweenBaseAndPath) {
    const struct {
        const char* base;
        const char* prefix; // what every URL starts with, up to and including the slash before "api/"
    } cases[] = {
        {"http://127.0.0.1:47800/", "http://127.0.0.1:47800/"},
        {"http://127.0.0.1:47800", "http://127.0.0.1:47800/"},
        {"http://127.0.0.1:47800//", "http://127.0.0.1:47800/"},
        {"https://api.example/game/", "https://api.example/game/"},
        {"https://api.example/game", "https://api.example/game/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        const quorzy::net::Endpoints e = quorzy::net::endpointsFor(c.base);
        const std::string prefix = c.prefix;
        EXPECT_EQ(e.loginURL, prefix + "api/game/login");
        EXPECT_EQ(e.HighScoreQuorzy_URL, prefix + "api/get_highest_score_quorzy_users/100");
        for (const std::string& url :
             {e.loginURL, e.AuthURL, e.UpdateDataURL, e.GetVersionURL, e.NFT_URL, e.HighScore_URL, e.updateScore_URL,
              e.HighScoreQuorzy_URL, e.updateScoreQuorzy_URL, e.DeleteAcc_URL, e.LogoutAcc_URL,
              e.AllSessionLogoutAcc_URL, e.Register_URL, e.ForgotPass_URL}) {
            EXPECT_EQ(url.rfind(prefix + "api/", 0), 0u) << url;
            EXPECT_EQ(url.find("//", url.find("://") + 3), std::string::npos) << url;
        }
    }
}

} // namespace
