#pragma once
// The desktop's link opener: starts xdg-open with the link as its one argument, without a shell, and
// reaps it on a detached thread so the frame never waits for the browser.
#include "engine/platform/UrlOpener.h"

namespace engine {

class SpawnUrlOpener final : public UrlOpener {
public:
    using UrlOpener::UrlOpener;

protected:
    void launch(const std::string& url) override;
};

} // namespace engine
