// The account flows of the main menu: log in (or check the saved token), register, reset a password, the
// profile, log out, log out on every device, the new-user reward and account deletion.
#include "menu/MainMenuScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIInputField.h"
#include "menu/EmailCheck.h"
#include "menu/LeaderBoard.h"
#include "names/Credentials.h"
#include "names/SavedKeys.h"
#include "net/ConnectivityGate.h"
#include "net/NetworkAPImanager.h"

namespace quorzy {

namespace {

using credentials::kPassword;
using credentials::kToken;

// A field not set in the scene reads as empty text, so callers treat a missing field and a blank
// one alike.
std::string textOf(const engine::UIInputField* field) { return field ? field->text() : std::string(); }

void hide(engine::Object* o) {
    if (o) o->setActive(false);
}

// The log-out steps, run on the API client's component: the menu may be gone by the time the check
// answers, so it is looked up again after the wait.
engine::Sequence logOutSteps(engine::Component& host) {
    // Shown before the wait so that the player sees the log-out working. The other two panels stay
    // closed even if the check then finds no connection.
    if (auto* menu = MainMenuScript::Instance) {
        menu->setPanel(MenuPanelId::loadingPanel, true);
        menu->setPanel(MenuPanelId::AllSessionLogOutPanel, false);
        menu->setPanel(MenuPanelId::ProfilePanel, false);
    }
    // Shared with the callback, so the flag outlives whichever of the two ends first. It starts
    // false: a check that ends without reporting counts as offline.
    auto connected = std::make_shared<bool>(false);
    // Named, not a temporary of the co_await: GCC 12 mishandles the lifetime of such temporaries, and
    // the lambda's copy of `connected` was released once too often (AddressSanitizer saw the read below
    // touch freed memory).
    const engine::SequenceHandle check = startConnectivityCheck(host, [connected](bool c) { *connected = c; });
    co_await check;
    hideInternetLoadingPanel();
    engine::Engine& engine = host.engine();
    MainMenuScript* menu = MainMenuScript::Instance;
    if (menu) menu->Internet = *connected;
    if (!*connected) {
        // The loading overlay goes too: left up, it would cover the menu with nothing to wait for.
        if (menu) {
            menu->setPanel(MenuPanelId::ErrorPanel, true);
            menu->setPanel(MenuPanelId::loadingPanel, false);
        }
        // Nothing has been erased at this point, so an offline log-out leaves the saved login as
        // it was.
        co_return;
    }
    engine::Preferences& prefs = engine.prefs();
    // With kLoggedIn gone the value no longer equals kYes, which is what the menu's buttons and
    // LoginNow test. Other saved values, such as the peanut total and the high score, are kept.
    for (std::string_view key : {keys::kEmail, keys::kLoggedIn, keys::kUserName}) prefs.deleteKey(key);
    prefs.save();
    // The password and token live in the credential store, so clearing the preferences doesn't
    // touch them and they are removed separately.
    engine.credentials().remove(kPassword);
    engine.credentials().remove(kToken);
    if (menu) {
        hide(menu->ticker);
        menu->setPanel(MenuPanelId::loadingPanel, false);
    }
}

} // namespace

// Only builds the sequence; the caller has to start it. The menu itself is the host when there is
// no API client.
engine::Sequence MainMenuScript::OnLogOut() {
    return logOutSteps(NetworkAPImanager::instance ? static_cast<engine::Component&>(*NetworkAPImanager::instance)
                                                   : *this);
}

// Presses are ignored while a login is under way. The flag is cleared by the offline exit of
// LoginNow and by each of its reply callbacks, so a new way out of that sequence must clear it
// too.
void MainMenuScript::login() {
    if (loginBusy_) return;
    loginBusy_ = true;
    startSequence(LoginNow());
}

// Waits for the connectivity check, then lets the saved login flag choose the request: a full
// login with the typed email and password, or a check of the saved token. It is started by login()
// and, for a saved login, by onFirstActive().
engine::Sequence MainMenuScript::LoginNow() {
    co_await startConnectivityCheck(*this, [this](bool c) { CheckInternet(c); });
    hideInternetLoadingPanel();
    engine::Preferences& prefs = engine().prefs();
    engine::CredentialStore& secrets = engine().credentials();
    NetworkAPImanager* api = NetworkAPImanager::instance;
    if (api) {
        // Auth is given nothing but callbacks, so the saved token and user name are put into the
        // client before it is called.
        api->MyToken = secrets.get(kToken);
        api->Username = prefs.getString(keys::kUserName);
    }
    // Stored before the outcome is known, because logoutFromAllDevices reads both back from
    // storage and may be needed when the login is refused. The text comes from the input fields,
    // so a caller that starts this sequence without the player typing must fill them first.
    prefs.setString(keys::kEmail, textOf(emailInput));
    secrets.set(kPassword, textOf(passwordInput));
    // A missing client is handled like a missing connection: the error panel is shown and the
    // login button works again.
    if (!Internet || !api) {
        loginBusy_ = false;
        setPanel(MenuPanelId::ErrorPanel, true);
        co_return;
    }
    // Any value other than kYes takes the typed login, so a flag erased by a log-out and one set
    // to kNo act the same.
    if (prefs.getString(keys::kLoggedIn) != keys::kYes) {
        api->Login(textOf(emailInput), textOf(passwordInput), whileAlive([this] { onLoginSuccess(); }),
                   whileAlive([this] {
                       loginBusy_ = false;
                       say("LOGIN ERROR");
                       hide(ticker);
                   }));
    } else {
        // Neither reply touches the loading panel. At startup it is LoadingCheck that takes it
        // down.
        api->Auth(whileAlive([this] {
                      loginBusy_ = false;
                      say("Token is valid");
                  }),
                  whileAlive([this] {
                      loginBusy_ = false;
                      hide(ticker);
                      say("Token is not valid");
                  }));
    }
}

// Runs when the typed login is accepted: saves the session first, then unlocks the buttons and
// starts the leaderboard refresh, the NFT check and the timed removal of the loading panel. These
// three run as separate sequences, so none waits for another.
void MainMenuScript::onLoginSuccess() {
    loginBusy_ = false;
    engine::Preferences& prefs = engine().prefs();
    NetworkAPImanager* api = NetworkAPImanager::instance;
    // From here on LoginNow checks the token instead of sending the password again.
    prefs.setString(keys::kLoggedIn, keys::kYes);
    prefs.setString(keys::kEmail, textOf(emailInput));
    engine().credentials().set(kPassword, textOf(passwordInput));
    // The client is looked up afresh when the reply arrives; if it is gone, an empty token and
    // name are saved.
    engine().credentials().set(kToken, api ? api->MyToken : "");
    prefs.setString(keys::kUserName, api ? api->Username : "");
    prefs.save();
    setInteractable(megaButton, true);
    setInteractable(leaderBoardButton, true);
    setPanel(MenuPanelId::loadingPanel, true);
    setPanel(MenuPanelId::loginPanel, false);
    // Switched on and straight off again, so the panel ends hidden. This comes before
    // LeaderBoard::Instance is read below.
    setPanel(MenuPanelId::leaderBoardPanel, true);
    setPanel(MenuPanelId::leaderBoardPanel, false);
    if (LeaderBoard::Instance) startSequence(LeaderBoard::Instance->leaderboard(*this));
    startSequence(CheckNFTNow());
    // Takes down the loading panel shown above after its fixed delay, whether or not the refresh
    // and the NFT check have finished.
    startSequence(LoadingCheck());
    if (api && api->newUser) {
        setPanel(MenuPanelId::newUserRewardPanel, true);
    } else {
        setPanel(MenuPanelId::newUserRewardPanel, false);
        say(" Old user ");
    }
}

// registerBusy_ is set in RegisterNow once the input has passed its checks. It is cleared when the
// connection fails, or when setPanelActive switches the registration or try-again panel.
void MainMenuScript::Register() {
    if (registerBusy_) return;
    startSequence(RegisterNow());
}

engine::Sequence MainMenuScript::RegisterNow() {
    say("Account creation started");
    // Copied before the wait, so edits made during the connectivity check don't change what was
    // validated and is sent.
    const std::string email = textOf(registeremailInput), password = textOf(registerpasswordInput),
                      name = textOf(UserNameInput);
    // Both input checks return before registerBusy_ is set, so they have no flag to clear and the
    // player can correct the form and press again.
    if (email.empty() || password.empty() || name.empty()) {
        setLoginFailedText("All values are required to create account");
        setPanel(MenuPanelId::TryAgainPanel, true);
        say("All parameters are required");
        co_return;
    }
    if (!IsEmailValid(email)) {
        setLoginFailedText("please enter valid email address");
        setPanel(MenuPanelId::TryAgainPanel, true);
        co_return;
    }
    say(" verify email or not");
    registerBusy_ = true;
    co_await startConnectivityCheck(*this, [this](bool c) { CheckInternet(c); });
    hideInternetLoadingPanel();
    if (Internet && NetworkAPImanager::instance) {
        // The busy flag stays set after this call; setPanelActive clears it when the outcome
        // switches a panel.
        NetworkAPImanager::instance->register_(email, password, name);
    } else {
        registerBusy_ = false;
        setPanel(MenuPanelId::ErrorPanel, true);
    }
}

// Bad input is answered in the panel's own text line without a request. A press while a request is
// pending, or without a client, changes nothing.
void MainMenuScript::ForgotPass() {
    const std::string email = textOf(forgotPassInputEmail);
    if (email.empty()) return setForgotPassText("Email is required");
    if (!IsEmailValid(email)) return setForgotPassText("Email is not valid");
    if (forgotBusy_ || !NetworkAPImanager::instance) return;
    setForgotPassText("Processing.....");
    // Must come after the text is set, because setForgotPassText clears this flag. In the other
    // order a second press would send a second request.
    forgotBusy_ = true;
    NetworkAPImanager::instance->ForgotPass(email);
}

// The callbacks only write to the log. Erasing the saved login is the work of logOutSteps, which
// OnLogOut returns.
void MainMenuScript::logout() {
    if (!NetworkAPImanager::instance) return;
    NetworkAPImanager::instance->LogOut(whileAlive([this] { say("log out success"); }),
                                        whileAlive([this] { say("log out not success"); }));
}

void MainMenuScript::logoutFromAllDevices() {
    if (!NetworkAPImanager::instance) return;
    // Uses the stored email and password rather than the input fields, so it also works from
    // panels where nothing was typed. Both callbacks are left empty.
    NetworkAPImanager::instance->LogOutAllSession(engine().prefs().getString(keys::kEmail),
                                                  engine().credentials().get(kPassword), {}, {});
}

void MainMenuScript::ForceLogOutBtn() {
    setPanel(MenuPanelId::alreadyActiveSessionPanel, false);
    logoutFromAllDevices();
}

// Adds 100 to the saved total, so 250 becomes 350, and closes the panel so that the button can't
// be pressed again. update() shows the new total.
void MainMenuScript::NewUserRewardButton() {
    engine::Preferences& prefs = engine().prefs();
    prefs.setInt(keys::kTotalPeanuts, prefs.getInt(keys::kTotalPeanuts) + 100);
    setPanel(MenuPanelId::newUserRewardPanel, false);
}

void MainMenuScript::OnClick_OnDeleteAccountButton() { startSequence(OnClick_OnDeleteAccountButtonNow()); }

engine::Sequence MainMenuScript::OnClick_OnDeleteAccountButtonNow() {
    click();
    co_await startConnectivityCheck(*this, [this](bool c) { CheckInternet(c); });
    hideInternetLoadingPanel();
    if (Internet && NetworkAPImanager::instance)
        NetworkAPImanager::instance->DeletAccount(whileAlive([this] { say("account deleted"); }),
                                                  whileAlive([this] { say("account not deleted"); }));
    else
        setPanel(MenuPanelId::ErrorPanel, true);
    // Closes on both paths and doesn't wait for the deletion reply, which is only logged.
    setPanel(MenuPanelId::ProfilePanel, false);
}

// One button with two uses: it opens the login panel for a logged-out player and the profile for a
// logged-in one.
void MainMenuScript::OnClick_OnLoginButton() {
    click();
    engine::Preferences& prefs = engine().prefs();
    if (prefs.getString(keys::kLoggedIn) != keys::kYes) {
        setPanel(MenuPanelId::loginPanel, true);
        return;
    }
    setPanel(MenuPanelId::ProfilePanel, true);
    // The client's name stands in when no user name has been saved.
    const std::string fallback = NetworkAPImanager::instance ? NetworkAPImanager::instance->Username : "";
    if (userName) userName->text = "Name : " + prefs.getString(keys::kUserName, fallback);
}

// Brings the buttons, panels and saved flag in line with a login state decided elsewhere. It sends
// no request and leaves the token and password alone.
void MainMenuScript::LoggedIn(bool loggedIn) {
    engine::Preferences& prefs = engine().prefs();
    if (loggedIn) {
        setInteractable(leaderBoardButton, true);
        setPanel(MenuPanelId::leaderBoardPanel, true);
        setPanel(MenuPanelId::leaderBoardPanel, false);
        setPanel(MenuPanelId::loadingPanel, false);
        setPanel(MenuPanelId::ProfilePanel, false);
        prefs.setString(keys::kLoggedIn, keys::kYes);
        say("-----  Logged in MINE  -----");
    } else {
        setInteractable(megaButton, true);
        // Play & Earn stays pressable while logged out because PlayAndEarnNow tests the login
        // itself and opens the web login panel. The leaderboard button is switched off instead.
        setInteractable(playEarnButton, true);
        setInteractable(leaderBoardButton, false);
        setPanel(MenuPanelId::leaderBoardPanel, false);
        setPanel(MenuPanelId::loadingPanel, false);
        hide(ticker);
        prefs.setString(keys::kLoggedIn, keys::kNo);
        say("-----  NOT Logged in MINE  -----");
    }
    prefs.save();
}

void MainMenuScript::SignUp() { setPanel(MenuPanelId::RegisterationPanel, true); }
void MainMenuScript::OnClick_OffLoginPanel() {
    click();
    setPanel(MenuPanelId::loginPanel, false);
}
void MainMenuScript::OnClick_OffLoginaProfilePanel() {
    click();
    setPanel(MenuPanelId::ProfilePanel, false);
}
void MainMenuScript::OnClick_OffLogOutAllSessionPanel() {
    click();
    setPanel(MenuPanelId::AllSessionLogOutPanel, false);
}

// Closes the registration and login panels along with the message, so the player is back at the
// menu rather than at the form.
void MainMenuScript::OnClick_TryAgainCloseButton() {
    setPanel(MenuPanelId::TryAgainPanel, false);
    setPanel(MenuPanelId::RegisterationPanel, false);
    setPanel(MenuPanelId::loginPanel, false);
    click();
}

void MainMenuScript::OnClick_CloseRegisterationPanel() {
    click();
    setPanel(MenuPanelId::RegisterationPanel, false);
}

} // namespace quorzy
