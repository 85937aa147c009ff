#pragma once
// The menu's side of the backend client for tests: records what the handlers change. OnLogOut only
// records that it ran, so what the client itself deletes stays visible.
#include "net/MainMenuAccess.h"

#include <string>
#include <vector>

namespace net_test {

class RecordingMenu final : public quorzy::MainMenuAccess {
public:
    std::vector<std::string> calls;
    RecordingMenu() { instance = this; }
    ~RecordingMenu() override { instance = nullptr; }
    void setPanelActive(Panel panel, bool active) override {
        static const char* names[] = {"RegisterationPanel", "TryAgainPanel", "alreadyActiveSessionPanel"};
        calls.push_back(std::string(active ? "show " : "hide ") + names[static_cast<int>(panel)]);
    }
    void setLoginFailedText(const std::string& text) override { calls.push_back("loginFailedText=" + text); }
    void setForgotPassText(const std::string& text) override { calls.push_back("forgotPassText=" + text); }
    void setFoundNFT(const std::string& text) override { calls.push_back("FoundNFT=" + text); }
    engine::Sequence OnLogOut() override { return record(calls); }

private:
    static engine::Sequence record(std::vector<std::string>& calls) {
        calls.push_back("OnLogOut");
        co_return;
    }
};

} // namespace net_test
