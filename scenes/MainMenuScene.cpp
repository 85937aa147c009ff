// The main menu scene: the title, the mode, run and panel buttons, and every panel of the menu, each wired
// to its MainMenuScript handler. Panels later in the list draw above earlier ones.
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UIInputField.h"
#include "menu/LargerText.h"
#include "menu/MainMenuScript.h"
#include "scenes/AudioBuilders.h"
#include "scenes/CharacterPanel.h"
#include "scenes/LeaderBoardPanel.h"
#include "scenes/LobbyPanelBuilder.h"
#include "scenes/MenuPanelBuilders.h"
#include "scenes/MenuScenes.h"
#include "scenes/ProgressionBuilders.h"
#include "scenes/ServiceBuilders.h"
#include "scenes/SettingsPanel.h"
#include "scenes/TextColors.h"

namespace quorzy::scenes {

namespace {

using engine::Object;
using engine::World;
using Id = MenuPanelId;
using Align = engine::DrawCommand::Align;

constexpr const char* kStorePageLink = "https://quorzy-mellox.example/download";
constexpr const char* kWebSiteLink = "https://quorzy-mellox.example/nfts";
// In a row spaced 290 apart this width leaves gaps of 30, and four buttons reach 565 to either
// side of the middle.
constexpr engine::Vec2 kMenuButton{260, 84};
constexpr engine::Vec2 kFormButton{240, 72};
constexpr engine::Vec2 kField{560, 60};

// For objects made by makeButton; the pointer is passed on without a check.
engine::UIButton* button(Object& o) { return o.getComponent<engine::UIButton>(); }

// Builds what lies directly on the canvas and leaves the script pointers to the elements it has to
// reach later. The peanut and version texts are created empty, so nothing shows there until they
// are given a text.
void buildTitleScreen(World& world, Object& canvas, MainMenuScript& m) {
    makeImage(world, canvas, "Logo", {{0.5f, 0.17f}, {}, {560, 150}}, "ui/logo");
    // Created after the logo and at nearly the same place, so the words lie on top of the image.
    makeText(world, canvas, "Title", {{0.5f, 0.17f}, {0, -4}, {560, 90}}, "Quorzy Mellox", 60);
    // The fourth value of the placement is the pivot: {0, 0} puts the button's own top left corner
    // 24 units in from the canvas corner. The exit button mirrors this with {1, 0} and a negative
    // x offset.
    m.logInButton = button(makeButton(world, canvas, "LogInButton", {{0, 0}, {24, 24}, {230, 70}, {0, 0}}, "Account",
                                      [&m] { m.OnClick_OnLoginButton(); }));
    m.exitButton = button(makeButton(world, canvas, "ExitButton", {{1, 0}, {-24, 24}, {170, 70}, {1, 0}}, "Exit",
                                     [&m] { m.OnClickExit(); }));
    // Starts at 110, just under the account button, which ends at 24 + 70 = 94.
    m.peanutText =
        &makeText(world, canvas, "PeanutText", {{0, 0}, {28, 110}, {360, 40}, {0, 0}}, "", 26, kCreamText, Align::Left);

    const std::vector<engine::UIButton*> modes =
        makeButtonRow(world, canvas, 0.47f, 290, kMenuButton,
                      {{"FreePlayButton", "Free Play",
                        [&m] {
                            // The mode is set before the world panel opens, so it is already in
                            // place when a world button is pressed.
                            m.SetMode("freemode");
                            m.setPanel(Id::worldPanel, true);
                        }},
                       {"MegaButton", "MEGA", [&m] { m.SetMode("megamode"); }},
                       {"PlayEarnButton", "Play & Earn", [&m] { m.PlayAndEarn(); }},
                       {"MultiplayerButton", "Multiplayer", [&m] { m.OnClick_CollabBtn(); }}});
    // The indexes follow the order of the list above: 0 is Free Play, 1 MEGA, 2 Play & Earn. A
    // button inserted before these shifts them, and the script would then hold the wrong ones.
    m.megaButton = modes[1];
    m.playEarnButton = modes[2];
    // The [2] picks the third button, Leaderboard, from the returned list. The list is gone after
    // this statement, but the button belongs to its object in the world, so the pointer stays
    // good.
    m.leaderBoardButton = makeButtonRow(world, canvas, 0.7f, 290, {260, 72},
                                        {{"DashboardButton", "Missions", [&m] { m.OnClick_DashboardBtn(); }},
                                         {"CharactersButton", "Characters", [&m] { m.OnClick_CharacterButton(); }},
                                         {"LeaderBoardButton", "Leaderboard", [&m] { m.OnClick_LeaderBoardBtn(); }},
                                         {"SettingsButton", "Settings", [&m] { m.OnClick_SettingBtn(); }}})[2];
    m.versionText = &makeText(world, canvas, "VersionText", {{1, 1}, {-20, -12}, {240, 30}, {1, 1}}, "", 20, kCreamText,
                              Align::Right);
    m.ticker = &buildTicker(world, canvas);
}

// Opened by Free Play. Four buttons of 230 spaced 260 apart reach 505 to either side, which leaves
// 45 to the edge of the 1100 wide card.
void buildWorldPanel(World& world, Object& canvas, MainMenuScript& m) {
    Object& card = makePanel(world, canvas, m, Id::worldPanel, {1100, 400}, "Choose a world");
    makeButtonRow(world, card, 0.48f, 260, {230, 84},
                  {{"SpaceButton", "Space", [&m] { m.OnClick_SpaceBtn(); }},
                   {"BeachButton", "Beach", [&m] { m.OnBeach_BBtn(); }},
                   {"HellButton", "Hell", [&m] { m.OnClick_HellBtn(); }},
                   {"GraveyardButton", "Graveyard", [&m] { m.OnClick_BoneyardBtn(); }}});
    // Only hides the panel; nothing here takes back the mode that Free Play has set.
    makeButton(world, card, "WorldBackButton", {{0.5f, 1}, {0, -64}, kFormButton}, "Back",
               [&m] { m.setPanel(Id::worldPanel, false); });
}

void buildDashboard(World& world, Object& canvas, MainMenuScript& m) {
    // The empty title makes makePanel leave out the heading, so the top of the card is free for
    // the progression lists. The close button takes the strip from 18 to 82 units above the bottom
    // edge.
    Object& card = makePanel(world, canvas, m, Id::DashboardPanel, {1100, 680}, "");
    buildProgressionLists(world, card);
    makeButton(world, card, "DashboardCloseButton", {{0.5f, 1}, {0, -50}, {220, 64}}, "Close",
               [&m] { m.OnClick_CloseDashboardBtn(); });
}

// Builds the login, registration and password reset panels. Each form's fields submit to the same
// handler as its main button, so both ways of sending a form behave alike.
void buildLoginForms(World& world, Object& canvas, MainMenuScript& m) {
    Object& login = makePanel(world, canvas, m, Id::loginPanel, {760, 520}, "Log in");
    // Fields hang from the card's top edge. Being 60 high and 80 apart, they leave 20 between
    // them.
    m.emailInput = &makeField(world, login, "EmailInput", {{0.5f, 0}, {0, 140}, kField}, "E-mail");
    m.passwordInput = &makeField(world, login, "PasswordInput", {{0.5f, 0}, {0, 220}, kField}, "Password", true);
    // The assignment runs from right to left, so both fields end up with their own copy of the
    // handler.
    m.passwordInput->onSubmit = m.emailInput->onSubmit = [&m] { m.login(); };
    makeButton(world, login, "LoginButton", {{0.5f, 0}, {0, 310}, kFormButton}, "Log in", [&m] { m.login(); });
    // Anchors 0.22, 0.5 and 0.78 on a 760 wide card put the centres about 213 apart, so buttons of
    // 200 leave gaps of about 13. A wider button here would overlap its neighbour.
    makeButton(world, login, "SignUpButton", {{0.22f, 1}, {0, -60}, {200, 64}}, "Sign up", [&m] { m.SignUp(); });
    // Opens the reset panel without closing the login panel. The reset panel is built later, so it
    // appears above, and closing it uncovers the login form again.
    makeButton(world, login, "ForgotPasswordButton", {{0.5f, 1}, {0, -60}, {200, 64}}, "Forgot?",
               [&m] { m.setPanel(Id::forgotPasswordPanel, true); });
    makeButton(world, login, "LoginCloseButton", {{0.78f, 1}, {0, -60}, {200, 64}}, "Close",
               [&m] { m.OnClick_OffLoginPanel(); });

    Object& reg = makePanel(world, canvas, m, Id::RegisterationPanel, {760, 560}, "Create an account");
    m.registeremailInput = &makeField(world, reg, "RegisterEmailInput", {{0.5f, 0}, {0, 130}, kField}, "E-mail");
    m.registerpasswordInput =
        &makeField(world, reg, "RegisterPasswordInput", {{0.5f, 0}, {0, 205}, kField}, "Password", true);
    m.UserNameInput = &makeField(world, reg, "UserNameInput", {{0.5f, 0}, {0, 280}, kField}, "Player name");
    // Only the player name gets a limit here; the e-mail and password fields keep the default of
    // UIInputField.
    m.UserNameInput->characterLimit = 32;
    m.UserNameInput->onSubmit = m.registerpasswordInput->onSubmit =
        m.registeremailInput->onSubmit = [&m] { m.Register(); };
    makeButton(world, reg, "RegisterButton", {{0.3f, 1}, {0, -70}, kFormButton}, "Sign up", [&m] { m.Register(); });
    makeButton(world, reg, "RegisterCloseButton", {{0.7f, 1}, {0, -70}, kFormButton}, "Close",
               [&m] { m.OnClick_CloseRegisterationPanel(); });

    Object& forgot = makePanel(world, canvas, m, Id::forgotPasswordPanel, {760, 440}, "Reset the password");
    m.forgotPassInputEmail = &makeField(world, forgot, "ForgotPassEmailInput", {{0.5f, 0}, {0, 140}, kField}, "E-mail");
    m.forgotPassInputEmail->onSubmit = [&m] { m.ForgotPass(); };
    // Empty at first and kept by the script, so the line under the field can be filled in while
    // the panel is open.
    m.forgotPassText = &makeText(world, forgot, "ForgotPassText", {{0.5f, 0}, {0, 210}, {680, 40}}, "", 26, kGoldText);
    makeButton(world, forgot, "ForgotPassSendButton", {{0.3f, 1}, {0, -64}, kFormButton}, "Send",
               [&m] { m.ForgotPass(); });
    makeButton(world, forgot, "ForgotPassCloseButton", {{0.7f, 1}, {0, -64}, kFormButton}, "Close",
               [&m] { m.setPanel(Id::forgotPasswordPanel, false); });
}

void buildProfile(World& world, Object& canvas, MainMenuScript& m) {
    Object& profile = makePanel(world, canvas, m, Id::ProfilePanel, {820, 480}, "Profile");
    m.userName = &makeText(world, profile, "UserNameText", {{0.5f, 0}, {0, 130}, {740, 50}}, "", 32, kCreamText);
    makeButton(world, profile, "LogOutButton", {{0.25f, 0}, {0, 240}, {300, 72}}, "Log out", [&m] { m.logout(); });
    // Opens a question instead of acting at once, unlike the plain log out beside it, because this
    // one ends the login on other devices too.
    makeButton(world, profile, "LogOutAllButton", {{0.75f, 0}, {0, 240}, {300, 72}}, "Log out everywhere",
               [&m] { m.setPanel(Id::AllSessionLogOutPanel, true); });
    makeButton(world, profile, "DeleteAccountButton", {{0.25f, 1}, {0, -70}, {300, 64}}, "Delete account",
               [&m] { m.setPanel(Id::deleteAccountPanel, true); });
    makeButton(world, profile, "ProfileCloseButton", {{0.75f, 1}, {0, -70}, {300, 64}}, "Close",
               [&m] { m.OnClick_OffLoginaProfilePanel(); });
    // Built after the profile panel, so the question draws above it and Cancel leads back to the
    // profile.
    makeMessagePanel(world, canvas, m, Id::AllSessionLogOutPanel, "Log out everywhere",
                     "End this account's login on every device?",
                     {{"LogOutAllConfirmButton", "Log out", [&m] { m.logoutFromAllDevices(); }},
                      {"LogOutAllCancelButton", "Cancel", [&m] { m.OnClick_OffLogOutAllSessionPanel(); }}});
    // Deleting cannot be undone, so it asks first.
    makeMessagePanel(world, canvas, m, Id::deleteAccountPanel, "Delete the account",
                     "The account and its scores are removed for good.",
                     {{"DeleteAccountConfirmButton", "Delete",
                       [&m] {
                           // The question is closed first, so it no longer covers whatever the
                           // handler shows next.
                           m.setPanel(Id::deleteAccountPanel, false);
                           m.OnClick_OnDeleteAccountButton();
                       }},
                      {"DeleteAccountCancelButton", "Cancel", [&m] { m.setPanel(Id::deleteAccountPanel, false); }}});
}

// Has no button, so the player cannot dismiss it and the script has to hide it again. It is built
// after the forms, so it covers them, and before the messages, so those can still appear above it.
void buildLoading(World& world, Object& canvas, MainMenuScript& m) {
    Object& card = makePanel(world, canvas, m, Id::loadingPanel, {420, 300}, "");
    m.loadingImage = &makeImage(world, card, "LoadingImage", {{0.5f, 0.42f}, {}, {120, 120}}, "ui/peanut");
    makeText(world, card, "LoadingText", {{0.5f, 1}, {0, -50}, {380, 44}}, "Loading...", 30, kCreamText);
}

void buildMessages(World& world, Object& canvas, MainMenuScript& m) {
    // Makes a click handler that closes the given panel. The id is captured by value because the
    // parameter is gone by the time of the click; the script is captured by reference because it
    // outlives this function.
    const auto hide = [&m](Id id) { return [&m, id] { m.setPanel(id, false); }; };
    // The amount is only wording here; if the gift changes, this text has to change with it.
    makeMessagePanel(world, canvas, m, Id::newUserRewardPanel, "Welcome!",
                     "A gift of 100 peanuts for your new account.",
                     {{"NewUserRewardButton", "Take them", [&m] { m.NewUserRewardButton(); }}});
    // The message starts empty, and the returned text element is kept so the script can put the
    // reason in before showing the panel.
    m.loginFailedText = &makeMessagePanel(world, canvas, m, Id::TryAgainPanel, "Try again", "",
                                          {{"TryAgainCloseButton", "OK", [&m] { m.OnClick_TryAgainCloseButton(); }}});
    makeMessagePanel(world, canvas, m, Id::ErrorPanel, "No connection",
                     "The game server cannot be reached. Try again later.",
                     {{"ErrorCloseButton", "OK", hide(Id::ErrorPanel)}});
    makeMessagePanel(world, canvas, m, Id::alreadyActiveSessionPanel, "Signed in elsewhere",
                     "This account is signed in on another device.",
                     {{"ForceLogOutButton", "Log out there", [&m] { m.ForceLogOutBtn(); }},
                      {"ActiveSessionCloseButton", "Close", hide(Id::alreadyActiveSessionPanel)}});
    makeMessagePanel(world, canvas, m, Id::noNFTPanel, "No NFT yet", "Play & Earn needs a Quorzy NFT on your account.",
                     {{"NFTsLinkButton", "Get one", [&m] { m.OnClickNFTsLink(); }},
                      {"NoNFTCloseButton", "Close", hide(Id::noNFTPanel)}});
    // `hide` is captured by value in the log in handler, since the local variable is gone once
    // this function returns.
    makeMessagePanel(world, canvas, m, Id::webLoginPanel, "Log in first",
                     "Play & Earn needs an account that owns an NFT.",
                     {{"WebLoginLogInButton", "Log in",
                       [&m, hide] {
                           // The login panel is built earlier and draws beneath this one, so this
                           // one has to close or it would cover the form.
                           hide(Id::webLoginPanel)();
                           m.setPanel(Id::loginPanel, true);
                       }},
                      {"WebSiteButton", "Web site", [&m] { m.OnClickNFTsLink(); }},
                      {"WebLoginCloseButton", "Close", hide(Id::webLoginPanel)}});
    // Offers no Close: the player can only update or exit. As the last message built, it draws
    // above the other message panels.
    makeMessagePanel(world, canvas, m, Id::updateRequiredPanel, "Update required",
                     "A newer version of the game is out. Please update to play.",
                     {{"UpdateButton", "Update", [&m] { m.UpdateGame(); }},
                      {"UpdateExitButton", "Exit", [&m] { m.OnClickExit(); }}});
}

} // namespace

// Creates the canvas and the script first, since the panel builders need both, then builds in
// drawing order. The title screen comes first, under everything, and the messages come after the
// forms and the loading panel. Moving a call changes which panel covers which when two are open.
void buildMainMenu(engine::Engine& engine) {
    World& world = engine.world();
    Object& canvas = buildMenuBackdrop(world);
    buildBackendClient(world);
    canvas.addComponent<LargerText>();
    // The script has its own object beside the canvas, and its sound source is put on that same
    // object.
    Object& controller = world.create("MainMenu");
    auto& m = controller.addComponent<MainMenuScript>();
    m.audioClip = &addEffectSource(controller);
    m.Click = "click";
    m.storePageLink = kStorePageLink;
    m.webSiteLink = kWebSiteLink;
    buildTitleScreen(world, canvas, m);
    buildWorldPanel(world, canvas, m);
    buildDashboard(world, canvas, m);
    buildSettingsPanel(world, canvas, m);
    buildPolicyPanel(world, canvas, m);
    buildCharacterPanel(world, canvas, m);
    buildLeaderBoardPanel(world, canvas, m);
    buildLobbyPanel(world, canvas, m);
    buildLoginForms(world, canvas, m);
    buildProfile(world, canvas, m);
    buildLoading(world, canvas, m);
    buildMessages(world, canvas, m);
    buildConnectivityCheck(world, canvas);
    buildMusic(world, {"music"});
}

} // namespace quorzy::scenes
