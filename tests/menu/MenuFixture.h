#pragma once
// The real main menu scene in a headless engine (version 0.0.0) with the desktop web client and the
// logging link opener, talking to `serverURL`:
// clicks and typing go through the UI pass as a script's would, and runUntil waits for the backend.
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIInputField.h"
#include "menu/MainMenuScript.h"
#include "net/ServerURL.h"
#include "scenes/SceneTable.h"
#include "tests/net/NetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace menu_test {

class MenuFixture {
public:
    explicit MenuFixture(const std::string& serverURL, std::filesystem::path dataDir = {},
                         const std::function<void(engine::Engine&)>& before = {}, engine::CurlWebSettings web = {})
        : e_(std::move(web), std::move(dataDir)) {
        quorzy::net::serverURL = serverURL;
        if (before) before(*e_);
        e_->app().setLinkOpener([this](const std::string& url) { links_.open(url); });
        quorzy::scenes::registerAll(e_->scenes());
        e_->scenes().load(std::string(quorzy::scenes::kMainMenu.name));
        e_->scenes().applyPending();
        e_.headless().frame();
    }

    engine::Engine& engine() { return *e_; }
    engine::Preferences& prefs() { return e_->prefs(); }
    engine::CredentialStore& secrets() { return e_->credentials(); }
    quorzy::MainMenuScript& menu() { return *quorzy::MainMenuScript::Instance; }

    void click(const std::string& button) {
        engine::InputFrame f;
        f.clickedButtons.push_back(button);
        e_.headless().frame(f);
    }
    void type(const std::string& field, const std::string& text) {
        engine::InputFrame f;
        f.typed.emplace_back(field, text);
        e_.headless().frame(f);
    }
    // One frame of keyboard input: keys pressed (Shift held when `shift`) and text typed.
    void keys(std::vector<engine::Key> pressed, std::string text = "", bool shift = false) {
        engine::InputFrame f;
        f.keysPressed = std::move(pressed);
        if (shift) f.keysHeld.push_back(engine::Key::Shift);
        f.textEntered = std::move(text);
        e_.headless().frame(f);
    }
    bool shown(const std::string& name) {
        const engine::Object* o = e_->world().find(name);
        return o && o->activeInHierarchy();
    }
    bool interactable(const std::string& button) {
        const engine::Object* o = e_->world().find(button);
        return o && o->getComponent<engine::UIButton>()->interactable;
    }
    std::string text(const std::string& name) {
        const engine::Object* o = e_->world().find(name);
        const auto* t = o ? o->getComponent<engine::UIText>() : nullptr;
        return t ? t->text : "<none>";
    }
    bool logged(const std::string& line) {
        const auto& lines = e_->log().lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool logContains(const std::string& part) {
        const auto& lines = e_->log().lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // How often the clip was started so far.
    int plays(const std::string& clip) {
        const auto& played = e_.headless().played();
        return static_cast<int>(std::count(played.begin(), played.end(), clip));
    }
    bool runUntil(const std::function<bool()>& done) { return e_.runUntil(done); }
    // Runs until no request is in flight and the menu's sequences had a frame to act on the answers.
    bool settle() {
        bool idle = true;
        for (int i = 0; i < 4; ++i) idle = e_.settle() && idle;
        return idle;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) e_.headless().frame();
    }
    // Game time passes (the loading check's 2 s, say).
    void wait(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) + 1; ++i) e_.headless().frame();
    }

private:
    net_test::NetEngine e_;
    engine::LoggingUrlOpener links_{e_->log()};
};

// A logged-in player (named `userName` unless empty) on the menu, the leaderboard opened once (which
// starts its refresh) and the answers in.
inline std::unique_ptr<MenuFixture> loggedInAtTheBoards(const std::string& serverURL,
                                                        const std::string& userName = {}) {
    auto m = std::make_unique<MenuFixture>(serverURL, std::filesystem::path{}, [userName](engine::Engine& e) {
        e.prefs().setString("loggedin", "yes");
        if (!userName.empty()) e.prefs().setString("UserName", userName);
        e.credentials().set("Token", "tok");
    });
    EXPECT_TRUE(m->settle());
    m->wait(2.1);
    m->click("LeaderBoardButton");
    m->wait(2.1);
    EXPECT_TRUE(m->settle());
    return m;
}

} // namespace menu_test
