// The preferences store on real files: round trip, defaults, corrupt files, and a kill mid-save.
#include "tests/support/EngineFixture.h"

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::TempDir;

// Gives bare file names, sorted because a directory iterator promises no order; that lets a test
// compare the result with a fixed list.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Preferences, ValuesSurviveAReopenAndTypesAreKeptApart) {
    TempDir dir;
    engine::Log log;
    {
        // This store lives in its own scope, so it is gone before the second one opens the folder
        // and every value read below has to come from the file.
        engine::Preferences prefs(dir.path(), log);
        prefs.setInt("totalpeanuts", 42);
        prefs.setFloat("volume", 0.5f);
        prefs.setString("mode", "play&earn");
        ASSERT_TRUE(prefs.save());
    }
    engine::Preferences prefs(dir.path(), log);
    EXPECT_EQ(prefs.getInt("totalpeanuts"), 42);
    EXPECT_FLOAT_EQ(prefs.getFloat("volume"), 0.5f);
    EXPECT_EQ(prefs.getString("mode"), "play&earn");
    // The key exists but holds a string, so the integer getter falls back to the caller's 7
    // instead of converting or failing.
    EXPECT_EQ(prefs.getInt("mode", 7), 7) << "a string key read as an integer gives the default";
    EXPECT_EQ(prefs.getString("Mode", "none"), "none") << "keys are case-sensitive";
    EXPECT_EQ(prefs.getString("continueoption", "yes"), "yes");
    prefs.deleteKey("mode");
    EXPECT_FALSE(prefs.hasKey("mode"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::filesystem::path>{"prefs.json"}) << "no temporary file left";
}

TEST(Preferences, EveryChangeOfTheValuesMovesTheGenerationAndNothingElseDoes) {
    // Each case runs on a fresh store that already holds soundtoggle = 1, so deleting that key or
    // deleting everything has something to remove, while deleting "nothing" does not. The lambdas
    // capture nothing, which is what lets them convert to plain function pointers.
    const struct {
        const char* name;
        void (*act)(engine::Preferences&);
        bool changes;
    } cases[] = {
        {"an integer set", [](engine::Preferences& p) { p.setInt("musictoggle", 1); }, true},
        {"a float set", [](engine::Preferences& p) { p.setFloat("volume", 0.5f); }, true},
        {"a string set", [](engine::Preferences& p) { p.setString("mode", "free"); }, true},
        {"a key deleted", [](engine::Preferences& p) { p.deleteKey("soundtoggle"); }, true},
        {"everything deleted", [](engine::Preferences& p) { p.deleteAll(); }, true},
        {"a missing key deleted", [](engine::Preferences& p) { p.deleteKey("nothing"); }, false},
        {"reads", [](engine::Preferences& p) { (void)(p.getInt("soundtoggle") + p.hasKey("mode")); }, false},
        {"a save", [](engine::Preferences& p) { ASSERT_TRUE(p.save()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        engine::Log log;
        engine::Preferences prefs(dir.path(), log);
        prefs.setInt("soundtoggle", 1);
        // Taken after the setup's own setInt, so only the case's action can move it. The check
        // below asks just whether the number differs, not by how much.
        const auto before = prefs.generation();
        c.act(prefs);
        EXPECT_EQ(c.changes, prefs.generation() != before);
    }
}

TEST(Preferences, ACorruptFileIsKeptAsideAndTheStoreStartsFromDefaults) {
    // An object nesting 200,000 arrays loaded, and the next save overflowed the stack writing it back.
    const std::string deep = "{\"a\": " + std::string(200'000, '[') + std::string(200'000, ']') + "}";
    // In order: an object cut off in mid-string, valid JSON whose root is not an object, bytes
    // that are not JSON, an empty file, and the deep nesting. An existing but empty file counts as
    // corrupt, unlike a missing one, which opens without a log line.
    for (const std::string& content : {std::string("{\"mode\": \"megam"), std::string("[1, 2, 3]"),
                                       std::string("\x01\x02 not json"), std::string(), deep}) {
        // Cut to 20 characters because the deep case is over 400,000 long.
        SCOPED_TRACE(content.substr(0, 20));
        TempDir dir;
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before the store opens it.
        std::ofstream(dir.path() / "prefs.json") << content;
        engine::Log log;
        engine::Preferences prefs(dir.path(), log);
        EXPECT_EQ(prefs.getString("mode"), "");
        // An assertion that stops the test, since the next line indexes the first log line.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("kept aside"), std::string::npos);
        const auto files = filesIn(dir.path());
        ASSERT_EQ(files.size(), 1u);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. With just one file in the folder, it also shows that prefs.json itself was moved
        // and not copied.
        EXPECT_EQ(files[0].string().rfind("prefs.json.corrupt-", 0), 0u);
        prefs.setInt("x", 1);
        ASSERT_TRUE(prefs.save());
        EXPECT_EQ(filesIn(dir.path()).size(), 2u) << "the corrupt copy stays beside the new file";
    }
}

// A child saves in a tight loop and is killed at a random moment; the file must always be whole.
TEST(Preferences, AKillDuringSavingNeverLeavesATornFile) {
    // Made before the fork, so both processes use the same folder. The child never leaves its loop
    // and SIGKILL runs no destructors, so only the parent removes it.
    TempDir dir;
    // 64 KiB makes each save long enough for a kill to have a fair chance of landing inside one.
    const std::string filler(64 * 1024, 'p');
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Log log;
            log.setEcho(false);
            engine::Preferences prefs(dir.path(), log);
            for (int i = 0;; ++i) {
                // Both values carry the same i, so a file mixing two saves would show up as a
                // counter that disagrees with the filler's ending.
                prefs.setInt("counter", i);
                prefs.setString("filler", filler + std::to_string(i));
                prefs.save();
            }
        }
        // The delay grows from 5 ms in round 0 to 82 ms in round 11, so that the kills fall at
        // different points of the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        // Opened only after waitpid has returned, when the child can no longer write. Later rounds
        // start from whatever the earlier ones left in the folder.
        engine::Log log;
        engine::Preferences prefs(dir.path(), log);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        // A child killed before its first save finished may leave no values at all, which is
        // allowed; once there is a counter, its filler must match.
        if (prefs.hasKey("counter")) {
            EXPECT_EQ(prefs.getString("filler"), filler + std::to_string(prefs.getInt("counter")));
        }
    }
}

} // namespace
