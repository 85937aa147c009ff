/*
 * Shows the scene checker's loading panel and runs its check as a sequence on the caller. Nothing
 * here hides the panel when the check ends, so callers do that themselves.
 */
#include "net/ConnectivityGate.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "net/InternetChecker.h"

namespace quorzy {

namespace {

void setLoadingPanelActive(bool active) {
    if (InternetChecker::instance && InternetChecker::instance->internetLoadingPanel)
        InternetChecker::instance->internetLoadingPanel->setActive(active);
}

} // namespace

engine::SequenceHandle startConnectivityCheck(engine::Component& caller, std::function<void(bool)> CheckInternet) {
    if (!InternetChecker::instance) {
        if (CheckInternet) CheckInternet(false);
        // The callback has already run here, so the empty handle stands for no sequence started.
        return {};
    }
    setLoadingPanelActive(true);
    return caller.startSequence(InternetChecker::instance->CheckInternetConnection(std::move(CheckInternet)));
}

void hideInternetLoadingPanel() { setLoadingPanelActive(false); }

} // namespace quorzy
