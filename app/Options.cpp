/*
 * Turns the command line into an Options value, or into an error that names the flag at fault. One
 * pass reads the flags in order and checks the form and range of their values; flags that exclude
 * or need one another are compared after it, so their order does not matter. A repeated flag
 * overwrites its earlier value, except --pref, which collects its pairs. Asking for help or the
 * version only sets a field, so a later bad flag still fails the parse.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quorzy::app {

namespace {

using engine::Error;

// The whole text must be the number: "12" passes, while "12x", " 12", "+12" and an empty text
// fail, as does a value too large for T. After "12x" `out` already holds 12, so callers must not
// use it when this returns false.
template <class T> bool parseInteger(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

// The range of a numeric flag; `open` excludes `min` itself.
struct Range {
    // `max` itself is allowed in either case.
    double min, max;
    bool open = false;
};

// Frame rates below 10 would lose physics time (at most five 0.02 s steps run per frame).
constexpr Range kFps{10, 1000};
// Up to about eleven days of game time: far beyond any soak run, and the frame count stays exact.
constexpr Range kSeconds{0, 1e6, true};
// The lower bound keeps the interval above zero: a zero step would never move the next snapshot's
// time on, and each frame would be dumped.
constexpr Range kDumpEvery{0.01, 1e6};
// A reply is never later than the request's time-out.
constexpr Range kReplyLatency{0, 30};
// The usage text spells out this limit and the ranges above by hand, so a change here needs one
// there too.
constexpr long long kMaxFrames = 1'000'000'000;

// For kSeconds "0" fails, since its minimum is excluded; for kReplyLatency it passes.
bool parseInRange(const std::string& text, Range range, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so `end` must be the end of the text:
    // "60fps" stops at the f and fails. An empty text would pass that test, hence its own check.
    // strtod also accepts "inf" and "nan" and returns infinity on overflow, which isfinite turns
    // away.
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) &&
           (range.open ? out > range.min : out >= range.min) && out <= range.max;
}

// Gives the reason that follows the flag's name in an error: kFps becomes "needs a number from 10
// to 1000", and kSeconds "needs a number above 0, at most 1e+06".
std::string describe(Range range) {
    // %g prints at most six significant digits, so the text fits the buffer for every double.
    const auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    return range.open ? "needs a number above " + number(range.min) + ", at most " + number(range.max)
                      : "needs a number from " + number(range.min) + " to " + number(range.max);
}

} // namespace

// The text is a literal: it lives as long as the program and must not be freed. A flag added to
// parseOptions needs its entry here as well.
const char* usage() {
    return "Usage: quorzy [options]\n"
           "  Plays Quorzy Mellox in a window; with --headless, runs the game with no window or sound.\n"
           "\n"
           "  --headless              run without a window, at a fixed frame time, for tests and tools\n"
           "  --scene NAME|INDEX      the scene to open (default: the main menu, index 0)\n"
           "  --seed N                seed of the random source (default 1)\n"
           "  --frames N              stop after N frames (1 to 1000000000)\n"
           "  --seconds S             stop after S seconds of game time (at most 1000000)\n"
           "  --fps N                 headless frames per second, 10 to 1000 (default 60)\n"
           "  --script FILE           timed input: 'at <s> tap', 'at <s> swipe left|right', 'at <s> key <name>',\n"
           "                          'at <s> click <object>', 'at <s> type <object> <text>',\n"
           "                          'every <s> tap [from <t1>] [until <t2>]'\n"
           "  --dump FILE             write the game's state as JSON at the end of the run\n"
           "  --dump-every S          with --dump: a snapshot every S game seconds (0.01 or more), as a JSON array\n"
           "  --reply-latency S       headless: each backend reply is seen S game seconds after its request,\n"
           "                          0 to 30 (default 0.2), so runs with a backend repeat exactly\n"
           "  --data-dir DIR          where the saved state lives (default $XDG_DATA_HOME/quorzy)\n"
           "  --server-url URL        the backend's base URL (default: the preference serverURL, else\n"
           "                          http://127.0.0.1:47800/); https://, or http:// to this machine only\n"
           "  --session-server HOST:PORT  quorzy-sessiond's UDP address for multiplayer rooms (default: the\n"
           "                          preference sessionServer, else 127.0.0.1:47801)\n"
           "  --pref KEY=VALUE        set a saved preference before the scene loads (repeatable)\n"
           "  --invincible            headless only: hits and deaths are logged, not applied\n"
           "  --device phone|tablet   report a screen of that kind instead of the real one\n"
           "  --size WxH              window (or headless screen) size in pixels (default 1280x720)\n"
           "  --fullscreen            start in fullscreen (F11 or Alt+Enter switch it in the window)\n"
           "  --screenshot FILE       save the last frame as a PNG when the run stops (window only)\n"
           "  --renderer software|accelerated\n"
           "                          draw in software or with the GPU (default: the GPU when its driver\n"
           "                          is hardware-backed, else software)\n"
           "  --replay FILE           play a run record back (in the window, or with --headless); exit code 3\n"
           "                          when it does not end at the recorded frame, score and state\n"
           "  --date YYYY-MM-DD       headless: the local date the game sees, at noon (default: today, at noon)\n"
           "  --version               print the version\n"
           "  --help                  print this help\n";
}

// `args` must not hold the program's name, since its first entry is read as a flag too. On an
// error the half-filled Options is dropped, so the branches may write into it before their checks
// are done.
engine::Result<Options> parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Moves `i` onto the value, so the loop's own step then lands on the next flag: in "--fps
        // 30 --headless", `i` goes from 0 to 1 here and to 2 in the loop. It must be called once
        // per flag. The next argument is taken whatever it looks like, even if it starts with
        // dashes; null means that none is left.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        // `flag` was bound before value() moved `i`, so the message still names the flag and not
        // its value.
        auto bad = [&](const std::string& why) { return Error{flag + ": " + why}; };
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--version") {
            o.version = true;
        } else if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--fullscreen") {
            o.fullscreen = true;
        } else if (flag == "--invincible") {
            o.invincible = true;
        } else if (flag == "--scene") {
            const std::string* v = value();
            if (!v || v->empty()) return bad("needs a scene name or build index");
            o.scene = *v;
        } else if (flag == "--seed") {
            const std::string* v = value();
            if (!v || !parseInteger(*v, o.seed)) return bad("needs a whole number");
        } else if (flag == "--frames") {
            const std::string* v = value();
            // Parsed into a local first, so o.frames is set only by a number within the limits.
            long long n = 0;
            if (!v || !parseInteger(*v, n) || n <= 0 || n > kMaxFrames)
                return bad("needs a whole number from 1 to " + std::to_string(kMaxFrames));
            o.frames = n;
        } else if (flag == "--seconds" || flag == "--fps" || flag == "--dump-every" || flag == "--reply-latency") {
            const std::string* v = value();
            // The last case stands for --reply-latency, here and in the assignment below. A flag
            // added to this branch needs its own case in both, or it would be taken for that one.
            const Range range = flag == "--seconds"      ? kSeconds
                                : flag == "--fps"        ? kFps
                                : flag == "--dump-every" ? kDumpEvery
                                                         : kReplyLatency;
            double d = 0;
            // The message is built from the range that was tested, so the two cannot disagree.
            if (!v || !parseInRange(*v, range, d)) return bad(describe(range));
            if (flag == "--seconds")
                o.seconds = d;
            else if (flag == "--fps")
                o.fps = d;
            else if (flag == "--dump-every")
                o.dumpEvery = d;
            else
                o.replyLatency = d;
        } else if (flag == "--script" || flag == "--dump" || flag == "--data-dir" || flag == "--screenshot" ||
                   flag == "--replay") {
            const std::string* v = value();
            // Only an empty path is refused here; whether the file can be used shows when it is
            // opened.
            if (!v || v->empty()) return bad("needs a path");
            if (flag == "--script")
                o.script = *v;
            else if (flag == "--dump")
                o.dump = *v;
            else if (flag == "--data-dir")
                o.dataDir = *v;
            else if (flag == "--replay")
                o.replay = *v;
            else
                o.screenshot = *v;
        } else if (flag == "--server-url") {
            const std::string* v = value();
            if (!v || v->empty()) return bad("needs a URL");
            o.serverUrl = *v;
        } else if (flag == "--session-server") {
            const std::string* v = value();
            if (!v || v->empty()) return bad("needs HOST:PORT");
            o.sessionServer = *v;
        } else if (flag == "--pref") {
            const std::string* v = value();
            // The first '=' splits the pair, so "name=a=b" gives the key "name" and the value
            // "a=b". "name=" is accepted with an empty value, "=a" is refused for its empty key.
            const auto eq = v ? v->find('=') : std::string::npos;
            if (!v || eq == std::string::npos || eq == 0) return bad("needs KEY=VALUE");
            o.prefs.emplace_back(v->substr(0, eq), v->substr(eq + 1));
        } else if (flag == "--device") {
            const std::string* v = value();
            if (!v || (*v != "phone" && *v != "tablet")) return bad("needs 'phone' or 'tablet'");
            o.device = *v;
        } else if (flag == "--renderer") {
            const std::string* v = value();
            if (!v || (*v != "software" && *v != "accelerated")) return bad("needs 'software' or 'accelerated'");
            o.accelerated = *v == "accelerated";
        } else if (flag == "--size") {
            const std::string* v = value();
            const auto x = v ? v->find('x') : std::string::npos;
            // For "1280x720" the x is at 4, so the parts are "1280" and "720". The tests run left
            // to right: a missing x is caught before the text is cut, and the sizes are compared
            // only once both have parsed. A second x, as in "64x64x64", fails because "64x64" is
            // not a whole number.
            if (!v || x == std::string::npos || !parseInteger(v->substr(0, x), o.width) ||
                !parseInteger(v->substr(x + 1), o.height) || o.width < 64 || o.height < 64 || o.width > 16384 ||
                o.height > 16384)
                return bad("needs WIDTHxHEIGHT, each 64 to 16384");
            // Lets later code tell a size that was asked for from the default, even when the two
            // are equal.
            o.sizeGiven = true;
        } else if (flag == "--date") {
            const std::string* v = value();
            // A missing value and a malformed date both leave this empty, so one test covers them.
            o.date = v ? engine::parseCalendarDate(*v) : std::nullopt;
            if (!o.date) return bad("needs a date YYYY-MM-DD");
        } else {
            // No bare arguments are taken, and "--fps=30" ends here too, since a value must be an
            // argument of its own.
            return Error{"unknown option '" + flag + "'"};
        }
    }
    // From here on the tests ask whether an option was given, not what it holds: --reply-latency 0
    // without --headless is refused too. The first clash found is the one reported.
    if (o.dumpEvery && !o.dump) return Error{"--dump-every needs --dump"};
    if (o.invincible && !o.headless) return Error{"--invincible works only with --headless"};
    if (o.frames && o.seconds) return Error{"give --frames or --seconds, not both"};
    if (o.replyLatency && !o.headless) return Error{"--reply-latency works only with --headless"};
    // Flags outside this list, such as --dump, --size and --headless, may go with a replay.
    if (o.replay && (o.script || o.scene || !o.prefs.empty() || o.frames || o.seconds || o.invincible))
        return Error{"--replay plays the record's own level, saved values and input: it takes no --script, "
                     "--scene, --pref, --frames, --seconds or --invincible"};
    return o;
}

} // namespace quorzy::app
