#pragma once
// Accounts and their sessions: registration, login with one active session per account, logout, logout on
// every device, deletion and password reset by mailed link.

#include "server/backend/ApiMessages.h"
#include "server/backend/Clock.h"
#include "server/backend/LoginBackoff.h"
#include "server/backend/MailQueue.h"
#include "server/backend/PasswordHasher.h"
#include "server/backend/Storage.h"

#include <string>
#include <string_view>

namespace quorzy::backend {

class Accounts {
public:
    struct Settings {
        std::int64_t sessionMs;
        std::int64_t resetLinkMs;
        std::int64_t resetMailIntervalMs; // at most one reset mail per account in this time
        std::string publicUrl;            // base of the reset link
    };

    struct LoginGrant {
        std::string token;
        Account account;
        bool firstLogin = false;
    };

    Accounts(Storage& storage, const PasswordHasher& hasher, LoginBackoff& backoff, MailQueue& mail, Clock clock,
             Settings settings);

    ApiResult<Done> registerAccount(const RegisterRequest& request);
    ApiResult<LoginGrant> login(const LoginRequest& request, std::string_view address);
    // The account behind a session token that is still valid.
    ApiResult<Account> authenticate(std::string_view token);
    ApiResult<Done> logout(std::string_view token);
    ApiResult<Done> logoutEverywhere(const CredentialsRequest& request, std::string_view address);
    ApiResult<Done> deleteAccount(std::string_view token);

    // Mails a reset link when the e-mail has an account; the outcome looks the same either way.
    ApiResult<Done> requestPasswordReset(const EmailRequest& request);
    ApiResult<Done> checkResetLink(std::string_view token);
    ApiResult<Done> resetPassword(const PasswordResetRequest& request);

private:
    // The account whose password this is, with the back-off applied before any hashing is done.
    ApiResult<Account> checkCredentials(std::string_view email, std::string_view password, std::string_view address,
                                        bool forLogin);

    Storage& storage_;
    const PasswordHasher& hasher_;
    LoginBackoff& backoff_;
    MailQueue& mail_;
    Clock clock_;
    Settings settings_;
};

} // namespace quorzy::backend
