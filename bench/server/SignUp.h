#pragma once
// An account for a load test: registered and logged in through the real endpoints; returns its token.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace bench_backend {

inline std::string signUp(httplib::Client& client, const std::string& name) {
    using nlohmann::json;
    const std::string email = name + "@example.com";
    client.Post("/api/game/register", json{{"email", email}, {"password", "secret-123"}, {"username", name}}.dump(),
                "application/json");
    const auto login =
        client.Post("/api/game/login", json{{"email", email}, {"password", "secret-123"}, {"isNewBuild", true}}.dump(),
                    "application/json");
    if (!login || login->status != 200) throw std::runtime_error("login failed for " + name);
    return json::parse(login->body)["data"]["token"];
}

} // namespace bench_backend
