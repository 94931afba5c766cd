// What produced a result: the machine, the display, the build and the data, gathered once before
// the first pass and carried in every line, object, row and page of the run.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/desktop.h"
#include "host/system_info.h"
#include "results/page_html.h"

struct RunDescription {
    // system
    std::string os;
    std::string kernel;
    std::string cpu;
    unsigned logical_processors = 0;
    std::uint64_t memory_bytes = 0;
    host::MachineFacts machine;  // the clock, its governor or power plan, the hypervisor
    // display
    std::string platform;        // "SDL 2.26.5", or the Windows version
    std::string driver;          // the video driver
    std::string display_server;  // vendor and version; empty where it does not say
    std::string window_manager;  // empty where there is none
    int screen_width = 0;
    int screen_height = 0;
    int screen_depth = 0;
    // build
    std::string version;
    std::string revision;  // empty when built outside a checkout
    std::string compiler;
    std::string build_type;
    bool avx2 = false;  // the drawing routines' vector forms run on AVX2; else the plain forms
    std::string present_path;
    host::PresentThreadUse present_thread = host::PresentThreadUse::off;
    // data
    std::string data_sha256;  // 64 hex digits
    bool data_default = false;
};

// One fact: the part of the description it belongs to ("System", "Display", "Build", "Data"),
// its key in JSON objects and CSV columns, its label for people, its value as text.
struct DescriptionField {
    std::string group;
    std::string key;
    std::string label;
    std::string value;
};

// One line of a description as a table shows it (results/page_html.h).
using DescriptionRow = results::DescriptionRow;
using Description = results::Description;

// Every fact, in the order they are shown: system, display, build, data.
std::vector<DescriptionField> description_fields(const RunDescription& d);
// The same as rows for a table, under the headings System, Display, Build and Data.
Description description_rows(const RunDescription& d);
// How frames reach the window, the present thread included: the 1.0.0 field "renderer" and the
// first line's part.
std::string presenter_text(const RunDescription& d);

// The first line of a run.
std::string description_line(const RunDescription& d);

// "7.8 GiB" for a number of bytes; "unknown" for 0.
std::string memory_text(std::uint64_t bytes);
