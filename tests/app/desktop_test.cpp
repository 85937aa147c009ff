// The game as a desktop program, through the real binary in a window under Xvfb (1280x720): the window
// remembers its place across runs, starts fullscreen when asked, draws at full density on a scaled desktop,
// plays a run record back, and a second game on the same data folder refuses to start.
#include "app/InstanceLock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// These must match the Xvfb screen the tests run under: fullscreen and fitted windows are compared
// with them.
constexpr int kScreenWidth = 1280, kScreenHeight = 720;

// The exit code stays -1 when the process could not be started, which no test here accepts.
struct GameExit {
    int exitCode = -1;
    std::string output;
};

// Runs the game to its end and returns its exit code and output. The log lies beside the data
// folder, not in it, so the harness adds nothing to the folder under test.
GameExit runQuorzy(const fs::path& dataDir, std::vector<std::string> args) {
    const fs::path log = dataDir.parent_path() / "run.log";
    // Tests start the game more than once with the same log path; removing the file keeps an
    // earlier run's output out of this result.
    fs::remove(log);
    // The binary has to come first as the program name; the test's own arguments follow the data
    // folder.
    args.insert(args.begin(), {QUORZY_BINARY, "--data-dir", dataDir.string()});
    GameExit run;
    const pid_t pid = testing_support::spawnProcess(args, log);
    if (pid == 0) return run;
    run.exitCode = testing_support::waitForExit(pid);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

// A windowed run of a few frames that leaves a screenshot.
// A second of frames gives the X server time to apply a fullscreen switch on a loaded machine.
GameExit runWindow(const fs::path& dataDir, const fs::path& shot, std::vector<std::string> args = {}) {
    // Appended last, after whatever the test passes, so every windowed run has the same length and
    // leaves a picture to measure.
    args.insert(args.end(), {"--frames", "60", "--screenshot", shot.string()});
    return runQuorzy(dataDir, std::move(args));
}

// 0x0 stands for a picture that could not be read, so a missing screenshot fails the size
// comparison instead of passing unnoticed.
struct PixelSize {
    int width = 0, height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Lets a failed EXPECT_EQ print sizes as 900x500.
std::ostream& operator<<(std::ostream& out, const PixelSize& s) { return out << s.width << "x" << s.height; }

// The size in a PNG's header (the IHDR chunk right after the signature).
PixelSize pngSize(const fs::path& file) {
    // The 24 bytes are the 8-byte signature, the chunk's length and type at 4 bytes each, then the
    // width at 16 and the height at 20. A shorter or absent file gives 0x0.
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {};
    // PNG numbers have their high byte first: 00 00 03 84 is 3 * 256 + 132 = 900. The bytes are
    // widened to unsigned before the shift, since a high bit moved up by 24 would not fit a signed
    // int.
    const auto be32 = [&](int at) {
        return static_cast<int>((std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
                                (std::uint32_t{header[at + 2]} << 8) | header[at + 3]);
    };
    return {be32(16), be32(20)};
}

nlohmann::json savedPlace(const fs::path& dataDir) {
    std::ifstream in(dataDir / "window.json");
    // With exceptions off, a missing or broken file gives a discarded value rather than a throw;
    // that is why the tests ask is_object() before they rely on the contents.
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(Desktop, TheWindowComesBackAtItsSizeAndPlace) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    ASSERT_EQ(0, runWindow(data, dir.path() / "first.png", {"--size", "900x500"}).exitCode);
    EXPECT_EQ((PixelSize{900, 500}), pngSize(dir.path() / "first.png"));
    const nlohmann::json first = savedPlace(data);
    ASSERT_TRUE(first.is_object());

    // No --size this time, so 900x500 has to come from the saved window.json.
    const GameExit second = runWindow(data, dir.path() / "second.png");
    ASSERT_EQ(0, second.exitCode) << second.output;
    EXPECT_EQ((PixelSize{900, 500}), pngSize(dir.path() / "second.png"));
    // Compares the whole object, so the position and every other saved field must survive the
    // second run, not just the size.
    EXPECT_EQ(first, savedPlace(data)) << "the restored window did not keep its place";
}

TEST(Desktop, ARememberedPlaceIsFittedToTheDisplaysThatExist) {
    struct Case {
        const char* name;
        std::string saved;
        PixelSize size;
    };
    // The first two files are readable but do not suit the screen: the size is kept if it fits and
    // cut down if not. The last two are unusable as a whole, and 1280x720 is then the size
    // expected without a saved place; it happens to equal the screen.
    const Case cases[] = {
        {"off every display", R"({"width":800,"height":600,"x":50000,"y":-40000})", {800, 600}},
        {"larger than the display", R"({"width":5000,"height":4000,"x":0,"y":0})", {kScreenWidth, kScreenHeight}},
        {"damaged", R"({"width":"wide")", {1280, 720}},
        {"absurd size", R"({"width":3,"height":99999999})", {1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir.path() / "data";
        fs::create_directories(data);
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the game starts.
        std::ofstream(data / "window.json") << c.saved;
        const GameExit run = runWindow(data, dir.path() / "shot.png");
        ASSERT_EQ(0, run.exitCode) << run.output;
        EXPECT_EQ(c.size, pngSize(dir.path() / "shot.png"));
        const nlohmann::json place = savedPlace(data);
        ASSERT_TRUE(place.is_object());
        // The default of -1 makes a missing coordinate fail the range check below. Only the top
        // left corner is checked: a saved x of 50000 must come back between 0 and 1279.
        const int x = place.value("x", -1), y = place.value("y", -1);
        EXPECT_TRUE(x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) << place.dump();
    }
}

TEST(Desktop, FullscreenFillsTheScreenAndKeepsTheWindowedSizeToReturnTo) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const GameExit run = runWindow(data, dir.path() / "full.png", {"--size", "640x360", "--fullscreen"});
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_EQ((PixelSize{kScreenWidth, kScreenHeight}), pngSize(dir.path() / "full.png"));
    const nlohmann::json place = savedPlace(data);
    EXPECT_EQ(true, place.value("fullscreen", false));
    // The picture is 1280 wide, but the saved width must still be the windowed 640, or leaving
    // fullscreen would have no size to return to.
    EXPECT_EQ(640, place.value("width", 0));

    // Neither --size nor --fullscreen is passed, so the mode can only come from the saved place.
    ASSERT_EQ(0, runWindow(data, dir.path() / "again.png").exitCode);
    EXPECT_EQ((PixelSize{kScreenWidth, kScreenHeight}), pngSize(dir.path() / "again.png"))
        << "a game closed in fullscreen starts in fullscreen";
}

TEST(Desktop, AScaledDesktopGetsFullPixelDensityAtTheSameSize) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    // The game inherits this variable from the test process. It is unset right after the run and
    // before the assertions, because a failed ASSERT returns at once and would leave the scale set
    // for later tests.
    ASSERT_EQ(0, ::setenv("GDK_SCALE", "2", 1));
    const GameExit run = runWindow(data, dir.path() / "scaled.png", {"--size", "600x340"});
    ::unsetenv("GDK_SCALE");
    ASSERT_EQ(0, run.exitCode) << run.output;
    // 600x340 at scale 2 is 1200x680, which still fits the 1280x720 screen.
    EXPECT_EQ((PixelSize{1200, 680}), pngSize(dir.path() / "scaled.png"));
    EXPECT_EQ(600, savedPlace(data).value("width", 0)) << "the place is kept in desktop units";
}

TEST(Desktop, ARunRecordPlaysBackInTheWindowAtItsScreenSize) {
    TempDir dir;
    // Separate data folders, so a file found in the second one can only come from watching the
    // replay.
    const fs::path played = dir.path() / "played", watched = dir.path() / "watched";
    const fs::path script = dir.path() / "taps.txt";
    std::ofstream(script) << "every 0.4 tap from 0.5\n";
    const GameExit run = runQuorzy(
        played, {"--headless", "--scene", "1", "--seconds", "2", "--size", "800x450", "--script", script.string()});
    ASSERT_EQ(0, run.exitCode) << run.output;

    const fs::path shot = dir.path() / "replay.png";
    // The replay gets no --size; the 800x450 checked below has to come from the record.
    const GameExit replay =
        runQuorzy(watched, {"--replay", (played / "runs" / "run-000001.qzr").string(), "--screenshot", shot.string()});
    ASSERT_EQ(0, replay.exitCode) << "it ends as recorded\n" << replay.output;
    EXPECT_EQ((PixelSize{800, 450}), pngSize(shot));
    EXPECT_FALSE(fs::exists(watched / "window.json")) << "watching a replay changes nothing in the data folder";
    EXPECT_FALSE(fs::exists(watched / "prefs.json"));
}

TEST(Desktop, ASecondGameOnTheSameDataFolderRefusesToStart) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const std::vector<std::string> headless = {"--headless", "--frames", "2"};
    {
        // The test process itself holds the lock, so the refusal does not depend on the timing of
        // two games. The inner scope ends the holder's life before the second start.
        auto held = quorzy::app::InstanceLock::acquire(data);
        ASSERT_TRUE(held) << held.error();
        const GameExit refused = runQuorzy(data, headless);
        EXPECT_EQ(1, refused.exitCode);
        EXPECT_NE(std::string::npos, refused.output.find("already running")) << refused.output;
        EXPECT_FALSE(fs::exists(data / "prefs.json")) << "the refused game wrote the preferences";
    }
    const GameExit after = runQuorzy(data, headless);
    EXPECT_EQ(0, after.exitCode) << "the lock file left behind must not block the next start\n" << after.output;
}

} // namespace
