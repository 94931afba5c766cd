// What the run's description and the busy-machine check read from the system: os-release,
// /proc/stat, the share other processes took, and SHA-256 digests from the system's library.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/sha256.h"
#include "host/system_info.h"

namespace {

TEST(OsRelease, NamesTheSystemAsItsFileDoes) {
    struct Case {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
         "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        // No PRETTY_NAME: the name and the version.
        {"NAME=Fedora\nVERSION=\"39 (Workstation Edition)\"\n", "Fedora 39 (Workstation Edition)"},
        // Single quotes, a comment, Windows line ends, an escaped quote.
        {"# made by hand\r\nPRETTY_NAME='Arch Linux'\r\n", "Arch Linux"},
        {"PRETTY_NAME=\"My \\\"own\\\" Linux\"\n", "My \"own\" Linux"},
        {"NAME=Alpine\n", "Alpine"},
        // A comment is one even when it holds an assignment.
        {"#PRETTY_NAME=\"Commented out\"\nNAME=Alpine\nVERSION=3.19\n", "Alpine 3.19"},
        {"#NAME=Old\n", ""},
        {"ID=unknown\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(host::os_release_name(c.text), c.name) << c.text;
}

TEST(ProcStat, CountsBusyAndAllTicksOfTheFirstLine) {
    // user nice system idle iowait irq softirq steal guest guest_nice: idle and iowait are free
    // time, guest time is inside user already.
    const std::string text =
        "cpu  1000 20 300 5000 80 7 3 10 400 0\n"
        "cpu0 500 10 150 2500 40 3 1 5 200 0\n"
        "intr 12345\n";
    std::uint64_t busy = 0, total = 0;
    ASSERT_TRUE(host::parse_proc_stat(text, busy, total));
    EXPECT_EQ(total, 6420u);
    EXPECT_EQ(busy, 1340u);
    // An old kernel with four fields only.
    ASSERT_TRUE(host::parse_proc_stat("cpu 10 0 5 85\n", busy, total));
    EXPECT_EQ(total, 100u);
    EXPECT_EQ(busy, 15u);
    EXPECT_FALSE(host::parse_proc_stat("intr 1 2 3\n", busy, total));
    EXPECT_FALSE(host::parse_proc_stat("cpu 1 2\n", busy, total));
}

// The times the busy-machine check compares: the busy fields and all fields of the first line,
// each tick its length, and this process's own time as given.
TEST(ProcStat, TimesAreTheBusyAndAllTicksInNanoseconds) {
    struct Case {
        const char* text;
        std::uint64_t ns_per_tick;
        host::CpuTimes times;
    };
    const Case cases[] = {
        {"cpu  1000 20 300 5000 80 7 3 10 400 0\n",
         10'000'000,
         {true, 6420ull * 10'000'000, 1340ull * 10'000'000, 777}},
        // Idle only: nothing busy.
        {"cpu 0 0 0 900 100\n", 1'000'000, {true, 1000ull * 1'000'000, 0, 777}},
        {"intr 1 2\n", 10'000'000, {false, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const host::CpuTimes t = host::cpu_times_from(c.text, c.ns_per_tick, 777);
        EXPECT_EQ(t.ok, c.times.ok);
        EXPECT_EQ(t.total_ns, c.times.total_ns);
        EXPECT_EQ(t.busy_ns, c.times.busy_ns);
        EXPECT_EQ(t.own_ns, c.times.own_ns);
    }
}

TEST(OthersShare, IsWhatOtherProcessesTookOfAllProcessors) {
    struct Case {
        host::CpuTimes before, after;
        double share;
    };
    const std::uint64_t s = 1000000000;  // a second in ns
    const Case cases[] = {
        // Two processors for 6 s: 12 s in all. We took 6 s, nobody else anything: free.
        {{true, 100 * s, 10 * s, 2 * s}, {true, 112 * s, 16 * s, 8 * s}, 0.0},
        // Another process spun on one processor all along: half the machine.
        {{true, 100 * s, 10 * s, 2 * s}, {true, 112 * s, 22 * s, 8 * s}, 0.5},
        // Both processors busy with others besides our 3 s: 9 of 12.
        {{true, 100 * s, 10 * s, 2 * s}, {true, 112 * s, 22 * s, 5 * s}, 0.75},
        // Tick counting charged us less than our exact time: nothing, not less.
        {{true, 100 * s, 10 * s, 2 * s}, {true, 112 * s, 15 * s, 8 * s}, 0.0},
        // Ticks charged to others beyond all the time that passed: the whole machine, not more.
        {{true, 100 * s, 10 * s, 2 * s}, {true, 112 * s, 26 * s, 2 * s}, 1.0},
        // A reading that failed, or no time between them: unknown.
        {{false, 0, 0, 0}, {true, 112 * s, 22 * s, 5 * s}, -1},
        {{true, 100 * s, 10 * s, 2 * s}, {true, 100 * s, 10 * s, 2 * s}, -1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(host::others_share(c.before, c.after), c.share);
}

// The display server copying our frames is part of them: its time leaves others' share and is
// a share of its own; when either reading does not know it, it stays among others'.
TEST(OthersShare, LeavesTheDisplayServersWorkOut) {
    struct Case {
        const char* what;
        host::CpuTimes before, after;
        double others, server;
    };
    const std::uint64_t s = 1000000000;
    // Two processors for 6 s (12 s in all); we took 6 s.
    const Case cases[] = {
        {"an idle machine whose server took 4 s for us",
         {true, 100 * s, 10 * s, 2 * s, true, 1 * s},
         {true, 112 * s, 20 * s, 8 * s, true, 5 * s},
         0.0,
         4.0 / 12},
        {"and one spinning process besides",
         {true, 100 * s, 10 * s, 2 * s, true, 1 * s},
         {true, 112 * s, 22 * s, 8 * s, true, 5 * s},
         2.0 / 12,
         4.0 / 12},
        {"a server that cannot be told: counted as before",
         {true, 100 * s, 10 * s, 2 * s, false, 0},
         {true, 112 * s, 20 * s, 8 * s, true, 5 * s},
         4.0 / 12,
         -1},
        {"a server that went away (its counter went back)",
         {true, 100 * s, 10 * s, 2 * s, true, 5 * s},
         {true, 112 * s, 20 * s, 8 * s, true, 1 * s},
         4.0 / 12,
         -1},
        {"tick counting charged the server more than all busy time: nothing, not less",
         {true, 100 * s, 10 * s, 2 * s, true, 0},
         {true, 112 * s, 16 * s, 8 * s, true, 13 * s},
         0.0,
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(host::others_share(c.before, c.after), c.others);
        EXPECT_DOUBLE_EQ(host::display_server_share(c.before, c.after), c.server);
    }
}

TEST(ProcessStat, IsTheUserAndSystemTicks) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t ticks;
    };
    const Case cases[] = {
        {"4321 (Xvfb) S 1 4321 4321 0 -1 4194560 9000 0 3 0 1250 375 0 0 20 0 1 0 99 0 0\n", true,
         1625},
        // A name with spaces and parentheses: the fields follow its last ')'.
        {"77 (a (b) c) R 1 77 77 0 -1 0 0 0 0 0 7 8 0 0 20 0 1 0 5 0 0", true, 15},
        {"77 (cut) R 1 77 77 0 -1 0 0 0 0 0 7", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint64_t ticks = 0;
        EXPECT_EQ(host::parse_process_stat(c.text, ticks), c.ok);
        EXPECT_EQ(ticks, c.ticks);
    }
}

TEST(SystemFacts, NamesTheMachine) {
    const host::SystemFacts f = host::system_facts();
    EXPECT_FALSE(f.os.empty());
    EXPECT_NE(f.kernel, "unknown");
    EXPECT_GE(f.logical_processors, 1u);
    EXPECT_GT(f.memory_bytes, 64u << 20);
    const host::CpuTimes t = host::cpu_times();
    ASSERT_TRUE(t.ok);
    EXPECT_LE(t.busy_ns, t.total_ns);
    EXPECT_GT(t.own_ns, 0u);
}

TEST(Sha256, GivesTheStandardsDigests) {
    // The examples of FIPS 180-2 and the empty message.
    EXPECT_EQ(host::sha256_hex("abc", 3),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(host::sha256_hex("", 0),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(host::sha256_hex(two_blocks.data(), two_blocks.size()),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, HashesAFileInPiecesAndNamesOneItCannotOpen) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / "teskarn-sha256-test.bin";
    {
        // A million 'a's: more than one read buffer.
        std::ofstream out(file, std::ios::binary);
        out << std::string(1000000, 'a');
    }
    std::string hex, error;
    ASSERT_TRUE(host::sha256_file(file.string(), hex, error)) << error;
    EXPECT_EQ(hex, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    fs::remove(file);
    EXPECT_FALSE(host::sha256_file(file.string(), hex, error));
    EXPECT_NE(error.find("cannot open " + file.string()), std::string::npos) << error;
}

}  // namespace
