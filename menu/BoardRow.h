#pragma once
// Where a leaderboard row keeps its parts, by child index: 0 the badge image, whose first child is the
// rank text; 2 the name; 5 the score; 6 the user name; 7 the mark of a verified run, shown only on such a
// row. Children 1, 3 and 4 are decoration. A part the row does not have reads as null.
namespace engine {
class Object;
class UIImage;
class UIText;
} // namespace engine

namespace quorzy {

enum class BoardRowPart { Rank, Name, Score, UserName };

engine::UIImage* boardRowBadge(const engine::Object& row);
engine::UIText* boardRowText(const engine::Object& row, BoardRowPart part);
engine::Object* boardRowVerifiedMark(const engine::Object& row);

} // namespace quorzy
