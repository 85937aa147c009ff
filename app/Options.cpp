#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quorzy::app {

namespace {

using engine::Error;

template <class T> bool parseInteger(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

bool parsePositive(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) && out > 0;
}

} // namespace

const char* usage() {
    return "Usage: quorzy [options]\n"
           "  Plays Quorzy Mellox in a window; with --headless, runs the game with no window or sound.\n"
           "\n"
           "  --headless              run without a window, at a fixed frame time, for tests and tools\n"
           "  --scene NAME|INDEX      the scene to open (default: the main menu, index 0)\n"
           "  --seed N                seed of the random source (default 1)\n"
           "  --frames N              stop after N frames\n"
           "  --seconds S             stop after S seconds of game time\n"
           "  --fps N                 headless frames per second (default 60)\n"
           "  --script FILE           timed input: 'at <s> tap', 'at <s> swipe left|right', 'at <s> key <name>',\n"
           "                          'at <s> click <object>', 'at <s> type <object> <text>',\n"
           "                          'every <s> tap [from <t1>] [until <t2>]'\n"
           "  --dump FILE             write the game's state as JSON at the end of the run\n"
           "  --dump-every S          with --dump: a snapshot every S game seconds, as a JSON array\n"
           "  --data-dir DIR          where the saved state lives (default $XDG_DATA_HOME/quorzy)\n"
           "  --server-url URL        the backend's base URL (default: the preference serverURL, else\n"
           "                          http://127.0.0.1:47800); https://, or http:// to this machine only\n"
           "  --pref KEY=VALUE        set a saved preference before the scene loads (repeatable)\n"
           "  --invincible            headless only: hits and deaths are logged, not applied\n"
           "  --device phone|tablet   report a screen of that kind instead of the real one\n"
           "  --size WxH              window (or headless screen) size in pixels (default 1280x720)\n"
           "  --screenshot FILE       save the last frame as a PNG when the run stops (window only)\n"
           "  --renderer software|accelerated\n"
           "                          draw in software (default: quick to start, small) or with the GPU\n"
           "  --date YYYY-MM-DD       headless: the local date the game sees, at noon (default: today, at noon)\n"
           "  --version               print the version\n"
           "  --help                  print this help\n";
}

engine::Result<Options> parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        auto bad = [&](const std::string& why) { return Error{flag + ": " + why}; };
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--version") {
            o.version = true;
        } else if (flag == "--headless") {
            o.headless = true;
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
            long long n = 0;
            if (!v || !parseInteger(*v, n) || n <= 0) return bad("needs a positive whole number");
            o.frames = n;
        } else if (flag == "--seconds" || flag == "--fps" || flag == "--dump-every") {
            const std::string* v = value();
            double d = 0;
            if (!v || !parsePositive(*v, d)) return bad("needs a positive number");
            if (flag == "--seconds") o.seconds = d;
            else if (flag == "--fps") o.fps = d;
            else o.dumpEvery = d;
        } else if (flag == "--script" || flag == "--dump" || flag == "--data-dir" || flag == "--screenshot") {
            const std::string* v = value();
            if (!v || v->empty()) return bad("needs a path");
            if (flag == "--script") o.script = *v;
            else if (flag == "--dump") o.dump = *v;
            else if (flag == "--data-dir") o.dataDir = *v;
            else o.screenshot = *v;
        } else if (flag == "--server-url") {
            const std::string* v = value();
            if (!v || v->empty()) return bad("needs a URL");
            o.serverUrl = *v;
        } else if (flag == "--pref") {
            const std::string* v = value();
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
            if (!v || x == std::string::npos || !parseInteger(v->substr(0, x), o.width) ||
                !parseInteger(v->substr(x + 1), o.height) || o.width < 64 || o.height < 64 || o.width > 16384 ||
                o.height > 16384)
                return bad("needs WIDTHxHEIGHT, each 64 to 16384");
        } else if (flag == "--date") {
            const std::string* v = value();
            o.date = v ? engine::parseCalendarDate(*v) : std::nullopt;
            if (!o.date) return bad("needs a date YYYY-MM-DD");
        } else {
            return Error{"unknown option '" + flag + "'"};
        }
    }
    if (o.dumpEvery && !o.dump) return Error{"--dump-every needs --dump"};
    if (o.invincible && !o.headless) return Error{"--invincible works only with --headless"};
    if (o.frames && o.seconds) return Error{"give --frames or --seconds, not both"};
    return o;
}

} // namespace quorzy::app
