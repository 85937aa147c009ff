#pragma once
// The request bodies the game sends, each decoded from JSON with every member checked.

#include "server/backend/HttpReply.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace quorzy::backend {

struct LoginRequest {
    std::string email;
    std::string password;
    bool isNewBuild = false;
    static ApiResult<LoginRequest> decode(const nlohmann::json& body);
};

struct RegisterRequest {
    std::string email;
    std::string password;
    std::string username;
    static ApiResult<RegisterRequest> decode(const nlohmann::json& body);
};

// The forgotten-password request.
struct EmailRequest {
    std::string email;
    static ApiResult<EmailRequest> decode(const nlohmann::json& body);
};

// Logging out on every device.
struct CredentialsRequest {
    std::string email;
    std::string password;
    static ApiResult<CredentialsRequest> decode(const nlohmann::json& body);
};

// A score for one board; the member is "highest_score" or "highest_score_quorzy".
struct ScoreRequest {
    std::int64_t score = 0;
    static ApiResult<ScoreRequest> decode(const nlohmann::json& body, const char* member);
};

// update-data: the one member "totalpeanuts".
struct PeanutsRequest {
    std::int64_t totalPeanuts = 0;
    static ApiResult<PeanutsRequest> decode(const nlohmann::json& body);
};

// The new password from a reset link's form.
struct PasswordResetRequest {
    std::string token;
    std::string password;
    static ApiResult<PasswordResetRequest> decode(const nlohmann::json& body);
};

} // namespace quorzy::backend
