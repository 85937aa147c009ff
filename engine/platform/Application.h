#pragma once
// What the game asks of the application: quit, its version, opening a link.
#include <functional>
#include <string>

namespace engine {

struct Screen {
    int width = 1280; // pixels
    int height = 720;
    float dpi = 96;
};

class Application {
public:
    explicit Application(std::string version) : version_(std::move(version)) {}

    const std::string& version() const { return version_; }
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Opens a link in the browser; the window backend installs the opener, headless runs only log.
    void openLink(const std::string& url) const { opener_(url); }
    void setLinkOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }

private:
    std::string version_;
    bool quitRequested_ = false;
    std::function<void(const std::string&)> opener_ = [](const std::string&) {};
};

} // namespace engine
