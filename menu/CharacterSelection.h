#pragma once
// The characters panel: unlocks characters for peanuts and chooses the one to fly. Characters are the
// indices of the lists below, all of one length and order; the scene binds each button to its index.
// Lives on the panel's root, so its set-up runs when the panel first opens.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"

#include <vector>

namespace engine {
class Object;
class UIButton;
class UIText;
} // namespace engine

namespace quorzy {

class CharacterSelection : public engine::Component {
public:
    static constexpr int kPrice = 5; // peanuts, the same for every character

    // Scene values. A null lock entry is a character the panel offers unlocked (no lock, no price).
    std::vector<engine::Object*> playersMark;         // shown on the chosen character
    std::vector<engine::Object*> lockImage;           // hidden once the character is unlocked
    std::vector<engine::Object*> requiredValueButton; // the price button, hidden once unlocked
    // Each character's select control: kept out of reach while the character is locked, since
    // SelectCharacter itself does not look at the lock.
    std::vector<engine::UIButton*> selectButton;
    engine::AudioClip click;
    engine::UIText* peanuts = nullptr;

    void onFirstActive() override;
    // Each opening shows the balance as it is now (a login or a reward may have changed it).
    void onEnable() override;

    void SelectCharacter(int index);
    void UnlockCharacter(int playerNum);

    bool unlocked(int index) const;

private:
    bool known(int index, const char* operation) const;
    void showLock(int index, bool locked);
    void showBalance(int balance);
};

} // namespace quorzy
