/*
 * Turns parsed JSON bodies into typed request structs, one decoder per request, with no state
 * shared between them. Members are taken in order and the first one that fails ends the decoding
 * with its error, so a struct is returned only when all its members passed. The limits here are
 * about type and size; whether an account, password or token is real is left to the code that
 * receives the struct.
 */
#include "server/backend/ApiMessages.h"

#include "server/backend/AccountRules.h"
#include "server/backend/JsonRequest.h"

namespace quorzy::backend {

namespace {
// Large enough for any run, small enough to stay exact in every JSON reader.
constexpr std::int64_t kMaxCount = (std::int64_t{1} << 53) - 1;
constexpr std::size_t kMaxTokenBytes = 128;
} // namespace

ApiResult<LoginRequest> LoginRequest::decode(const nlohmann::json& body) {
    QUORZY_TRY(email, textMember(body, "email", kMaxEmailBytes));
    QUORZY_TRY(password, textMember(body, "password", kMaxPasswordBytes));
    QUORZY_TRY(isNewBuild, booleanMember(body, "isNewBuild"));
    return LoginRequest{*email, *password, *isNewBuild};
}

ApiResult<RegisterRequest> RegisterRequest::decode(const nlohmann::json& body) {
    QUORZY_TRY(email, textMember(body, "email", kMaxEmailBytes));
    QUORZY_TRY(password, textMember(body, "password", kMaxPasswordBytes));
    // The limit counts bytes, and a UTF-8 character takes up to four, so a name of 10 characters
    // may need 40 bytes. Passing here therefore doesn't prove that the name has few enough
    // characters.
    QUORZY_TRY(username, textMember(body, "username", kMaxUsernameCharacters * 4));
    return RegisterRequest{*email, *password, *username};
}

ApiResult<EmailRequest> EmailRequest::decode(const nlohmann::json& body) {
    QUORZY_TRY(email, textMember(body, "email", kMaxEmailBytes));
    return EmailRequest{*email};
}

ApiResult<CredentialsRequest> CredentialsRequest::decode(const nlohmann::json& body) {
    QUORZY_TRY(email, textMember(body, "email", kMaxEmailBytes));
    QUORZY_TRY(password, textMember(body, "password", kMaxPasswordBytes));
    return CredentialsRequest{*email, *password};
}

ApiResult<ScoreRequest> ScoreRequest::decode(const nlohmann::json& body, const char* member) {
    // The caller names the member, so both boards share this decoder. Zero is in range; a negative
    // score is not.
    QUORZY_TRY(score, integerMember(body, member, 0, kMaxCount));
    return ScoreRequest{*score};
}

ApiResult<PeanutsRequest> PeanutsRequest::decode(const nlohmann::json& body) {
    // Runs before the value is read, so that a stray member is named in the reply:
    // {"totalpeanuts": 5, "coins": 1} is refused because of "coins", although the total is fine.
    for (const auto& [name, value] : body.items())
        if (name != "totalpeanuts")
            return ApiError{400, "\"" + name + "\" is not a data field that can be updated", {}, 0};
    QUORZY_TRY(total, integerMember(body, "totalpeanuts", 0, kMaxCount));
    return PeanutsRequest{*total};
}

ApiResult<PasswordResetRequest> PasswordResetRequest::decode(const nlohmann::json& body) {
    QUORZY_TRY(token, textMember(body, "token", kMaxTokenBytes));
    QUORZY_TRY(password, textMember(body, "password", kMaxPasswordBytes));
    return PasswordResetRequest{*token, *password};
}

} // namespace quorzy::backend
