// The folder of run records: the last twenty attempts, the best of each mode and of each mode in each world.
#include "replay/RecordCodec.h"
#include "replay/RecordStore.h"
#include "tests/replay/RecordSample.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using quorzy::replay::readRecordFile;
using quorzy::replay::RecordStore;
using quorzy::replay::RunRecord;

// Relies on the sample keeping its mode in the first preference. The scene stays the sample's,
// "3-Beach_Level", which is why that name turns up in the best files below.
RunRecord recordOf(const std::string& mode, int score) {
    RunRecord r = replay_test::sampleRecord();
    r.start.prefs[0].text = mode;
    r.outcome.score = score;
    return r;
}

// A directory is listed in no fixed order, so the names go into a set before they are compared. A
// missing folder throws instead of giving an empty set.
std::set<std::string> fileNames(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST(RecordStore, KeepsTheLastTwentyRunsAndTheBestOfEachMode) {
    testing_support::TempDir dir;
    RecordStore store(dir.path() / "runs");
    // Scores rise to a peak at run 8 in freemode; megamode's best is its first run.
    for (int i = 1; i <= 25; ++i) {
        const bool mega = i % 5 == 0;
        // Runs 5, 10, 15, 20 and 25 are megamode with 995 down to 975. The others climb from 100
        // to 800 at run 8 and then stay at 50, so in both modes the best is followed by weaker
        // runs that must not replace it.
        const int score = mega ? 1000 - i : (i <= 8 ? i * 100 : 50);
        ASSERT_TRUE(store.add(recordOf(mega ? "megamode" : "play&earn", score)));
    }
    // The mode "play&earn" appears as "play_earn" in file names, though `bestFile` is asked with
    // the mode as it is.
    std::set<std::string> want{"best-megamode.qzr", "best-play_earn.qzr", "best-megamode-3-Beach_Level.qzr",
                               "best-play_earn-3-Beach_Level.qzr"};
    // Of 25 runs the last twenty are 6 to 25. Numbers are padded to six digits: 000006, 000010.
    for (int i = 6; i <= 25; ++i)
        want.insert("run-" + std::string(i < 10 ? "00000" : "0000") + std::to_string(i) + ".qzr");
    // The whole set is compared, so a leftover old run or a stray extra file fails too. Megamode's
    // best came from run 5, whose numbered file is gone by now: the best must be a file of its
    // own.
    EXPECT_EQ(fileNames(store.directory()), want);

    auto best = readRecordFile(store.bestFile("play&earn"));
    ASSERT_TRUE(best) << best.error();
    EXPECT_EQ(best->outcome.score, 800);
    best = readRecordFile(store.bestFile("megamode"));
    ASSERT_TRUE(best) << best.error();
    EXPECT_EQ(best->outcome.score, 995);
}

TEST(RecordStore, EachWorldKeepsItsOwnBestBesideTheMode) {
    testing_support::TempDir dir;
    RecordStore store(dir.path() / "runs");
    const auto inWorld = [](const std::string& scene, int score) {
        RunRecord r = recordOf("freemode", score);
        r.start.sceneName = scene;
        return r;
    };
    ASSERT_TRUE(store.add(inWorld("2-Space_Level", 700)));
    // 300 does not beat the mode's 700 but is the first run in its world, so it becomes that
    // world's best alone. The 200 that follows beats neither of the bests it is measured against.
    ASSERT_TRUE(store.add(inWorld("3-Beach_Level", 300)));
    ASSERT_TRUE(store.add(inWorld("2-Space_Level", 200)));
    const struct {
        std::filesystem::path file;
        int score;
    } cases[] = {{store.bestFile("freemode"), 700},
                 {store.bestFile("freemode", "2-Space_Level"), 700},
                 {store.bestFile("freemode", "3-Beach_Level"), 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        auto best = readRecordFile(c.file);
        ASSERT_TRUE(best) << best.error();
        EXPECT_EQ(best->outcome.score, c.score);
    }
}

TEST(RecordStore, ADamagedBestIsReplacedAndADamagedFileIsAnError) {
    testing_support::TempDir dir;
    RecordStore store(dir.path() / "runs");
    ASSERT_TRUE(store.add(recordOf("freemode", 900)));
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next line reads it.
    std::ofstream(store.bestFile("freemode"), std::ios::trunc) << "not a record";
    auto damaged = readRecordFile(store.bestFile("freemode"));
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().find("best-freemode.qzr"), std::string::npos) << damaged.error();

    // 10 would lose to the 900 stored before. It wins only because a best that cannot be read
    // counts as no best at all, and the add still succeeds.
    ASSERT_TRUE(store.add(recordOf("freemode", 10)));
    auto best = readRecordFile(store.bestFile("freemode"));
    ASSERT_TRUE(best) << best.error();
    EXPECT_EQ(best->outcome.score, 10);
    EXPECT_FALSE(readRecordFile(dir.path() / "missing.qzr"));
}

} // namespace
