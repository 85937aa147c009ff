#pragma once
// Opens links in the user's browser. Only plain http and https links are opened: a link with another
// scheme, no host, blanks or control characters is refused with a log line. Opening never blocks.
#include <string>
#include <string_view>

namespace engine {

class Log;

// An absolute http:// or https:// link with a host and no blanks or control characters.
bool isOpenableLink(std::string_view url);

class UrlOpener {
public:
    explicit UrlOpener(Log& log) : log_(log) {}
    virtual ~UrlOpener() = default;
    void open(const std::string& url);

protected:
    virtual void launch(const std::string& url) = 0;
    Log& log_;
};

// Headless runs: the link is logged, not opened.
class LoggingUrlOpener final : public UrlOpener {
public:
    using UrlOpener::UrlOpener;

protected:
    void launch(const std::string& url) override;
};

} // namespace engine
