#pragma once
// The run's debug log: plain lines kept in order (the headless dump reads them) and echoed to stderr.
#include <string>
#include <vector>

namespace engine {

class Log {
public:
    void line(std::string text);
    const std::vector<std::string>& lines() const { return lines_; }
    void setEcho(bool echo) { echo_ = echo; }

private:
    std::vector<std::string> lines_;
    bool echo_ = true;
};

} // namespace engine
