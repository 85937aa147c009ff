/*
 * Looks up the run mode and character among the saved values an attempt began with, giving an
 * empty text or 0 when the key is absent or holds another type.
 */
#include "replay/RunRecord.h"

#include "names/SavedKeys.h"

namespace quorzy::replay {

namespace {
// The pointer aims into the caller's vector, so it lasts no longer than that vector stays
// unchanged.
const RecordedPref* findPref(const std::vector<RecordedPref>& prefs, std::string_view key) {
    for (const RecordedPref& p : prefs)
        if (p.key == key) return &p;
    return nullptr;
}
} // namespace

std::string RunRecord::mode() const {
    const RecordedPref* p = findPref(start.prefs, keys::kMode);
    return p && p->type == RecordedPref::Type::Text ? p->text : std::string();
}

int RunRecord::character() const {
    const RecordedPref* p = findPref(start.prefs, keys::kCharacter);
    return p && p->type == RecordedPref::Type::Int ? static_cast<int>(p->integer) : 0;
}

} // namespace quorzy::replay
