/*
 * Finds a row's parts by fixed child positions and gives null where the child or its component is
 * absent, so callers test a single pointer. The positions mirror the row template: reordering its
 * children without changing the constants here would put text in the wrong places.
 */
#include "menu/BoardRow.h"

#include "engine/core/Object.h"
#include "engine/ui/UI.h"

#include <cstddef>

namespace quorzy {

namespace {

constexpr std::size_t kBadgeChild = 0, kNameChild = 2, kScoreChild = 5, kUserNameChild = 6, kVerifiedChild = 7;

const engine::Object* childAt(const engine::Object* parent, std::size_t index) {
    return parent && index < parent->children().size() ? parent->children()[index] : nullptr;
}

} // namespace

engine::UIImage* boardRowBadge(const engine::Object& row) {
    const engine::Object* badge = childAt(&row, kBadgeChild);
    return badge ? badge->getComponent<engine::UIImage>() : nullptr;
}

engine::UIText* boardRowText(const engine::Object& row, BoardRowPart part) {
    const engine::Object* holder = nullptr;
    switch (part) {
    // The rank lies one level deeper, inside the badge. childAt accepts a null parent, so a row
    // without a badge gives null here too.
    case BoardRowPart::Rank: holder = childAt(childAt(&row, kBadgeChild), 0); break;
    case BoardRowPart::Name: holder = childAt(&row, kNameChild); break;
    case BoardRowPart::Score: holder = childAt(&row, kScoreChild); break;
    case BoardRowPart::UserName: holder = childAt(&row, kUserNameChild); break;
    }
    return holder ? holder->getComponent<engine::UIText>() : nullptr;
}

engine::Object* boardRowVerifiedMark(const engine::Object& row) {
    return kVerifiedChild < row.children().size() ? row.children()[kVerifiedChild] : nullptr;
}

} // namespace quorzy
