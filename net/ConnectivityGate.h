#pragma once
// The connectivity gate callers run before a backend request:
//   co_await startConnectivityCheck(*this, [this](bool c) { CheckInternet(c); });  // shows the panel
//   hideInternetLoadingPanel();
//   if (Internet) ... else ...
#include "engine/sequence/Sequence.h"

#include <functional>

namespace engine {
class Component;
}

namespace quorzy {

// Shows InternetChecker::instance's loading panel and starts its check on `caller`; await the handle.
// Without a checker in the scene the answer is false at once.
engine::SequenceHandle startConnectivityCheck(engine::Component& caller, std::function<void(bool)> CheckInternet);

void hideInternetLoadingPanel();

} // namespace quorzy
