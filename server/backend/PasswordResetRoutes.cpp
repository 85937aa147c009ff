/*
 * Lets a user set a new password through a reset link. The GET route checks the token from the
 * link and shows a form that carries it in a hidden field; the POST route takes token and password
 * and has Accounts change the password. POST also serves clients that send no form, and isFormPost
 * decides both how the body is read and whether the answer is a page.
 */
#include "server/backend/Accounts.h"
#include "server/backend/Route.h"

namespace quorzy::backend {

namespace {

constexpr const char* kResetPath = "/api/game/reset-password";

std::string page(const std::string& content) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Quorzy Mellox password</title></head>"
           "<body style=\"font-family:sans-serif;max-width:28em;margin:3em auto\"><h1>Quorzy Mellox</h1>" +
           content + "</body></html>";
}

// The token is embedded only after it has been checked to be hex digits, so it needs no escaping.
std::string formPage(const std::string& token) {
    return page("<form method=\"post\" action=\"" + std::string(kResetPath) +
                "\"><p><label>New password<br><input type=\"password\" name=\"password\" minlength=\"8\" "
                "required autofocus></label></p><input type=\"hidden\" name=\"token\" value=\"" +
                token + "\"><p><button>Set password</button></p></form>");
}

bool isFormPost(const HttpRequest& request) {
    // Compares only the start, so a parameter such as "; charset=utf-8" after the type does no
    // harm.
    return request.header("Content-Type").starts_with("application/x-www-form-urlencoded");
}

ApiResult<PasswordResetRequest> resetRequest(const HttpRequest& request) {
    // The form branch checks nothing itself; token and password are judged by resetPassword.
    if (isFormPost(request))
        return PasswordResetRequest{HttpRequest::formField(request.body, "token"),
                                    HttpRequest::formField(request.body, "password")};
    return decodeBody<PasswordResetRequest>(request);
}

} // namespace

std::vector<Route> passwordResetRoutes(Accounts& accounts) {
    // The handlers keep a reference to accounts, which must outlive the routes.
    return {
        {"GET", kResetPath, FailureShape::ErrorList,
         [&accounts](const HttpRequest& request) -> ApiResult<Reply> {
             const std::string token = request.queryParam("token");
             // Has to come before formPage, which embeds the token unescaped.
             auto valid = accounts.checkResetLink(token);
             // Sent as a reply rather than returned as an error, so the browser shows a page and
             // still gets the error's status.
             if (!valid) return htmlReply(valid.error().status, page("<p>" + valid.error().msg + "</p>"));
             return htmlReply(200, formPage(token));
         }},
        {"POST", kResetPath, FailureShape::ErrorList,
         [&accounts](const HttpRequest& request) -> ApiResult<Reply> {
             // A body that cannot be decoded ends the request here, as an error and not a page.
             QUORZY_TRY(message, resetRequest(request));
             auto reset = accounts.resetPassword(*message);
             const std::string done = "Your password has been changed. Log in with it in the game.";
             if (isFormPost(request))
                 return reset ? htmlReply(200, page("<p>" + done + "</p>"))
                              : htmlReply(reset.error().status, page("<p>" + reset.error().msg + "</p>"));
             if (!reset) return reset.error();
             return successReply(200, done);
         },
         Speed::Slow},
    };
}

} // namespace quorzy::backend
