/*
 * Edits one line of UTF-8 text held as a byte string and a byte caret. New text passes through
 * utf8::clean, and each edit leaves the caret on a code point boundary, so whole characters are
 * stepped over or erased. Masking is applied only to what is displayed; text_ keeps the real
 * characters.
 */
#include "engine/ui/UIInputField.h"

#include "engine/input/Input.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {
constexpr std::string_view kMask = "\u2022";
} // namespace

void UIInputField::setText(std::string_view text) {
    text_ = utf8::clean(text, characterLimit);
    caret_ = text_.size();
}

void UIInputField::insert(std::string_view text) {
    // The min keeps this unsigned subtraction from wrapping when characterLimit was lowered below
    // the current length; room is then 0.
    const std::size_t room = characterLimit - std::min(characterLimit, utf8::codePointCount(text_));
    const std::string clean = utf8::clean(text, room);
    text_.insert(caret_, clean);
    caret_ += clean.size();
}

std::string UIInputField::displayed() const { return masked ? utf8::masked(text_, kMask) : text_; }

std::size_t UIInputField::displayedCaret() const {
    // The mask is 3 bytes long, so a caret after two code points maps to byte 6, whatever their
    // own lengths.
    return masked ? utf8::codePointCount(std::string_view(text_).substr(0, caret_)) * kMask.size() : caret_;
}

void UIInputField::onKeys(Input& input) {
    if (input.keyDownOrRepeat(Key::Backspace) && caret_ > 0) {
        const std::size_t from = utf8::previous(text_, caret_);
        text_.erase(from, caret_ - from);
        caret_ = from;
    }
    if (input.keyDownOrRepeat(Key::Delete) && caret_ < text_.size())
        text_.erase(caret_, utf8::next(text_, caret_) - caret_);
    if (input.keyDownOrRepeat(Key::Left)) caret_ = utf8::previous(text_, caret_);
    if (input.keyDownOrRepeat(Key::Right)) caret_ = utf8::next(text_, caret_);
    if (input.keyDown(Key::Home)) caret_ = 0;
    if (input.keyDown(Key::End)) caret_ = text_.size();
    // Typed and pasted text goes in before Enter is checked, so onSubmit sees this frame's input.
    insert(input.frame().textEntered);
    insert(input.frame().pasted);
    if (input.keyDown(Key::Enter) && onSubmit) onSubmit();
}

void UIInputField::onPointerDown(Vec2) {
    focus(false);
    caret_ = text_.size();
}

} // namespace engine
