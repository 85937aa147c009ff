// The real game binary against hostile saved files and arguments: it starts, plays and writes a dump that
// parses, sets aside what it cannot read with one log line, and refuses bad arguments before the run.
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::GameRun;
using testing_support::runGame;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Sorted because directory iteration has no fixed order; the names come without their path, and
// subfolders are not entered.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// rfind from position 0 can match only at the very start, so this tests the prefix without
// searching the rest of the name.
int countStartingWith(const std::vector<std::string>& names, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; }));
}

// Counts lines, not occurrences: a line holding the text twice counts once. The dump must have a
// "log" array of strings.
int logLinesHolding(const nlohmann::json& dump, const std::string& needle) {
    int count = 0;
    for (const auto& line : dump["log"]) count += line.get<std::string>().find(needle) != std::string::npos;
    return count;
}

// A pid that no process has: a child that has already been reaped.
pid_t deadPid() {
    const pid_t child = ::fork();
    // _exit leaves without running the test program's exit handlers or flushing output buffers
    // copied by the fork.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Binary mode keeps the bytes exactly as given, ill-formed ones included. An existing file is
// replaced, and the stream is closed before the function returns.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(HostileInput, SavedFilesTheGameCannotTrustAreSetAsideAndTheRunGoesOn) {
    const fs::path prefs = "prefs.json";
    // Each case plants its own prefs.json through a function, because some of them are not regular
    // files. They cover reads that would block or never end, as well as text that is too deep, too
    // long or cut short.
    const struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> plant;
    } cases[] = {
        {"a FIFO", [&](const fs::path& d) { ::mkfifo((d / prefs).c_str(), 0600); }},
        {"a link to /dev/zero", [&](const fs::path& d) { fs::create_symlink("/dev/zero", d / prefs); }},
        {"a directory", [&](const fs::path& d) { fs::create_directory(d / prefs); }},
        {"100,000 nested arrays",
         [&](const fs::path& d) {
             // The brackets balance, so this is valid JSON of about 200 KB, well under 1 MiB: its
             // depth is the problem, not its size.
             write(d / prefs, "{\"mode\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}");
         }},
        {"30,000 nested arrays",
         [&](const fs::path& d) {
             // A shallower nesting, about 60 KB, that must be refused just the same.
             write(d / prefs, "{\"mode\": " + std::string(30'000, '[') + std::string(30'000, ']') + "}");
         }},
        {"a valid object over 1 MiB",
         [&](const fs::path& d) { write(d / prefs, "{\"mode\": \"" + std::string(2 << 20, 'm') + "\"}"); }},
        {"a torn file", [&](const fs::path& d) { write(d / prefs, "{\"mode\": \"mega"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.plant(dir.path());
        const GameRun run = runGame(dir, {"--frames", "2"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_TRUE(run.dump.is_object());
        // Exactly one line in the whole log, so the damage is neither passed over in silence nor
        // reported twice.
        EXPECT_EQ(run.dump["log"].size(), 1u) << run.dump["log"].dump();
        EXPECT_EQ(logLinesHolding(run.dump, "kept aside as prefs.json.corrupt-"), 1);
        EXPECT_EQ(run.dump["avatar"]["health"], 5) << "the run starts from defaults";
        const auto names = namesIn(dir.path());
        EXPECT_EQ(countStartingWith(names, "prefs.json.corrupt-"), 1);
        // This check follows links, so a link to /dev/zero still in place would fail it: its
        // target is a device.
        EXPECT_TRUE(fs::is_regular_file(dir.path() / prefs)) << "a fresh store is saved in its place";
        // A small file shows that the planted content, 60 KB or 2 MiB in the larger cases, was not
        // carried over into the new store.
        EXPECT_LT(fs::file_size(dir.path() / prefs), 4096u);
    }
}

TEST(HostileInput, IllFormedUtf8FromOutsideIsWrittenAsReplacementCharacters) {
    // The replacement character is EF BF BD in UTF-8. The two stray bytes FE FF must give two of
    // them in a row, while for the cut-off sequence E2 82 one right after "Cut" is enough to
    // match.
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string script;
        std::string needle; // where the replaced text shows in the dump
    } cases[] = {
        {"a preference value",
         {"--pref", "mode=mega\xff"
                    "mode"},
         "",
         "mega\xEF\xBF\xBDmode"},
        {"a preference key", {"--pref", "k\xfe\xff=1"}, "", "k\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a clicked name",
         {},
         "at 0.01 click Bad\xff"
         "Name\n",
         "Bad\xEF\xBF\xBDName"},
        {"a truncated sequence", {}, "at 0.01 click Cut\xE2\x82\n", "Cut\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> args{"--frames", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const GameRun run = runGame(dir, args, c.script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_TRUE(run.dump.is_object()) << "the dump parses";
        // dump() writes non-ASCII characters as plain UTF-8, not as escapes, so the raw bytes of
        // the needle can be found in it.
        EXPECT_NE(run.dump.dump().find(c.needle), std::string::npos);
        std::ifstream saved(dir.path() / "prefs.json");
        // The parser refuses ill-formed UTF-8 inside strings, so this also shows that no bad byte
        // reached the saved file.
        EXPECT_TRUE(nlohmann::json::parse(saved, nullptr, false).is_object()) << "the saved store parses";
    }
}

TEST(HostileInput, LeftoversOfKilledSavesAreClearedAndEveryDamagedCopyIsKept) {
    TempDir dir;
    // The number at the end of a temporary file's name is the process that was saving it; it
    // decides whether the file is a leftover.
    const std::string dead = "prefs.json.tmp-" + std::to_string(deadPid());
    const std::string live = "prefs.json.tmp-" + std::to_string(::getpid()); // this test is alive
    write(dir.path() / dead, "{\"half");
    write(dir.path() / live, "{\"half");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Damages the store anew before each run, replacing the good one the last run saved. Three
        // copies remain only if each is set aside under a name not yet taken.
        write(dir.path() / "prefs.json", "{ torn " + std::to_string(round));
        const GameRun run = runGame(dir, {"--frames", "1"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    const auto names = namesIn(dir.path());
    EXPECT_EQ(countStartingWith(names, "prefs.json.corrupt-"), 3) << "three damaged files, three copies";
    EXPECT_EQ(std::count(names.begin(), names.end(), dead), 0) << "a killed save's file goes";
    EXPECT_EQ(std::count(names.begin(), names.end(), live), 1) << "a running process's file stays";
}

TEST(HostileInput, BadArgumentsStopBeforeTheRunWithExitCode2) {
    // Each case is one flag and one value, since the trace below reads args[0] and args[1]. The
    // first checks the full wording; most others check only that the message names the flag.
    // Besides plain range errors they cover nan and inf, trailing letters and a count too large
    // for 32 bits.
    const struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--fps", "1e-39"}, "--fps: needs a number from 10 to 1000"},
        {{"--fps", "5"}, "--fps"},
        {{"--fps", "1e6"}, "--fps"},
        {{"--fps", "nan"}, "--fps"},
        {{"--seconds", "1e30"}, "--seconds"},
        {{"--seconds", "0"}, "--seconds"},
        {{"--seconds", "-3"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "99999999999999"}, "--frames"},
        {{"--frames", "12abc"}, "--frames"},
        {{"--dump-every", "0"}, "--dump-every"},
        {{"--reply-latency", "31"}, "--reply-latency"},
        {{"--reply-latency", "-0.5"}, "--reply-latency"},
        {{"--size", "10x10"}, "--size"},
        {{"--seed", "-1"}, "--seed"},
        {{"--replay", "run.qzr"}, "--replay plays the record's own level"}, // beside the --scene of every run here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        TempDir dir;
        const GameRun run = runGame(dir, c.args);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The usage text must follow the specific message, so both are looked for in the same
        // output.
        EXPECT_NE(run.output.find("Usage: quorzy"), std::string::npos);
        EXPECT_TRUE(run.dump.is_null()) << "the run did not start";
    }
}

TEST(HostileInput, AScriptThatIsADirectoryIsAnError) {
    TempDir dir;
    // On Linux a directory can be opened for reading and only the read itself fails, so without a
    // check of its own it could pass for an empty script.
    fs::create_directory(dir.path() / "taps");
    const GameRun run = runGame(dir, {"--frames", "2", "--script", (dir.path() / "taps").string()});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("is a directory"), std::string::npos) << run.output;
    EXPECT_TRUE(run.dump.is_null());
}

} // namespace
