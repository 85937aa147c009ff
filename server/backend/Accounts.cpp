/*
 * Carries out sign-up, login, logout, deletion and password reset on top of Storage. Methods that
 * take a password go through checkCredentials or the sign-up limit before any hashing; methods
 * that take a token test its shape and then look up its digest, so the token itself is not handed
 * to storage. Expected refusals come back as ApiError with a message for the player, storage and
 * hashing faults as internalError. A reset runs in two parts: a background job mails the link, and
 * a later request redeems it.
 */
#include "server/backend/Accounts.h"

#include "server/backend/AccountRules.h"
#include "server/backend/Log.h"
#include "server/backend/SecretTokens.h"

#include <initializer_list>

namespace quorzy::backend {

namespace {

// One answer for a malformed, unknown or expired token, so the reply doesn't tell which it was.
ApiError notLoggedIn() {
    return ApiError{401, "You are not logged in, or your login has expired. Please log in again.", {}, 0};
}

ApiError badResetLink() {
    return ApiError{400, "This reset link is unknown, already used or expired. Please ask for a new one.", {}, 0};
}

// Rounding up keeps a remaining wait from being reported as 0 seconds: 1 ms gives 1, 1000 gives 1
// and 1001 gives 2.
std::int64_t secondsRoundedUp(std::int64_t ms) { return (ms + 999) / 1000; }

// Used for the early check and again for the creation itself, so both give the same messages.
ApiResult<Done> takenNames(CreateAccountOutcome outcome) {
    switch (outcome) {
    case CreateAccountOutcome::EmailTaken:
        return ApiError{409, "An account with this e-mail address already exists", {}, 0};
    case CreateAccountOutcome::UsernameTaken:
        return ApiError{409, "This user name is taken; please choose another one", {}, 0};
    case CreateAccountOutcome::Created: break;
    }
    return Done{};
}

} // namespace

// The sign-up limiter is built from the members because the parameters have been moved from by
// then. Members are initialised in the order of their declaration, so settings_ and clock_ must be
// declared before registrations_.
Accounts::Accounts(Storage& storage, const PasswordHasher& hasher, LoginBackoff& backoff, MailQueue& mail,
                   WorkerPool& background, Clock clock, Settings settings)
    : storage_(storage), hasher_(hasher), backoff_(backoff), mail_(mail), background_(background),
      clock_(std::move(clock)), settings_(std::move(settings)),
      registrations_(storage, "signup", settings_.registrations, clock_) {}

ApiResult<Done> Accounts::registerAccount(const RegisterRequest& request, std::string_view address) {
    // Only the first problem is reported, in the order e-mail, user name, password. Requests
    // refused here don't count towards the sign-up limit.
    for (const auto& problem :
         {emailProblem(request.email), usernameProblem(request.username), passwordProblem(request.password)})
        if (problem) return ApiError{400, *problem, {}, 0};
    auto wait = registrations_.waitMs(address);
    if (!wait) return internalError(wait.error());
    if (*wait > 0) {
        const std::int64_t seconds = secondsRoundedUp(*wait);
        return ApiError{429,
                        "Too many sign-ups from here. Please wait " + std::to_string(seconds) +
                            " seconds and try again.",
                        {},
                        seconds};
    }
    // Recorded as a failure whatever comes next, so successful sign-ups and taken names use up the
    // allowance of the address too.
    if (auto counted = registrations_.recordFailure(address); !counted) return internalError(counted.error());
    const std::string email = normalisedEmail(request.email);
    // A quick look before the costly hash, so a taken name is refused without hashing.
    auto free = storage_.checkNewAccount(email, request.username);
    if (!free) return internalError(free.error());
    QUORZY_TRY(namesFree, takenNames(*free));
    auto hash = hasher_.hash(request.password);
    if (!hash) return internalError(hash.error());
    // Names taken in the meantime are still caught here.
    auto created = storage_.createAccount({email, request.username, *hash, clock_()});
    if (!created) return internalError(created.error());
    return takenNames(*created);
}

// Shared by login and logoutEverywhere, which therefore count against the same backoff. With
// `forLogin`, each error also says that no session is in the way.
ApiResult<Account> Accounts::checkCredentials(std::string_view email, std::string_view password,
                                              std::string_view address, bool forLogin) {
    const std::string key = normalisedEmail(email);
    const auto failure = [&](ApiError error) {
        if (forLogin) error.alreadyHaveSession = false;
        return error;
    };
    // Asked before the account lookup and the hasher, so a blocked caller costs neither, even with
    // the right password. A wait of 1500 ms is reported as 2 seconds.
    auto wait = backoff_.waitMs(key, address);
    if (!wait) return failure(internalError(wait.error()));
    if (*wait > 0) {
        const std::int64_t seconds = secondsRoundedUp(*wait);
        return failure(
            ApiError{429,
                     "Too many failed logins. Please wait " + std::to_string(seconds) + " seconds and try again.",
                     {},
                     seconds});
    }
    auto account = storage_.accountByEmail(key);
    if (!account) return failure(internalError(account.error()));
    // Stays false for an unknown address. That branch still calls the hasher, and it ends in the
    // same count and the same 401 as a wrong password.
    bool good = false;
    if (account->has_value())
        good = hasher_.verify((*account)->passwordHash, password);
    else
        hasher_.verifyNothing(password);
    if (!good) {
        if (auto counted = backoff_.failed(key, address); !counted) return failure(internalError(counted.error()));
        return failure(ApiError{401, "Wrong e-mail or password", {}, 0});
    }
    if (auto proven = backoff_.succeeded(key, address); !proven) return failure(internalError(proven.error()));
    // There is an account here, since `good` can only become true in the branch that has one.
    const Account& found = **account;
    // The plain password is at hand only now, so this is the moment to renew an outdated hash. A
    // failure here doesn't spoil the login: the old hash has just been verified and stays in use.
    if (hasher_.needsRehash(found.passwordHash)) {
        auto rehashed = hasher_.hash(password);
        if (rehashed) {
            auto stored = storage_.setPasswordHash(found.id, *rehashed);
            if (!stored) logLine("keeping the old password hash: " + stored.error().message);
        }
    }
    return found;
}

ApiResult<Accounts::LoginGrant> Accounts::login(const LoginRequest& request, std::string_view address) {
    QUORZY_TRY(account, checkCredentials(request.email, request.password, address, true));
    // The token goes to the player and its digest to storage. firstLogin is a placeholder until
    // storage has answered.
    LoginGrant grant{newSecretToken(), *account, false};
    const std::int64_t now = clock_();
    auto start = storage_.startSession(account->id, tokenDigest(grant.token), now, now + settings_.sessionMs);
    if (!start) {
        ApiError error = internalError(start.error());
        error.alreadyHaveSession = false;
        return error;
    }
    // Storage worked but opened no session because one is already active. This is the one login
    // error that sets alreadyHaveSession to true.
    if (!start->started)
        return ApiError{409,
                        "This account is already logged in on another device. Log out on all devices to log in here.",
                        true, 0};
    grant.firstLogin = start->firstLogin;
    return grant;
}

ApiResult<Account> Accounts::authenticate(std::string_view token) {
    // The shape test spares storage a lookup for text that can't be a token.
    if (!looksLikeSecretToken(token)) return notLoggedIn();
    auto account = storage_.accountBySession(tokenDigest(token), clock_());
    if (!account) return internalError(account.error());
    // An empty result is not a storage error: no account has a valid session for this digest at
    // this time.
    if (!account->has_value()) return notLoggedIn();
    return **account;
}

ApiResult<Done> Accounts::logout(std::string_view token) {
    if (!looksLikeSecretToken(token)) return notLoggedIn();
    auto ended = storage_.endSession(tokenDigest(token));
    if (!ended) return internalError(ended.error());
    // False means there was no such session to end, so a second logout with the same token gets a
    // 401.
    if (!*ended) return notLoggedIn();
    return Done{};
}

ApiResult<Done> Accounts::logoutEverywhere(const CredentialsRequest& request, std::string_view address) {
    QUORZY_TRY(account, checkCredentials(request.email, request.password, address, false));
    auto ended = storage_.endAllSessions(account->id);
    if (!ended) return internalError(ended.error());
    return Done{};
}

ApiResult<std::int64_t> Accounts::deleteAccount(std::string_view token) {
    QUORZY_TRY(account, authenticate(token));
    auto deleted = storage_.deleteAccount(account->id);
    if (!deleted) return internalError(deleted.error());
    // The id is returned so that the caller can clear what other parts keep for this account.
    return account->id;
}

ApiResult<Done> Accounts::requestPasswordReset(const EmailRequest& request) {
    if (auto problem = emailProblem(request.email)) return ApiError{400, *problem, {}, 0};
    // The job owns its copy of the address, as the request may be gone when it runs. It also holds
    // `this`, so Accounts must outlive the queued jobs. A full queue is reported at once, with 60
    // seconds as the time to wait.
    if (!background_.tryPost({[this, email = normalisedEmail(request.email)] { issueResetLink(email); }, {}}))
        return ApiError{503, "Too many reset requests are waiting. Please try again in a minute.", {}, 60};
    return Done{};
}

// Runs on the background pool with nobody left to answer, so errors go to the log and an unknown
// address ends without a trace.
void Accounts::issueResetLink(const std::string& email) {
    auto account = storage_.accountByEmail(email);
    if (!account) return logLine("no reset link: " + account.error().message);
    if (!account->has_value()) return;
    const std::string token = newSecretToken();
    const std::int64_t now = clock_();
    // Stored before the mail is queued, so a link never goes out that storage doesn't know. A
    // false result ends the job without a mail; the interval passed here limits how often one is
    // sent.
    auto stored = storage_.storeResetLink((*account)->id, tokenDigest(token), now, now + settings_.resetLinkMs,
                                          settings_.resetMailIntervalMs);
    if (!stored) return logLine("no reset link: " + stored.error().message);
    if (!*stored) return;
    const std::string link = settings_.publicUrl + "/api/game/reset-password?token=" + token;
    mail_.post(Mail{(*account)->email, "Reset your Quorzy Mellox password",
                    "Hello " + (*account)->username +
                        ",\n\nsomeone asked to reset the password of your Quorzy Mellox account. To choose a new "
                        "password, open this link within " +
                        std::to_string(settings_.resetLinkMs / 60'000) + " minutes:\n\n" + link +
                        "\n\nThe link works once. If you did not ask for it, ignore this mail; your password "
                        "stays as it is.\n"});
}

// Only looks at the link and doesn't use it up, so it can be called before the new password is
// sent.
ApiResult<Done> Accounts::checkResetLink(std::string_view token) {
    if (!looksLikeSecretToken(token)) return badResetLink();
    auto valid = storage_.resetLinkValid(tokenDigest(token), clock_());
    if (!valid) return internalError(valid.error());
    if (!*valid) return badResetLink();
    return Done{};
}

ApiResult<Done> Accounts::resetPassword(const PasswordResetRequest& request) {
    // The password is checked first, so one that is refused leaves the link usable for another
    // try.
    if (auto problem = passwordProblem(request.password)) return ApiError{400, *problem, {}, 0};
    // Checked before hashing so that guessed links cost no hashing time.
    QUORZY_TRY(valid, checkResetLink(request.token));
    auto hash = hasher_.hash(request.password);
    if (!hash) return internalError(hash.error());
    // The link may expire or be used while the hash is computed, so the answer of this call
    // decides, not that of the earlier check.
    auto used = storage_.useResetLink(tokenDigest(request.token), clock_(), *hash);
    if (!used) return internalError(used.error());
    if (!*used) return badResetLink();
    return Done{};
}

} // namespace quorzy::backend
