#pragma once
// The parts of each row of a frame that opaque copies drawn later paint over, so the layers under them can
// leave those pixels out: whatever was there, the copy replaces it.
#include <utility>
#include <vector>

namespace engine::sdl {

class RowCover {
public:
    // Nothing covered, in a frame this many rows high.
    void reset(int rows);
    // Columns x0 .. x1 (not included) of the row are painted over.
    void add(int row, int x0, int x1);
    // Sorts what was added; call once before `uncovered`.
    void finish();
    // Calls `part(a, b)` for each stretch a .. b of columns x0 .. x1 of the row that nothing covers
    // (covered stretches may overlap).
    template <class Part> void uncovered(int row, int x0, int x1, Part&& part) const {
        for (const auto& [left, right] : rows_[static_cast<std::size_t>(row)]) {
            if (right <= x0) continue;
            if (left >= x1) break;
            if (left > x0) part(x0, left);
            x0 = right;
            if (x0 >= x1) return;
        }
        part(x0, x1);
    }

private:
    std::vector<std::vector<std::pair<int, int>>> rows_;
    std::vector<int> touched_;
};

} // namespace engine::sdl
