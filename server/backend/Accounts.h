#pragma once
// Accounts and their sessions: registration, login with one active session per account, logout, logout on
// every device, deletion and password reset by mailed link.

#include "server/backend/ApiMessages.h"
#include "server/backend/Clock.h"
#include "server/backend/FailureCounter.h"
#include "server/backend/LoginBackoff.h"
#include "server/backend/MailQueue.h"
#include "server/backend/PasswordHasher.h"
#include "server/backend/Storage.h"
#include "server/backend/WorkerPool.h"

#include <string>
#include <string_view>

namespace quorzy::backend {

class Accounts {
public:
    struct Settings {
        std::int64_t sessionMs;
        std::int64_t resetLinkMs;
        std::int64_t resetMailIntervalMs;     // at most one reset mail per account in this time
        std::string publicUrl;                // base of the reset link
        FailureCounter::Policy registrations; // per address: attempts that pass the field checks
    };

    struct LoginGrant {
        std::string token;
        Account account;
        bool firstLogin = false;
    };

    // Reset links are issued on `background`, after the reply.
    Accounts(Storage& storage, const PasswordHasher& hasher, LoginBackoff& backoff, MailQueue& mail,
             WorkerPool& background, Clock clock, Settings settings);

    // The cheap checks (fields, the address's registration rate, names taken) come before the hash.
    ApiResult<Done> registerAccount(const RegisterRequest& request, std::string_view address);
    ApiResult<LoginGrant> login(const LoginRequest& request, std::string_view address);
    // The account behind a session token that is still valid.
    ApiResult<Account> authenticate(std::string_view token);
    ApiResult<Done> logout(std::string_view token);
    ApiResult<Done> logoutEverywhere(const CredentialsRequest& request, std::string_view address);
    // Returns the deleted account's id.
    ApiResult<std::int64_t> deleteAccount(std::string_view token);

    // Checks the e-mail's form and hands the rest to the background, so the reply comes as fast, and looks
    // the same, whether or not the e-mail has an account; a link is mailed when it has.
    ApiResult<Done> requestPasswordReset(const EmailRequest& request);
    ApiResult<Done> checkResetLink(std::string_view token);
    ApiResult<Done> resetPassword(const PasswordResetRequest& request);

private:
    // The account whose password this is, with the back-off applied before any hashing is done.
    ApiResult<Account> checkCredentials(std::string_view email, std::string_view password, std::string_view address,
                                        bool forLogin);
    void issueResetLink(const std::string& email);

    Storage& storage_;
    const PasswordHasher& hasher_;
    LoginBackoff& backoff_;
    MailQueue& mail_;
    WorkerPool& background_;
    Clock clock_;
    Settings settings_;
    FailureCounter registrations_;
};

} // namespace quorzy::backend
