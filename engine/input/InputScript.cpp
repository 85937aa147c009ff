/*
 * Turns a text of timed lines into sorted events and repeats, then replays them as one InputFrame
 * per call. parse checks the whole text before anything fires, and load only adds reading the
 * file. next keeps state between calls: it pays the releases owed from earlier frames, then fires
 * due events through a cursor that only moves forward, then the repeats. Calls must therefore come
 * in frame order, with start times that do not go back.
 */
#include "engine/input/InputScript.h"

#include "engine/platform/Application.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Slack for times summed from floating-point steps: an event due exactly at a frame's end is left
// to the next frame, even when the sum lands a hair above it.
constexpr double kEpsilon = 1e-9;
// Far beyond any hand-written or generated script; stops a device file from filling memory.
constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;

// The words are views into `line`, which must outlive them. Word number maxWords takes the whole
// rest, inner spaces included and trailing blanks cut: with 4, "at 1 click Play Again" ends in
// "Play Again".
std::vector<std::string_view> splitWords(std::string_view line, std::size_t maxWords) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        if (words.size() + 1 == maxWords) {
            std::string_view rest = line.substr(i);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
                rest.remove_suffix(1);
            words.push_back(rest);
            break;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        words.push_back(line.substr(start, i - start));
        while (i < line.size() && line[i] == '\r') ++i;
    }
    return words;
}

// Accepts a word only if strtod consumes all of it: "1.5" and "1e2" pass, while "1.5s", "-1" and
// "inf" do not. The copy supplies the terminating zero that a view lacks. `out` is written even on
// failure.
bool parseSeconds(std::string_view word, double& out) {
    const std::string text(word);
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) && out >= 0;
}

Error lineError(int line, const std::string& what) { return Error{"line " + std::to_string(line) + ": " + what}; }

} // namespace

// Stops at the first bad line, so a caller gets a full script or one error, never a part.
Result<InputScript> InputScript::parse(std::string_view text) {
    InputScript script;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string_view line = raw;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') continue;
        const auto words = splitWords(line, 64);
        if (words[0] == "every") {
            Repeat r;
            // An interval of zero would leave the due time stuck at `from` and tap in every frame
            // after it.
            if (words.size() < 3 || !parseSeconds(words[1], r.interval) || r.interval <= 0 || words[2] != "tap")
                return lineError(lineNo, "expected 'every <seconds> tap [from <t1>] [until <t2>]'");
            // Options are pairs of name and value in any order, and a repeated one overwrites the
            // earlier. The value is checked first, so a lone unknown word is reported as lacking
            // its time.
            for (std::size_t i = 3; i < words.size(); i += 2) {
                double value = 0;
                if (i + 1 >= words.size() || !parseSeconds(words[i + 1], value))
                    return lineError(lineNo, "'" + std::string(words[i]) + "' needs a time in seconds");
                if (words[i] == "from")
                    r.from = value;
                else if (words[i] == "until")
                    r.until = value;
                else
                    return lineError(lineNo, "unknown option '" + std::string(words[i]) + "'");
            }
            script.repeats_.push_back(r);
            continue;
        }
        if (words[0] != "at" || words.size() < 3)
            return lineError(lineNo, "expected 'at <seconds> <action>' or 'every <seconds> tap'");
        Event e;
        if (!parseSeconds(words[1], e.at))
            return lineError(lineNo, "'" + std::string(words[1]) + "' is not a time in seconds");
        const std::string_view action = words[2];
        // Re-split so that object names and typed text may hold spaces.
        const auto withRest = splitWords(line, 4);
        // Word counts are part of the match, so "at 1 tap now" falls through to the malformed
        // error at the end.
        if (action == "tap" && words.size() == 3) {
            e.kind = Event::Kind::Tap;
        } else if (action == "swipe" && words.size() == 4 && (words[3] == "left" || words[3] == "right")) {
            e.kind = words[3] == "left" ? Event::Kind::SwipeLeft : Event::Kind::SwipeRight;
        } else if (action == "key" && words.size() == 4) {
            e.kind = Event::Kind::Key;
            if (!keyFromName(words[3], e.key)) return lineError(lineNo, "unknown key '" + std::string(words[3]) + "'");
        } else if (action == "hold" && words.size() == 4) {
            e.kind = Event::Kind::Hold;
            if (!parseSeconds(words[3], e.seconds))
                return lineError(lineNo, "'" + std::string(words[3]) + "' is not a time in seconds");
        } else if (action == "focus" && words.size() == 4 && (words[3] == "lost" || words[3] == "gained")) {
            e.kind = Event::Kind::Focus;
            e.focus = words[3] == "gained";
        } else if (action == "click" && withRest.size() == 4) {
            e.kind = Event::Kind::Click;
            e.target = std::string(withRest[3]);
        } else if (action == "type" && words.size() >= 5) {
            e.kind = Event::Kind::Type;
            // The target is a single word because the text takes the rest: "at 2 type Name Ann
            // Lee" gives target "Name" and text "Ann Lee".
            const auto parts = splitWords(line, 5);
            e.target = std::string(parts[3]);
            e.text = std::string(parts[4]);
        } else {
            return lineError(lineNo, "unknown or malformed action '" + std::string(action) + "'");
        }
        script.events_.push_back(std::move(e));
    }
    // next stops at the first event that is not due yet, so an earlier one behind it would be held
    // up. Repeats need no order, as each is tested in every frame.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    return script;
}

Result<InputScript> InputScript::load(const std::filesystem::path& file) {
    // A directory opens as a stream that reads nothing, which would pass as an empty script.
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return Error{"script " + file.string() + " is a directory"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{"cannot read script " + file.string()};
    std::string text;
    char buffer[16 * 1024];
    // The last read usually comes up short and sets the fail state, but gcount still tells how
    // many bytes it got; without that test the tail of the file would be lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxScriptBytes) return Error{"script " + file.string() + " is larger than 16 MiB"};
    }
    // Reaching the end also leaves the stream failed, so only bad() tells a read error from a
    // normal end.
    if (in.bad()) return Error{"cannot read script " + file.string()};
    auto parsed = parse(text);
    if (!parsed) return Error{file.filename().string() + ": " + parsed.error()};
    return parsed;
}

// Writes one event into the frame and notes what later frames must release. When several land in
// one frame, keys, clicks and typed texts add up, while pointer position and focus keep the last
// value.
void InputScript::fire(const Event& e, InputFrame& frame, const Screen& screen) {
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    switch (e.kind) {
    case Event::Kind::Tap:
    case Event::Kind::SwipeLeft:
    case Event::Kind::SwipeRight: {
        // A swipe crosses the centre by a fifth of the width: on a width of 1000, left presses at
        // 600 and releases at 400. A tap does both at 500.
        const float pressX =
            e.kind == Event::Kind::SwipeLeft ? 0.6f * w : (e.kind == Event::Kind::SwipeRight ? 0.4f * w : 0.5f * w);
        const float releaseX =
            e.kind == Event::Kind::SwipeLeft ? 0.4f * w : (e.kind == Event::Kind::SwipeRight ? 0.6f * w : 0.5f * w);
        frame.pointerPressed = true;
        frame.pointerHeld = true;
        frame.pointerPosition = {pressX, 0.5f * h};
        releasePointer_ = true;
        releaseAt_ = {releaseX, 0.5f * h};
        return;
    }
    case Event::Kind::Key:
        frame.keysPressed.push_back(e.key);
        frame.keysHeld.push_back(e.key);
        releaseKeys_.push_back(e.key);
        return;
    case Event::Kind::Hold:
        frame.pointerPressed = true;
        frame.pointerHeld = true;
        // next starts each frame with the pointer at releaseAt_, so setting it here also keeps the
        // held pointer at the centre in the following frames.
        frame.pointerPosition = releaseAt_ = {0.5f * w, 0.5f * h};
        holdUntil_ = e.at + e.seconds;
        return;
    case Event::Kind::Focus: frame.focus = e.focus; return;
    case Event::Kind::Click: frame.clickedButtons.push_back(e.target); return;
    case Event::Kind::Type: frame.typed.emplace_back(e.target, e.text); return;
    }
}

InputFrame InputScript::next(double start, double length, const Screen& screen) {
    InputFrame frame;
    frame.pointerPosition = releaseAt_;
    // Paid before this frame's events fire, so a tap due now leaves its release for the next
    // frame.
    if (releasePointer_) {
        frame.pointerReleased = true;
        releasePointer_ = false;
    }
    frame.keysReleased = std::move(releaseKeys_);
    // A moved-from vector has no specified content, so it is emptied before fire adds this frame's
    // keys.
    releaseKeys_.clear();

    const double end = start + length - kEpsilon;
    // Runs before the events fire, so even a hold of zero seconds is pressed in one frame and
    // released in a later one. Zero is a possible end time, hence -1 for no hold.
    if (holdUntil_ >= 0) {
        if (end > holdUntil_) {
            frame.pointerReleased = true;
            holdUntil_ = -1;
        } else {
            frame.pointerHeld = true;
        }
    }
    while (nextEvent_ < events_.size() && events_[nextEvent_].at < end) fire(events_[nextEvent_++], frame, screen);
    for (Repeat& r : repeats_) {
        // Multiplying by the count keeps rounding errors from adding up over many taps. Each
        // repeat fires at most once a frame; when frames are longer than the interval, the other
        // taps stay owed to later frames.
        const double due = r.from + static_cast<double>(r.fired) * r.interval;
        // The end is inclusive: "every 1 tap until 3" taps at 0, 1, 2 and 3.
        if (due < end && due <= r.until + kEpsilon) {
            ++r.fired;
            // A default Event is a tap, and fire does not read the time of one.
            fire(Event{}, frame, screen);
        }
    }
    return frame;
}

} // namespace engine
