/*
 * Maps the account requests of the game's HTTP interface to Accounts. A handler decodes the body
 * or takes the token, calls one account operation and wraps the result in a reply; an error on the
 * way is returned instead, and the route's FailureShape selects its form. Three of the routes
 * check or hash a password and are marked Slow. The handlers keep references to `accounts` and
 * `boards`, so both must outlive the returned routes.
 */
#include "server/backend/Accounts.h"
#include "server/backend/BoardReplies.h"
#include "server/backend/Route.h"

namespace quorzy::backend {

namespace {

// The nesting is part of what the client reads: the peanut total sits in a second "data" object
// inside "user".
nlohmann::json loginReply(const Accounts::LoginGrant& grant) {
    return {{"success", true},
            {"data",
             {{"token", grant.token},
              {"user",
               {{"username", grant.account.username},
                {"email", grant.account.email},
                {"isNewUser", grant.firstLogin},
                {"data", {{"totalpeanuts", grant.account.totalPeanuts}}}}}}}};
}

} // namespace

std::vector<Route> accountRoutes(Accounts& accounts, BoardReplies& boards) {
    return {
        {"POST", "/api/game/register", FailureShape::ErrorList,
         [&accounts](const HttpRequest& request) -> ApiResult<Reply> {
             QUORZY_TRY(message, decodeBody<RegisterRequest>(request));
             QUORZY_TRY(done, accounts.registerAccount(*message, request.remoteAddress));
             return successReply(201, "Account created. You can log in now.");
         },
         Speed::Slow},
        {"POST", "/api/game/login", FailureShape::ErrorList,
         [&accounts](const HttpRequest& request) -> ApiResult<Reply> {
             // Decoded by hand because a login error has to carry alreadyHaveSession, even when
             // the body can't be read. Accounts::login sets the field on its own errors.
             auto message = decodeBody<LoginRequest>(request);
             if (!message) {
                 ApiError error = message.error();
                 error.alreadyHaveSession = false;
                 return error;
             }
             QUORZY_TRY(grant, accounts.login(*message, request.remoteAddress));
             return jsonReply(200, loginReply(*grant));
         },
         Speed::Slow},
        {"GET", "/api/game/auth", FailureShape::ErrorObject,
         [&accounts](const HttpRequest& request) -> ApiResult<Reply> {
             QUORZY_TRY(account, accounts.authenticate(authToken(request)));
             return jsonReply(200, {{"success", true}, {"data", {{"user", {{"username", account->username}}}}}});
         }},
        {"GET", "/api/game/logout", FailureShape::ErrorList,
         [&accounts](const HttpRequest& request) -> ApiResult<Reply> {
             QUORZY_TRY(done, accounts.logout(authToken(request)));
             return successReply(200, "Logged out");
         }},
        {"POST", "/api/game/logout-all-sessions", FailureShape::ErrorList,
         [&accounts](const HttpRequest& request) -> ApiResult<Reply> {
             // This takes e-mail and password instead of a token, so a player can end sessions
             // whose token is no longer at hand.
             QUORZY_TRY(message, decodeBody<CredentialsRequest>(request));
             QUORZY_TRY(done, accounts.logoutEverywhere(*message, request.remoteAddress));
             return successReply(200, "Logged out on every device");
         },
         Speed::Slow},
        {"GET", "/api/game/delete-acc", FailureShape::ErrorList,
         [&accounts, &boards](const HttpRequest& request) -> ApiResult<Reply> {
             // The account goes first, and its id is all that is left to tell the boards whose
             // entries to drop. A refused token ends the handler before the boards are touched.
             QUORZY_TRY(accountId, accounts.deleteAccount(authToken(request)));
             if (auto gone = boards.accountRemoved(*accountId); !gone) return internalError(gone.error());
             return successReply(200, "Account deleted");
         }},
        {"POST", "/api/game/forget-password", FailureShape::ErrorList,
         [&accounts](const HttpRequest& request) -> ApiResult<Reply> {
             QUORZY_TRY(message, decodeBody<EmailRequest>(request));
             // Success only means that the address is well formed and the job was queued. The
             // lookup happens later, which is why the reply can't say whether the account exists.
             QUORZY_TRY(done, accounts.requestPasswordReset(*message));
             return successReply(200, "If this e-mail address has an account, a reset link is on its way.");
         }},
    };
}

} // namespace quorzy::backend
