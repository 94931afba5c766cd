// The archive reader on archives written by the writer: every entry read back, name lookup, the
// images it loads, and each kind of damage ending in the load-failure path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/owned_buffer.h"
#include "core/status.h"
#include "host/file_io.h"
#include "host/sjis.h"
#include "host/system_info.h"
#include "le7_test_archive.h"
#include "render/raw_image.h"
#include "render/v12_encode.h"
#include "render/v12_image.h"

namespace {

using le7test::ArchiveFolder;
using le7test::Bytes;
using le7test::text;

// Seeded, so each run gets the same bytes; random data does not shrink, so the writer stores it
// unpacked.
Bytes random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<std::uint8_t>(rng());
    return b;
}

// 200 lines cycling through 7 texts repeat heavily, so the writer packs this entry (method 1, as
// checked below).
Bytes compressible() {
    Bytes b;
    for (int i = 0; i < 200; ++i) {
        const Bytes line = text("line of the version text " + std::to_string(i % 7) + "\n");
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// One 3 by 2 frame with six palette indices, encoded as a V12 image.
Bytes small_v12() {
    V12EncodeFrame f;
    f.width = 3;
    f.height = 2;
    f.indices = {1, 2, 3, 4, 5, 6};
    // Random colours keep the entry stored, so the damage tests can edit it in place.
    V12Palette palette{};
    const Bytes noise = random_bytes(768, 11);
    for (int i = 0; i < 256; ++i) palette[i] = {noise[i * 3], noise[i * 3 + 1], noise[i * 3 + 2]};
    return encode_v12({palette}, {f});
}

// A 2 by 2 VH picture whose fourth pixel is 4, as ImagesLoadIntoTheirObjects checks.
Bytes small_vh() {
    return encode_vh(2, 2, {1, 2, 3, 4});
}

// DATA: a.bin (packed), b.bin (stored), empty.bin, pic.v12, pic.vh; DATA\SUB: c.bin
Le7Node sample_tree() {
    // The root is named DATA, so every lookup path starts with "DATA\\".
    Le7Node root;
    root.name = "DATA";
    root.files = {{"a.bin", compressible()},
                  {"b.bin", random_bytes(300, 7)},
                  {"empty.bin", {}},
                  {"pic.v12", small_v12()},
                  {"pic.vh", small_vh()}};
    Le7Node sub;
    sub.name = "SUB";
    sub.files = {{"c.bin", text("in the subdirectory")}};
    root.dirs = {sub};
    return root;
}

// Finds a file by its exact, case-sensitive name in this node only.
const Le7File& file_named(const Le7Node& node, const std::string& name) {
    return *std::find_if(node.files.begin(), node.files.end(),
                         [&](const Le7File& f) { return f.name == name; });
}

// Dialog texts are held in Shift-JIS, so the expected message is converted before comparing.
std::string load_failure() {
    return host::sjis("LOADに失敗しました。 又はバージョンが違います。");
}

// Formats the path, converted by utf8_span, into the Shift-JIS not-found message; the 1024-byte
// buffer bounds the result.
std::string not_found_text(const std::string& path) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer,
                  host::sjis("%s が見つかりません\n又はバージョンが違います\n強制的に終了します。"),
                  host::utf8_span(path).c_str());
    return buffer;
}

using ArchiveReaderTest = ArchiveFolder;

TEST_F(ArchiveReaderTest, EveryEntryReadsBackAsWritten) {
    const Le7Node tree = sample_tree();
    ASSERT_EQ(open_tree(tree), 0);
    std::vector<std::pair<std::string, const Le7File*>> expected;
    // Lookup paths join the root name and entry names with backslashes on every platform.
    for (const Le7File& f : tree.files) expected.push_back({"DATA\\" + f.name, &f});
    expected.push_back({"DATA\\SUB\\c.bin", &tree.dirs[0].files[0]});
    for (const auto& [path, file] : expected) {
        OwnedBuffer buffer;
        ASSERT_EQ(load_entry_to_buffer(path.c_str(), buffer), 0) << path;
        // Each entry, packed or stored, must come back byte for byte.
        EXPECT_EQ(Bytes(buffer.data, buffer.data + buffer.size), file->data) << path;
    }
    // No lookup here may show a box.
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(ArchiveReaderTest, PacksWhatShrinksAndStoresTheRest) {
    ASSERT_EQ(open_tree(sample_tree()), 0);
    int packed = 0;
    for (const Le7Listing& e : list_archive()) {
        if (e.path == "DATA\\a.bin") {
            EXPECT_EQ(e.method, 1);
            // The packed entry is stored in fewer bytes than it expands to.
            EXPECT_LT(e.stored_size, e.expanded_size);
            ++packed;
        }
        if (e.path == "DATA\\b.bin") {
            EXPECT_EQ(e.method, 0);
        }
    }
    // Exactly one entry of the sample is packed.
    EXPECT_EQ(packed, 1);
}

TEST_F(ArchiveReaderTest, LookupsIgnoreTheCaseOfLetters) {
    ASSERT_EQ(open_tree(sample_tree()), 0);
    for (const char* path : {"DATA\\a.bin", "data\\A.BIN", "DaTa\\A.bIn", "data\\sub\\C.BIN"}) {
        Le7Found r = find_entry(path);
        EXPECT_EQ(r.result, Le7Lookup::found) << path;
    }
}

// Letters are upper-cased, but a byte after a Shift-JIS lead byte is a trail byte and is kept as
// it is, even when it looks like 'a'.
TEST_F(ArchiveReaderTest, NormaliseLeavesDoubleByteCharactersAlone) {
    // 0x83 0x61 is one katakana character whose trail byte is 'a'.
    char name[] = "ab\x83\x61z";
    normalise_name(name);
    EXPECT_STREQ(name, "AB\x83\x61Z");
    // A lead byte at the end with no trail after it is kept, and nothing past the terminator is
    // read.
    char ends_in_lead[] = "a\x83";
    normalise_name(ends_in_lead);
    EXPECT_STREQ(ends_in_lead, "A\x83");
}

TEST_F(ArchiveReaderTest, DescendsOnlyIntoTheMatchingSubdirectory) {
    Le7Node root;
    root.name = "DATA";
    for (const char* name : {"ONE", "TWO", "THREE"}) {
        Le7Node sub;
        sub.name = name;
        sub.files = {{"x.bin", text(std::string("from ") + name)}};
        root.dirs.push_back(sub);
    }
    ASSERT_EQ(open_tree(root), 0);
    OwnedBuffer buffer;
    ASSERT_EQ(load_entry_to_buffer("DATA\\TWO\\x.bin", buffer), 0);
    EXPECT_EQ(Bytes(buffer.data, buffer.data + buffer.size), text("from TWO"));
    ASSERT_EQ(load_entry_to_buffer("DATA\\THREE\\x.bin", buffer), 0);
    EXPECT_EQ(Bytes(buffer.data, buffer.data + buffer.size), text("from THREE"));
    // A subdirectory that does not exist gives not_found rather than a fall back to another one.
    EXPECT_EQ(find_entry("DATA\\FOUR\\x.bin").result, Le7Lookup::not_found);
}

// A stored name is matched by its own length, the first in directory order winning; a lookup
// hands back the entry's bytes, owned by the result.
TEST_F(ArchiveReaderTest, StoredNamesMatchByTheirOwnLengthFirstOneWinning) {
    Le7Node root;
    root.name = "DATA";
    // "ab" comes before "abc" in directory order.
    root.files = {{"ab", text("short")}, {"abc", text("long")}};
    ASSERT_EQ(open_tree(root), 0);
    struct Case {
        const char* path;
        const char* bytes;  // null: not found
    };
    for (const Case& c : {Case{"DATA\\ab", "short"}, Case{"DATA\\abc", "short"},
                          Case{"DATA\\abcd", "short"}, Case{"DATA\\a", nullptr}}) {
        Le7Found r = find_entry(c.path);
        if (c.bytes == nullptr) {
            EXPECT_EQ(r.result, Le7Lookup::not_found) << c.path;
            continue;
        }
        ASSERT_EQ(r.result, Le7Lookup::found) << c.path;
        // The found bytes live in the result's own block and are compared with its size, since
        // they are not terminated.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.block.get()), r.size), c.bytes)
            << c.path;
    }
}

TEST_F(ArchiveReaderTest, EmptyListsAreSkipped) {
    Le7Node root;
    root.name = "DATA";
    Le7Node empty;
    empty.name = "EMPTY";
    Le7Node filled;
    filled.name = "FILLED";
    filled.files = {{"f.bin", text("f")}};
    root.dirs = {empty, filled};
    ASSERT_EQ(open_tree(root), 0);
    Le7Found r = find_entry("DATA\\FILLED\\f.bin");
    ASSERT_EQ(r.result, Le7Lookup::found);
    // A file is found only under its own directory, not in its parent or in an empty sibling.
    EXPECT_EQ(find_entry("DATA\\f.bin").result, Le7Lookup::not_found);
    EXPECT_EQ(find_entry("DATA\\EMPTY\\f.bin").result, Le7Lookup::not_found);
}

TEST_F(ArchiveReaderTest, AStoredEntryOfSizeZeroGivesAnEmptyBlock) {
    ASSERT_EQ(open_tree(sample_tree()), 0);
    OwnedBuffer buffer;
    ASSERT_EQ(load_entry_to_buffer("DATA\\empty.bin", buffer), 0);
    // Even a zero-byte entry gives a non-null block, so callers can tell it from a failed load.
    EXPECT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);
}

TEST_F(ArchiveReaderTest, AMissingEntryShowsTheLoadFailure) {
    ASSERT_EQ(open_tree(sample_tree()), 0);
    OwnedBuffer buffer;
    // A missing file, a wrong root and a file looked for in the wrong subdirectory.
    for (const char* path : {"DATA\\nothing.bin", "OTHER\\a.bin", "DATA\\SUB\\a.bin"}) {
        EXPECT_EQ(load_entry_to_buffer(path, buffer), -1) << path;
    }
    // Each failed load shows its own box: the load failure, with the window title as caption and
    // an OK button.
    ASSERT_EQ(dialogs().size(), 3u);
    for (const auto& d : dialogs()) {
        EXPECT_EQ(d.text, load_failure());
        EXPECT_EQ(d.caption, window_title());
        EXPECT_EQ(d.type, host::MB_OK);
    }
}

TEST_F(ArchiveReaderTest, ImagesLoadIntoTheirObjects) {
    ASSERT_EQ(open_tree(sample_tree()), 0);
    CV12HF image;
    // A V12 entry loads into the image object, which then reports its single frame.
    ASSERT_EQ(load_entry_to_image("DATA\\pic.v12", image), 0);
    EXPECT_TRUE(image.loaded());
    EXPECT_EQ(image.frame_count(), 1);
    RawImage raw;
    ASSERT_EQ(load_entry_to_raw_image("DATA\\pic.vh", raw), 0);
    EXPECT_EQ(raw.width, 2);
    EXPECT_EQ(raw.pixels[3], 4);
}

TEST_F(ArchiveReaderTest, ABadMagicShowsBothMessagesInOrder) {
    Bytes archive = write_le7_archive(sample_tree());
    // Changing the fourth byte breaks the magic while the rest of the archive stays valid.
    archive[3] = '8';
    write("data.le7", archive);
    EXPECT_EQ(open_archive("data.le7"), -1);
    // First the format box, then the not-found box with the hand icon, both captioned with the
    // window title.
    ASSERT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(dialogs()[0].text, host::sjis("ファイル形式が違います！"));
    EXPECT_EQ(dialogs()[0].type, host::MB_OK);
    EXPECT_EQ(dialogs()[0].caption, window_title());
    EXPECT_EQ(dialogs()[1].text, not_found_text(path_of("data.le7")));
    EXPECT_EQ(dialogs()[1].type, host::MB_ICONHAND);
    EXPECT_EQ(dialogs()[1].caption, window_title());
    // After the failed open no archive is open, so lookups find nothing.
    EXPECT_EQ(find_entry("DATA\\a.bin").result, Le7Lookup::not_found);
}

TEST_F(ArchiveReaderTest, AMissingArchiveShowsTheNotFoundMessage) {
    EXPECT_EQ(open_archive("data.le7"), -1);
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].text, not_found_text(path_of("data.le7")));
}

// An archive that is there but held by another writer is told apart from one that is not there;
// the program shows the same box for both.
TEST_F(ArchiveReaderTest, AnArchiveHeldByAWriterIsLockedNotMissing) {
    write("held.le7", write_le7_archive(sample_tree()));
    // A directory with the archive's name cannot be opened and counts as not found, like a missing
    // file.
    std::filesystem::create_directory(path_of("folder.le7"));
    // The exclusive writer stays open until the end, so held.le7 is there but cannot be read.
    const host::OpenResult writer = host::open_exclusive_write(path_of("held.le7").c_str());
    ASSERT_EQ(writer.status, host::OpenStatus::ok);
    struct Case {
        const char* name;
        Le7Failure what;
        const char* line;  // after "PATH: "
    };
    const Case cases[] = {
        {"none.le7", Le7Failure::not_found, "cannot be opened"},
        {"folder.le7", Le7Failure::not_found, "cannot be opened"},
        {"held.le7", Le7Failure::locked,
         "cannot be opened: held by another process, or reading it is not permitted"},
    };
    for (const Case& c : cases) {
        // The quiet open tells the cases apart without a box; open_archive then shows the same
        // not-found box for each.
        const Le7Error error = open_archive_quietly(c.name);
        EXPECT_EQ(error.what, c.what) << c.name;
        EXPECT_EQ(le7_error_line(error), path_of(c.name) + ": " + c.line) << c.name;
        const std::size_t shown = dialogs().size();
        EXPECT_EQ(open_archive(c.name), -1) << c.name;
        ASSERT_EQ(dialogs().size(), shown + 1) << c.name;
        EXPECT_EQ(dialogs().back().text, not_found_text(path_of(c.name))) << c.name;
    }
    host::close_file(writer.file);
}

// A file this user may not read is there: locked, like one held by a writer, never missing.
// The suite may run as root, whom no file mode keeps out, so the refusal is given as the system
// would report it.
TEST(ArchiveOpenFailure, AFileThatIsThereButRefusedIsLockedNotMissing) {
    struct Case {
        host::OpenStatus why;
        Le7Failure what;
    };
    const Case cases[] = {
        {host::OpenStatus::ok, Le7Failure::none},
        {host::OpenStatus::missing, Le7Failure::not_found},
        {host::OpenStatus::failed, Le7Failure::not_found},
        {host::OpenStatus::sharing_violation, Le7Failure::locked},
        {host::OpenStatus::denied, Le7Failure::locked},
    };
    // Only a sharing violation and a denial count as locked; every other failure is not_found.
    for (const Case& c : cases)
        EXPECT_EQ(le7_open_failure(c.why), c.what) << static_cast<int>(c.why);
    Le7Error denied;
    denied.file = "/data/data.le7";
    denied.what = le7_open_failure(host::OpenStatus::denied);
    EXPECT_EQ(le7_error_line(denied),
              "/data/data.le7: cannot be opened: held by another process, or reading it is not "
              "permitted");
}

// The message is Shift-JIS and the path UTF-8: a folder named in Japanese reads as its name, not
// as its bytes taken for Shift-JIS.
TEST_F(ArchiveReaderTest, AFolderNamedInJapaneseReadsAsItsNameInTheMessage) {
    const std::string name = "ベンチ";
    // The program folder is a real folder with a Japanese name; the archive in it does not exist.
    set_program_folder((path_of(name) + "/teskarn-bench").c_str());
    EXPECT_EQ(open_archive("data.le7"), -1);
    ASSERT_EQ(dialogs().size(), 1u);
    // Converted back to UTF-8, the path in the message must read as the folder's own name.
    EXPECT_EQ(host::message_to_utf8(dialogs()[0].text),
              path_of("ベンチ") +
                  "/data.le7 が見つかりません\n又はバージョンが違います\n強制的に終了します。");
}

TEST_F(ArchiveReaderTest, OpeningAgainReplacesTheArchive) {
    ASSERT_EQ(open_tree(sample_tree()), 0);
    Le7Node other;
    other.name = "DATA";
    other.files = {{"only.bin", text("x")}};
    // Opening a second archive drops the first one's entries.
    ASSERT_EQ(open_tree(other, "other.le7"), 0);
    EXPECT_EQ(find_entry("DATA\\a.bin").result, Le7Lookup::not_found);
    Le7Found r = find_entry("DATA\\only.bin");
    EXPECT_EQ(r.result, Le7Lookup::found);
}

// An LZSS stream shorter than its entry's expanded size leaves the rest of the block zero.
TEST_F(ArchiveReaderTest, AnEntryThatExpandsShortIsPaddedWithZeros) {
    const Le7Node tree = sample_tree();
    Bytes archive = write_le7_archive(tree);
    Bytes dir = le7test::directory_of(archive);
    const std::string name = "a.bin";
    const auto at =
        std::search(dir.begin(), dir.end(), name.begin(), name.end()) - dir.begin() - 16;
    // Bytes 4 to 7 of the record hold the expanded size; raising it by 100 makes the packed stream
    // end 100 bytes early.
    write_u32le(dir.data() + at + 4, read_u32le(dir.data() + at + 4) + 100);
    write("data.le7", le7test::with_directory(archive, dir));
    ASSERT_EQ(open_archive("data.le7"), 0);
    OwnedBuffer buffer;
    ASSERT_EQ(load_entry_to_buffer("DATA\\a.bin", buffer), 0);
    const Bytes& original = file_named(tree, "a.bin").data;
    // The block has the enlarged size: the original bytes, then 100 zeros.
    ASSERT_EQ(buffer.size, static_cast<std::int32_t>(original.size() + 100));
    EXPECT_TRUE(std::equal(original.begin(), original.end(), buffer.data));
    EXPECT_TRUE(std::all_of(buffer.data + original.size(), buffer.data + buffer.size,
                            [](std::uint8_t b) { return b == 0; }));
}

// Damaged archives: each case edits the header, the directory or an entry record and names
// the failure path the reader must take.
enum class Expect { open_fails, not_loadable, image_refused };

// One damage case: its name (also the test's name), the expected outcome and the edit that does
// the damage.
struct Damage {
    const char* what;
    Expect expect;
    // Edits the whole file (header) or, when `entry` is set, the record of that entry.
    std::function<void(Bytes& archive, Bytes& dir, std::size_t entry)> edit;
    const char* entry = nullptr;
    // For a refused image: the failure as a tool prints it, after "ARCHIVE: DATA\ENTRY: ".
    const char* line = nullptr;
};

// Finds the record of the first entry whose name appears in the directory, 16 bytes before the
// name.
std::size_t entry_position(const Bytes& dir, const char* name) {
    const std::size_t n = std::strlen(name);
    return static_cast<std::size_t>(std::search(dir.begin(), dir.end(), name, name + n) -
                                    dir.begin()) -
           16;
}

void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    write_u32le(b.data() + at, v);
}

class DamagedArchive : public ArchiveFolder, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedArchive, EndsInTheFailurePath) {
    const Damage& d = GetParam();
    Bytes archive = write_le7_archive(sample_tree());
    Bytes dir = le7test::directory_of(archive);
    // Header edits ignore the record position, so 0 is passed.
    const std::size_t entry = d.entry ? entry_position(dir, d.entry) : 0;
    d.edit(archive, dir, entry);
    write("data.le7", archive);
    const int opened = open_archive("data.le7");
    // A damaged header or directory must fail the open with the not-found box and leave no archive
    // open.
    if (d.expect == Expect::open_fails) {
        EXPECT_EQ(opened, -1);
        ASSERT_FALSE(dialogs().empty());
        EXPECT_EQ(dialogs().back().text, not_found_text(path_of("data.le7")));
        EXPECT_EQ(find_entry("DATA\\a.bin").result, Le7Lookup::not_found);
        return;
    }
    ASSERT_EQ(opened, 0);
    const std::string path = std::string("DATA\\") + d.entry;
    // A damaged record fails the load quietly and leaves the buffer empty.
    if (d.expect == Expect::not_loadable) {
        OwnedBuffer buffer;
        EXPECT_EQ(load_entry_to_buffer(path.c_str(), buffer), -1);
        EXPECT_EQ(buffer.data, nullptr);
        EXPECT_TRUE(dialogs().empty());
    } else {
        CV12HF image;
        RawImage raw;
        const bool is_vh = path.ends_with(".vh");
        EXPECT_EQ(is_vh ? load_entry_to_raw_image(path.c_str(), raw)
                        : load_entry_to_image(path.c_str(), image),
                  -1);
        // A refused image leaves both objects unloaded, whichever of them was used.
        EXPECT_FALSE(image.loaded());
        EXPECT_EQ(raw.pixels, nullptr);
        ASSERT_EQ(dialogs().size(), 1u);
        EXPECT_EQ(dialogs()[0].text, load_failure());
        // Without the box: what failed and at which byte of the entry.
        const Le7Error error = is_vh ? load_entry_to_raw_image_quietly(path.c_str(), raw)
                                     : load_entry_to_image_quietly(path.c_str(), image);
        EXPECT_EQ(error.what, Le7Failure::entry_damaged);
        EXPECT_EQ(le7_error_line(error), path_of("data.le7") + ": " + path + ": " + d.line);
        EXPECT_EQ(dialogs().size(), 1u);
    }
}

// What a tool prints for a damaged header or entry record: the failure and the byte where it
// was found, counted in the file.
TEST_F(ArchiveReaderTest, DamageIsNamedAtItsByteOfTheFile) {
    struct Case {
        const char* what;
        std::function<void(Bytes& archive)> edit;
        const char* entry;  // nullptr: the archive fails to open
        // The byte, from the archive as damaged.
        std::function<std::uint64_t(const Bytes& archive)> byte;
    };
    // For header damage the byte reported is the position of the edited header field itself.
    const auto header_byte = [](std::uint64_t at) { return [at](const Bytes&) { return at; }; };
    // The data's position as the record gives it, moved by the directory's packing.
    const auto data_byte = [](const Bytes& a) {
        const Bytes dir = le7test::directory_of(a);
        const std::size_t e = entry_position(dir, "b.bin");
        return read_u32le(dir.data() + e + 12) + std::uint64_t{read_u32le(a.data() + 4)} -
               read_u32le(a.data() + 8);
    };
    const Case cases[] = {
        {"stored directory past the end", [](Bytes& a) { set32(a, 4, 0xFFFFFFF0u); }, nullptr,
         header_byte(4)},
        {"expanded directory huge", [](Bytes& a) { set32(a, 8, 0xFFFFFFFFu); }, nullptr,
         header_byte(8)},
        {"expanded directory smaller than a node", [](Bytes& a) { set32(a, 8, 4); }, nullptr,
         header_byte(8)},
        {"data past the end",
         [](Bytes& a) {
             Bytes dir = le7test::directory_of(a);
             set32(dir, entry_position(dir, "b.bin") + 12, 0xFFFFFF00u);
             a = le7test::with_directory(a, dir);
         },
         "DATA\\b.bin", data_byte},
        {"data running past the end",
         [](Bytes& a) {
             Bytes dir = le7test::directory_of(a);
             set32(dir, entry_position(dir, "b.bin") + 4, 1u << 20);
             a = le7test::with_directory(a, dir);
         },
         "DATA\\b.bin", data_byte},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes archive = write_le7_archive(sample_tree());
        c.edit(archive);
        const std::string name = "damaged" + std::to_string(n++) + ".le7";
        write(name, archive);
        // The expected byte is worked out from the archive as damaged, since the damage can change
        // the directory sizes.
        const std::string at = " at byte " + std::to_string(c.byte(archive));
        if (c.entry == nullptr) {
            const Le7Error error = open_archive_quietly(name.c_str());
            EXPECT_EQ(le7_error_line(error), path_of(name) + ": damaged header or directory" + at);
            continue;
        }
        // The open must succeed: this record damage is found only when the entry is looked up.
        ASSERT_FALSE(open_archive_quietly(name.c_str()));
        const Le7Found found = find_entry(c.entry);
        EXPECT_EQ(found.result, Le7Lookup::not_loadable);
        EXPECT_EQ(le7_error_line(found.error),
                  path_of(name) + ": " + c.entry + ": entry record or data damaged" + at);
        // Closed so the next case opens its own file from a clean state.
        close_archive();
    }
}

// Replaces the archive's directory with the edited one (repacked).
auto in_directory(std::function<void(Bytes&, std::size_t)> edit) {
    // Edits the directory in its expanded form, then repacks it into the archive.
    return [edit](Bytes& archive, Bytes& dir, std::size_t entry) {
        edit(dir, entry);
        archive = le7test::with_directory(archive, dir);
    };
}

// Edits a byte of an entry's data in place (the V12 and VH entries are stored).
auto in_data(std::function<void(Bytes&, std::size_t)> edit) {
    return [edit](Bytes& archive, Bytes& dir, std::size_t entry) {
        // The entry's file position is its record offset corrected for the directory's packing, as
        // in data_byte above.
        const std::int64_t adjust = static_cast<std::int64_t>(read_u32le(archive.data() + 4)) -
                                    read_u32le(archive.data() + 8);
        // Record byte 1 is the method; only stored entries (method 0) can have their bytes edited
        // in place.
        ASSERT_EQ(dir[entry + 1], 0);
        edit(archive, static_cast<std::size_t>(read_u32le(dir.data() + entry + 12) + adjust));
    };
}

// Header cases edit bytes 4 (stored directory size) and 8 (expanded directory size); record cases
// edit byte 0 (name length), byte 1 (method), 4 (expanded size), 8 (packed size) or 12 (data
// offset); image cases edit the stored V12 and VH data.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedArchive,
    ::testing::Values(
        Damage{"header_cut_short", Expect::open_fails,
               [](Bytes& a, Bytes&, std::size_t) { a.resize(10); }},
        Damage{"directory_cut_short", Expect::open_fails,
               [](Bytes& a, Bytes&, std::size_t) { a.resize(20); }},
        Damage{"stored_directory_past_the_end", Expect::open_fails,
               [](Bytes& a, Bytes&, std::size_t) { set32(a, 4, 0xFFFFFFF0u); }},
        Damage{"expanded_directory_huge", Expect::open_fails,
               [](Bytes& a, Bytes&, std::size_t) { set32(a, 8, 0xFFFFFFFFu); }},
        Damage{"expanded_directory_longer_than_its_stream", Expect::open_fails,
               [](Bytes& a, Bytes&, std::size_t) { set32(a, 8, read_u32le(a.data() + 8) + 40); }},
        Damage{"expanded_directory_shorter_than_its_tree", Expect::open_fails,
               [](Bytes& a, Bytes&, std::size_t) { set32(a, 8, read_u32le(a.data() + 8) - 10); }},
        Damage{"expanded_directory_smaller_than_a_node", Expect::open_fails,
               [](Bytes& a, Bytes&, std::size_t) { set32(a, 8, 4); }},
        Damage{"root_name_past_the_end", Expect::open_fails,
               in_directory([](Bytes& d, std::size_t) { d[0] = 255; })},
        Damage{"file_list_past_the_end", Expect::open_fails,
               in_directory([](Bytes& d, std::size_t) { set32(d, 4, 0x7FFFFFFF); })},
        Damage{
            "file_list_ending_inside_a_record", Expect::open_fails,
            in_directory([](Bytes& d, std::size_t) { set32(d, 4, read_u32le(d.data() + 4) + 1); })},
        Damage{"subdirectory_list_past_the_end", Expect::open_fails,
               in_directory([](Bytes& d, std::size_t) { set32(d, 8, 0xFFFFFFF0u); })},
        Damage{"entry_name_crossing_its_list", Expect::open_fails,
               in_directory([](Bytes& d, std::size_t e) { d[e] = 250; }), "empty.bin"},
        Damage{"method_two", Expect::not_loadable,
               in_directory([](Bytes& d, std::size_t e) { d[e + 1] = 2; }), "a.bin"},
        Damage{"expanded_size_huge", Expect::not_loadable,
               in_directory([](Bytes& d, std::size_t e) { set32(d, e + 4, 300u << 20); }), "b.bin"},
        Damage{"packed_size_too_small_for_its_expansion", Expect::not_loadable,
               in_directory([](Bytes& d, std::size_t e) {
                   // An expanded size of 9 times the packed size plus 64 KiB plus one, which the
                   // reader must refuse for a packed stream of that size.
                   set32(d, e + 4, 9 * read_u32le(d.data() + e + 8) + (64u << 10) + 1);
               }),
               "a.bin"},
        Damage{"data_past_the_end", Expect::not_loadable,
               in_directory([](Bytes& d, std::size_t e) { set32(d, e + 12, 0xFFFFFF00u); }),
               "b.bin"},
        Damage{"stored_data_running_past_the_end", Expect::not_loadable,
               in_directory([](Bytes& d, std::size_t e) { set32(d, e + 4, 1u << 20); }), "b.bin"},
        Damage{"packed_data_running_past_the_end", Expect::not_loadable,
               in_directory([](Bytes& d, std::size_t e) { set32(d, e + 8, 1u << 20); }), "a.bin"},
        Damage{"v12_frame_offset_past_the_block", Expect::image_refused,
               in_data([](Bytes& a, std::size_t at) { set32(a, at + 8, 0x00FFFFFF); }), "pic.v12",
               "entry damaged: frame record past the end at entry byte 8"},
        // 200 frame offsets fit in the entry, the palette after them does not.
        Damage{"v12_frame_count_too_large", Expect::image_refused,
               in_data([](Bytes& a, std::size_t at) { a[at + 6] = 200; }), "pic.v12",
               "entry damaged: palettes past the end at entry byte 4"},
        Damage{"v12_row_too_wide", Expect::image_refused,
               // The first row's skip (after the 8-byte header, one offset, one palette, the
               // 16-byte record and the row's length) pushes its run past the width of 3.
               in_data([](Bytes& a, std::size_t at) { a[at + 8 + 4 + 768 + 16 + 2] = 1; }),
               "pic.v12", "entry damaged: coded row wider than its frame at entry byte 796"},
        Damage{"vh_cut_inside_its_header", Expect::image_refused,
               in_directory([](Bytes& d, std::size_t e) { set32(d, e + 4, 6); }), "pic.vh",
               "entry damaged: header cut short at entry byte 6"},
        Damage{"vh_size_larger_than_its_pixels", Expect::image_refused,
               in_data([](Bytes& a, std::size_t at) { a[at + 6] = 3; }), "pic.vh",
               "entry damaged: pixels past the end at entry byte 4"}),
    [](const auto& info) { return std::string(info.param.what); });

// Each 13-byte node has a one-byte name length at 0, its subdirectory list size at 8 and the name
// 'D' at 12; every node holds all the nodes after it as its single subdirectory.
TEST_F(ArchiveReaderTest, ADirectoryNestedBeyondAnyPathIsRefused) {
    // 400 nested nodes with one-letter names: far deeper than a 259-byte path can reach.
    const int depth = 400;
    Bytes dir;
    for (int i = 0; i < depth; ++i) {
        Bytes node(13, 0);
        node[0] = 1;
        // Node i's subdirectory list covers the 399 - i nodes after it, at 13 bytes each, so the
        // chain reaches 400 levels.
        set32(node, 8, static_cast<std::uint32_t>((depth - 1 - i) * 13));
        node[12] = 'D';
        dir.insert(dir.end(), node.begin(), node.end());
    }
    Bytes archive = write_le7_archive(sample_tree());
    write("data.le7", le7test::with_directory(archive, dir));
    EXPECT_EQ(open_archive("data.le7"), -1);
    // The open fails with a single box, the not-found one.
    EXPECT_EQ(dialogs().size(), 1u);
}

TEST_F(ArchiveReaderTest, APathLongerThanTheLookupBufferIsNotFound) {
    ASSERT_EQ(open_tree(sample_tree()), 0);
    // A 300-character name is longer than the lookup buffer; the lookup must report not_found.
    const std::string path = "DATA\\" + std::string(300, 'a');
    EXPECT_EQ(find_entry(path.c_str()).result, Le7Lookup::not_found);
}

}  // namespace
