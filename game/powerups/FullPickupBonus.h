#pragma once
// A pickup that finds the avatar already full or already equipped turns into 100 points, outside the
// scoring step (no tier, boss or high-score check follows), and counts for the Longevity achievements.
namespace quorzy {

void fullPickupBonus();

} // namespace quorzy
