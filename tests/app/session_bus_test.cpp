// Without a D-Bus session bus the game opens its window without launching one: SDL's start would
// autolaunch a bus through dbus-launch, which can stall it for seconds and leaves a daemon behind.
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Subreaper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using testing_support::TempDir;

TEST(SessionBus, WithoutOneTheWindowStartsAndNoBusIsLaunched) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the X display of scripts/test-env";
    ASSERT_TRUE(testing_support::becomeSubreaper());
    TempDir dir;
    const std::filesystem::path runtime = dir.path() / "run"; // no bus socket in it
    std::filesystem::create_directory(runtime);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const pid_t game = testing_support::spawnProcess(
        {QUORZY_BINARY, "--frames", "5", "--data-dir", (dir.path() / "data").string()}, dir.path() / "output.txt");
    ASSERT_GT(game, 0);
    EXPECT_EQ(testing_support::waitForExit(game), 0);
    const auto launched = testing_support::childrenOfThisProcess();
    testing_support::endChildren(launched);
    EXPECT_TRUE(launched.empty()) << launched.size() << " background processes were left behind (a bus daemon)";
    std::ifstream in(dir.path() / "output.txt");
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(output.find("dbus"), std::string::npos) << output;
}

} // namespace
