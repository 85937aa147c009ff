/*
 * Masks log text in two passes: first the string values of JSON members with secret-sounding
 * names, found by a light scan that also works on text that is not valid JSON, then each known
 * secret wherever it still occurs.
 */
#include "net/SecretMask.h"

#include <algorithm>
#include <cctype>

namespace quorzy {

namespace {

constexpr std::string_view kMask = "***";

// The end of the JSON string literal whose opening quote is at `open` (one past its closing quote).
std::size_t literalEnd(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        // Skips the escaped character, so \" does not end the literal. An unclosed literal runs to
        // the end of the text.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

bool namesSecret(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("token") != std::string::npos || lower.find("password") != std::string::npos;
}

std::size_t skipBlanks(std::string_view text, std::size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

std::string maskSecretMembers(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        const std::size_t keyEnd = literalEnd(text, i);
        out.append(text.substr(i, keyEnd - i));
        const std::size_t colon = skipBlanks(text, keyEnd);
        const std::size_t value = skipBlanks(text, colon + 1);
        // The bounds tests must come first: at the end of the text, colon and value lie at or past
        // its size. The substr strips both quotes from the key.
        const bool secretMember = colon < text.size() && text[colon] == ':' && value < text.size() &&
                                  text[value] == '"' && namesSecret(text.substr(i + 1, keyEnd - i - 2));
        // Scanning resumes right after this literal, so a string that was a value is itself
        // examined next.
        i = keyEnd;
        if (!secretMember) continue;
        out.append(text.substr(keyEnd, value - keyEnd));
        out += '"';
        out += kMask;
        out += '"';
        // Jumps past the original value: {"token":"abc"} comes out as {"token":"***"}.
        i = literalEnd(text, value);
    }
    return out;
}

} // namespace

std::string maskSecrets(std::string_view text, std::initializer_list<std::string_view> knownSecrets) {
    std::string masked = maskSecretMembers(text);
    for (const std::string_view secret : knownSecrets) {
        // An empty secret matches at every position, so the loop below would insert masks without
        // end.
        if (secret.empty()) continue;
        // The search resumes after the inserted mask, so a secret made of asterisks cannot match
        // it again.
        for (std::size_t at = masked.find(secret); at != std::string::npos; at = masked.find(secret, at + kMask.size()))
            masked.replace(at, secret.size(), kMask);
    }
    return masked;
}

} // namespace quorzy
