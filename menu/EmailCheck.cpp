#include "menu/EmailCheck.h"

#include <regex>
#include <string>

namespace quorzy {

bool IsEmailValid(std::string_view email) {
    static const std::regex pattern("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$");
    // std::regex recurses per character; a form holds a few hundred at most, anything longer is no address.
    constexpr std::size_t kLongest = 320;
    return email.size() <= kLongest && std::regex_match(email.begin(), email.end(), pattern);
}

} // namespace quorzy
