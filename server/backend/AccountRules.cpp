/*
 * Checks the form of what a player types in before it reaches storage or hashing. The problem
 * functions return a message or nothing and change no state; the letter and digit tests below them
 * accept ASCII only, whatever the locale. Lengths are counted in bytes except for the password's
 * minimum, which counts characters.
 */
#include "server/backend/AccountRules.h"

#include <algorithm>

namespace quorzy::backend {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Code points of valid UTF-8 text (the JSON reader has already rejected ill-formed text).
std::size_t characterCount(std::string_view text) {
    // Each code point has exactly one byte that is not of the form 10xxxxxx, so counting those
    // counts characters: "é" is C3 A9, two bytes, and counts as one.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

bool isEmailForm(std::string_view email) {
    const auto at = email.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view local = email.substr(0, at);
    const std::string_view domain = email.substr(at + 1);
    const bool localOk = std::all_of(local.begin(), local.end(), [](char c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
    });
    const auto lastDot = domain.rfind('.');
    if (!localOk || lastDot == std::string_view::npos || lastDot == 0) return false;
    const std::string_view host = domain.substr(0, lastDot);
    const std::string_view topLevel = domain.substr(lastDot + 1);
    const bool hostOk = std::all_of(host.begin(), host.end(),
                                    [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '-'; });
    return hostOk && topLevel.size() >= 2 && std::all_of(topLevel.begin(), topLevel.end(), isAsciiLetter);
}

std::string normalisedEmail(std::string_view email) {
    std::string out(email);
    // Only A to Z change; other bytes pass through, so UTF-8 text is not damaged.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    return out;
}

std::optional<std::string> emailProblem(std::string_view email) {
    if (email.size() > kMaxEmailBytes || !isEmailForm(email)) return "please enter a valid e-mail address";
    return std::nullopt;
}

std::optional<std::string> usernameProblem(std::string_view username) {
    const bool charactersOk = std::all_of(username.begin(), username.end(), [](char c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '-' || c == '.';
    });
    // Bytes and characters are the same here because a name with anything but ASCII fails. An
    // empty name passes the character test but is too short.
    if (username.size() < kMinUsernameCharacters || username.size() > kMaxUsernameCharacters || !charactersOk)
        return "The user name must be " + std::to_string(kMinUsernameCharacters) + " to " +
               std::to_string(kMaxUsernameCharacters) + " letters, digits, '.', '_' or '-'";
    return std::nullopt;
}

std::optional<std::string> passwordProblem(std::string_view password) {
    // Seven "é" are 14 bytes but still too short; eight are enough. The upper limit below counts
    // bytes, so it is reached sooner with such letters.
    if (characterCount(password) < kMinPasswordCharacters)
        return "The password must have at least " + std::to_string(kMinPasswordCharacters) + " characters";
    if (password.size() > kMaxPasswordBytes)
        return "The password must be at most " + std::to_string(kMaxPasswordBytes) + " bytes long";
    return std::nullopt;
}

} // namespace quorzy::backend
