#pragma once
// The main menu's controller: start-up (saved login, version check, loading check), per-frame upkeep, the
// mode, world, run and panel buttons, the account flows and the Play & Earn entry. Every panel is shown
// and hidden through setPanel(), the one place that decides what the menu shows. The scene builder fills
// the fields and wires the buttons; the component lives as long as its scene.
#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"
#include "menu/MenuPanel.h"
#include "net/MainMenuAccess.h"

#include <memory>
#include <string>

namespace engine {
class AudioSource;
class Object;
class UIButton;
class UIInputField;
class UIText;
} // namespace engine

namespace quorzy {

class MainMenuScript : public engine::Component, public MainMenuAccess {
public:
    static inline MainMenuScript* Instance = nullptr;
    // What the latest version reads until the backend answers.
    static constexpr const char* kInitialLatestBuild = "1.8.5";

    // Scene values.
    engine::UIInputField *registeremailInput = nullptr, *registerpasswordInput = nullptr, *UserNameInput = nullptr;
    engine::UIInputField *emailInput = nullptr, *passwordInput = nullptr, *forgotPassInputEmail = nullptr;
    engine::UIText *userName = nullptr, *loginFailedText = nullptr, *forgotPassText = nullptr;
    engine::UIText *peanutText = nullptr, *versionText = nullptr;
    engine::Object* ticker = nullptr;
    MenuPanels panels; // every panel, by its name in MenuPanel.h
    engine::UIButton *logInButton = nullptr, *megaButton = nullptr, *playEarnButton = nullptr;
    engine::UIButton *leaderBoardButton = nullptr, *exitButton = nullptr;
    engine::Object* loadingImage = nullptr; // the spinner inside the loading panel
    engine::Object *music = nullptr, *sound = nullptr, *bloom = nullptr, *motion = nullptr;
    engine::AudioSource* audioClip = nullptr;
    std::string Click; // the click clip
    // Links opened in the browser: only http and https links from here are ever opened.
    std::string storePageLink, webSiteLink;

    std::string FoundNFT;
    std::string latestBuildNumber = kInitialLatestBuild;
    bool Internet = false;

    void onCreate() override;
    void onFirstActive() override;
    void update(float dt) override;
    void onDestroy() override;

    // The one place that shows and hides panels.
    void setPanel(MenuPanelId panel, bool shown);
    bool panelShown(MenuPanelId panel) const;

    // Main menu (start-up, modes, worlds, runs, panels).
    void SetMode(const std::string& freeMode);
    void OnClick_SpaceBtn();
    void OnBeach_BBtn();
    void OnClick_HellBtn();
    void OnClick_BoneyardBtn();
    void On_Tap_Btn();
    void On_ClickReStartBtn();
    void On_ClickHomeBtn();
    void OnClick_SettingBtn();
    void OnClick_CloseSettingBtn();
    void OnClick_DashboardBtn();
    void OnClick_CloseDashboardBtn();
    void OnClick_CharacterButton();
    void OnClick_CharacterCloseButton();
    void OnClick_LeaderBoardBtn();
    void OnClick_CloseLeaderBoard();
    void OnClick_CollabBtn();
    void CloseLobbyPanel();
    void UpdateGame();
    void OnClickExit();

    // Settings: each control passes 1 to switch its setting off and 0 to switch it on.
    void MusicButton(int toggle);
    void SoundButton(int toggle);
    void BloomButton(int toggle);
    void MotionButton(int toggle);
    // Plays the click and saves `toggle` under `key` at once; every row of the settings panel goes here.
    void saveToggle(std::string_view key, int toggle);
    void CheckInternet(bool isConnected) { Internet = isConnected; }

    // Account.
    void login();
    void Register();
    void ForgotPass();
    void logout();
    void logoutFromAllDevices();
    void ForceLogOutBtn();
    void NewUserRewardButton();
    void OnClick_OnDeleteAccountButton();
    void OnClick_OnLoginButton();
    void LoggedIn(bool loggedIn);
    void SignUp();
    void OnClick_OffLoginPanel();
    void OnClick_OffLoginaProfilePanel();
    void OnClick_OffLogOutAllSessionPanel();
    void OnClick_TryAgainCloseButton();
    void OnClick_CloseRegisterationPanel();

    // NFT and Play & Earn.
    void CheckNFT();
    void PlayAndEarn();
    void OnClickNFTsLink();

    // What the API client changes in the menu.
    void setPanelActive(Panel panel, bool active) override;
    void setLoginFailedText(const std::string& text) override;
    void setForgotPassText(const std::string& text) override;
    void setFoundNFT(const std::string& text) override { FoundNFT = text; }
    engine::Sequence OnLogOut() override;

    // Timed sequences.
    engine::Sequence LoadingCheck();
    engine::Sequence LoginNow();
    engine::Sequence RegisterNow();
    engine::Sequence OnClick_OnDeleteAccountButtonNow();
    engine::Sequence CheckNFTNow();
    engine::Sequence PlayAndEarnNow();

private:
    void click();
    void CheckVersion();
    void CheckUpdateRequired();
    void onVersionReply(const std::string& reply);
    void loadLevel();
    void loadWorld(std::string_view scene);
    void onLoginSuccess();
    void onNFTChecked();
    void onPlayAndEarnReply();
    void onPlayAndEarnError();
    void openLink(const std::string& link);
    void say(const std::string& line);
    // Wraps a callback the API client may call after this menu is gone: it then does nothing.
    std::function<void()> whileAlive(std::function<void()> call);
    void setInteractable(engine::UIButton* button, bool interactable);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // A request of that form is under way: a second press of its button sends nothing.
    bool loginBusy_ = false, registerBusy_ = false, forgotBusy_ = false;
};

} // namespace quorzy
