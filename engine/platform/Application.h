#pragma once
// What the game asks of the application: quit, its version, opening a link.
#include "engine/input/KeyBindings.h"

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

    // The name the keyboard's current layout gives the key at `scancode`; the window installs the namer,
    // headless runs use fixed English names.
    std::string keyName(int scancode) const { return keyNamer_(scancode); }
    void setKeyNamer(std::function<std::string(int)> namer) { keyNamer_ = std::move(namer); }

private:
    std::string version_;
    bool quitRequested_ = false;
    std::function<void(const std::string&)> opener_ = [](const std::string&) {};
    std::function<std::string(int)> keyNamer_ = fallbackKeyName;
};

} // namespace engine
