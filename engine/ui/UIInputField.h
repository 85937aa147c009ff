#pragma once
// A one-line text field: click, touch or Tab to focus; typing (UTF-8, composed characters arrive as
// committed text), paste, Backspace/Delete/Left/Right/Home/End edit at the caret; Enter submits. Text
// from any source is cleaned (one printable line of valid UTF-8) and held to `characterLimit` code
// points. A masked field draws one mask character per code point and offers no way to copy its text out.
#include "engine/ui/UI.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class UIInputField : public UISelectable {
public:
    static constexpr std::size_t kDefaultLimit = 256;

    std::size_t characterLimit = kDefaultLimit;
    bool masked = false;
    std::string placeholder; // shown dimmed while the field is empty
    int fontSize = 28;       // reference pixels
    Color textColor{0.1f, 0.08f, 0.16f, 1};
    Color placeholderColor{0.1f, 0.08f, 0.16f, 0.45f};
    std::function<void()> onSubmit;

    const std::string& text() const { return text_; }
    // Replaces the text (cleaned and held to the limit); the caret goes to the end.
    void setText(std::string_view text);
    // Inserts at the caret, as typing does.
    void insert(std::string_view text);
    std::size_t caret() const { return caret_; }
    // What is drawn: the text, or its mask.
    std::string displayed() const;
    // The caret's byte offset in displayed().
    std::size_t displayedCaret() const;

    void onKeys(Input& input) override;
    void onPointerDown(Vec2 position) override;

private:
    std::string text_;
    std::size_t caret_ = 0; // byte offset, on a code point boundary
};

} // namespace engine
