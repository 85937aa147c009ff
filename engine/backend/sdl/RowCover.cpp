/*
 * Keeps a list of column spans for each row: `reset`, then `add`, then `finish`, which orders them
 * by left edge so that `uncovered` can walk them in one pass.
 */
#include "engine/backend/sdl/RowCover.h"

#include <algorithm>

namespace engine::sdl {

void RowCover::reset(int rows) {
    // Only rows used since the last reset need clearing.
    for (const int row : touched_)
        if (static_cast<std::size_t>(row) < rows_.size()) rows_[static_cast<std::size_t>(row)].clear();
    touched_.clear();
    rows_.resize(static_cast<std::size_t>(std::max(rows, 0)));
}

void RowCover::add(int row, int x0, int x1) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || x0 >= x1) return;
    auto& spans = rows_[static_cast<std::size_t>(row)];
    if (spans.empty()) touched_.push_back(row);
    spans.emplace_back(x0, x1);
}

void RowCover::finish() {
    for (const int row : touched_)
        std::sort(rows_[static_cast<std::size_t>(row)].begin(), rows_[static_cast<std::size_t>(row)].end());
}

} // namespace engine::sdl
