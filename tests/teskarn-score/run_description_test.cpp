// The description of a run as people and files see it, from a literal description.
#include "run_description.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "score_report.h"

namespace {

RunDescription sample() {
    RunDescription d;
    d.os = "Debian GNU/Linux 12 (bookworm)";
    d.kernel = "Linux 6.1.0-18-amd64";
    d.cpu = "Some CPU @ 3.0GHz";
    d.logical_processors = 2;
    // 8371568640 / 1073741824 is about 7.797, which every output below shows as "7.8 GiB".
    d.memory_bytes = 8371568640;  // 7.8 GiB
    d.machine.base_mhz = 3000;
    d.machine.max_mhz = 4200;
    d.machine.power_policy = "powersave (intel_pstate)";
    d.machine.hypervisor = host::Hypervisor::present;
    d.machine.hypervisor_name = "KVMKVMKVM";
    d.platform = "SDL 2.26.5";
    d.driver = "x11";
    d.display_server = "The X.Org Foundation 12101007";
    // An empty window manager reads "no window manager" in the line and "none" in the rows, CSV
    // and JSON.
    d.window_manager = "";
    d.screen_width = 1024;
    d.screen_height = 768;
    d.screen_depth = 32;
    d.version = "1.0.0";
    d.revision = "998ce1e6a2b3";
    d.compiler = "GNU 12.2.0";
    d.build_type = "RelWithDebInfo";
    d.avx2 = true;
    d.present_path = "window surface";
    d.present_thread = host::PresentThreadUse::always;
    // The description line shows only the first 16 hex digits; the rows, CSV and JSON carry all
    // 64.
    d.data_sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    d.data_default = true;
    return d;
}

TEST(RunDescription, FirstLineNamesSystemDisplayBuildAndData) {
    // Sections are joined by " | " in the order build, system, CPU, display, presenter, data, and
    // the revision sits in parentheses after the version.
    EXPECT_EQ(description_line(sample()),
              "teskarn-score 1.0.0 (998ce1e6a2b3), GNU 12.2.0, RelWithDebInfo, AVX2 routines | "
              "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 | CPU: Some CPU @ 3.0GHz, 2 "
              "logical processors, 7.8 GiB, base clock 3000 MHz, highest clock 4200 MHz, governor "
              "or power plan powersave (intel_pstate), under a hypervisor: yes (KVMKVMKVM) | SDL "
              "2.26.5, video driver x11 on The X.Org Foundation "
              "12101007, no window manager, screen 1024x768, 32 bits | window surface + present "
              "thread | data 0123456789abcdef (the default data)");
    // Each change alters one part of the line. An empty revision drops the parentheses, and avx2
    // false gives "plain routines". An empty display server drops the "on" after the driver, off
    // leaves "window surface" alone, and the default MachineFacts turn the clocks, power policy
    // and hypervisor into "unknown".
    RunDescription other = sample();
    other.revision = "";
    other.avx2 = false;
    other.window_manager = "xfwm4";
    other.display_server = "";
    other.present_thread = host::PresentThreadUse::off;
    other.data_default = false;
    other.machine = host::MachineFacts{};  // the system said nothing
    EXPECT_EQ(description_line(other),
              "teskarn-score 1.0.0, GNU 12.2.0, RelWithDebInfo, plain routines | Debian GNU/Linux "
              "12 (bookworm), Linux 6.1.0-18-amd64 | CPU: Some CPU @ 3.0GHz, 2 logical "
              "processors, 7.8 GiB, base clock unknown, highest clock unknown, governor or power "
              "plan unknown, under a hypervisor: unknown | SDL 2.26.5, video driver x11, window "
              "manager xfwm4, screen "
              "1024x768, 32 bits | window surface | data 0123456789abcdef (not the default data)");
}

TEST(RunDescription, RowsForATableInTheirOrderUnderTheirHeadings) {
    // Description is compared as a whole, so the row order and the headings are checked as well as
    // the values.
    const Description expected = {
        {"System", "Operating system", "Debian GNU/Linux 12 (bookworm)"},
        {"System", "Kernel", "Linux 6.1.0-18-amd64"},
        {"System", "Processor", "Some CPU @ 3.0GHz"},
        {"System", "Logical processors", "2"},
        {"System", "Memory", "7.8 GiB"},
        {"System", "Base clock", "3000 MHz"},
        {"System", "Highest clock", "4200 MHz"},
        {"System", "Governor or power plan", "powersave (intel_pstate)"},
        {"System", "Under a hypervisor", "yes (KVMKVMKVM)"},
        {"Display", "Window system", "SDL 2.26.5"},
        {"Display", "Video driver", "x11"},
        {"Display", "Display server", "The X.Org Foundation 12101007"},
        {"Display", "Window manager", "none"},
        {"Display", "Screen", "1024x768, 32 bits"},
        {"Build", "Program version", "1.0.0"},
        {"Build", "Source revision", "998ce1e6a2b3"},
        {"Build", "Compiler", "GNU 12.2.0"},
        {"Build", "Build type", "RelWithDebInfo"},
        {"Build", "Drawing routines", "AVX2"},
        {"Build", "Present path", "window surface"},
        {"Build", "Present thread", "on"},
        {"Data", "Data SHA-256",
         "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"},
        {"Data", "Default data", "yes"},
    };
    EXPECT_EQ(description_rows(sample()), expected);
}

TEST(RunDescription, CsvAddsItsColumnsAfterThoseOf100) {
    const std::string old =
        "time,version,platform,driver,renderer,cpu,pass,pass_ms,frames,ratio,whole,frame_median_"
        "us,frame_p99_us,draw_median_us,draw_p99_us,present_median_us,present_p99_us";
    // The 17 columns of 1.0.0 come first and unchanged, and the newer columns follow them.
    EXPECT_EQ(csv_header(),
              old +
                  ",os,kernel,logical_processors,memory,display_server,window_manager,screen,"
                  "revision,compiler,build_type,cpu_path,present_path,present_thread,data_sha256,"
                  "data_default,valid,reasons,busy,others_share,display_server_share,check_ms,"
                  "frame_histogram,format,base_clock,max_clock,power_policy,hypervisor");
    PassResult r;
    r.frames = 2500;
    // The 19 buckets are written into a single field, separated by spaces.
    r.histogram = {0, 0, 0, 0, 2400, 90, 6, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PassValidity v;
    v.valid = false;
    // The reason contains commas, so the CSV writer quotes the whole field, as it does the screen
    // and the checks.
    v.reasons = {
        "the clock did not hold: the pass took 6000 ms by the frame clock, 5000.0 ms by "
        "the monotonic clock, more than 1 % apart"};
    v.busy = true;
    // Shares are fractions here and are written as percentages with one decimal: 0.4731 gives 47.3
    // and 0.2049 gives 20.5.
    v.others_share = 0.4731;
    v.display_server_share = 0.2049;
    // In the CSV, check times have one decimal, so 3.24 becomes 3.2, and each is written as name,
    // time and "ms" inside one quoted field.
    v.checks = {{"shown", CheckState::passed, "", 12.0}, {"drawn", CheckState::passed, "", 3.24}};
    // The timing fields of PassResult are left at their defaults, so the median and p99 columns
    // read 0.000. The comparison starts at the first comma, which leaves the time stamp out.
    const std::string row = csv_row(sample(), 2, 6000, r, v);
    // The row after its time stamp (the first field).
    EXPECT_EQ(
        row.substr(row.find(',')),
        ",1.0.0,SDL 2.26.5,x11,window surface + present thread,Some CPU @ 3.0GHz,2,6000,"
        "2500,20.83,20,0.000,0.000,0.000,0.000,0.000,0.000,Debian GNU/Linux 12 (bookworm),"
        "Linux 6.1.0-18-amd64,2,7.8 GiB,The X.Org Foundation 12101007,none,"
        "\"1024x768, 32 bits\",998ce1e6a2b3,GNU 12.2.0,RelWithDebInfo,AVX2,window surface,on,"
        "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef,yes,false,"
        "\"the clock did not hold: the pass took 6000 ms by the frame clock, 5000.0 ms by "
        "the monotonic clock, more than 1 % apart\",true,47.3,20.5,\"shown 12.0 ms, drawn 3.2 "
        "ms\",0 0 0 0 2400 90 6 2 1 1 0 0 0 0 0 0 0 0 0,3,3000 MHz,4200 MHz,powersave "
        "(intel_pstate),yes (KVMKVMKVM)");
}

// The present thread as the first line, the 1.0.0 "renderer" field and the present_thread fact
// give it: one spelling each, in every place.
TEST(RunDescription, PresentThreadUseIsSaidAlikeEverywhere) {
    struct Case {
        host::PresentThreadUse use;
        const char* presenter;
        const char* fact;
    };
    // For each setting the same presenter text must appear between " | " and " | data " in the
    // line, as the JSON renderer, and in the CSV column just before the CPU. The separate fact is
    // spelled off, on or where faster.
    const Case cases[] = {
        {host::PresentThreadUse::off, "window surface", "off"},
        {host::PresentThreadUse::always, "window surface + present thread", "on"},
        {host::PresentThreadUse::where_faster, "window surface + present thread where faster",
         "where faster"},
    };
    for (const Case& c : cases) {
        RunDescription d = sample();
        d.present_thread = c.use;
        EXPECT_EQ(presenter_text(d), c.presenter);
        const std::string line = description_line(d);
        EXPECT_NE(line.find(std::string(" | ") + c.presenter + " | data "), std::string::npos)
            << line;
        // Default results and validity are enough here, since only description fields are searched
        // for.
        const std::string json = json_pass(d, 1, 6000, PassResult{}, PassValidity{});
        EXPECT_NE(json.find(std::string("\"renderer\":\"") + c.presenter + "\""), std::string::npos)
            << json;
        EXPECT_NE(json.find(std::string("\"present_thread\":\"") + c.fact + "\""),
                  std::string::npos)
            << json;
        const std::string row = csv_row(d, 1, 6000, PassResult{}, PassValidity{});
        EXPECT_NE(row.find(std::string(",") + c.presenter + ",Some CPU"), std::string::npos) << row;
    }
}

TEST(RunDescription, JsonCarriesEveryFactAndTheValidity) {
    PassResult r;
    r.frames = 130;
    r.histogram = {1, 2, 3};
    PassValidity v;
    v.valid = false;
    // The inner quotes must come out escaped as \" inside the reasons array.
    v.reasons = {"a", "b \"c\""};
    v.others_share = 0.5;
    // The same percentages as the CSV: 0.5 gives 50.0 and 0.331 gives 33.1.
    v.display_server_share = 0.331;
    // In the JSON, check times keep three decimals, so 1.5 becomes 1.500, where the CSV keeps one.
    v.checks = {{"shown", CheckState::passed, "", 1.5}};
    const std::string json = json_pass(sample(), 1, 6000, r, v);
    // Each part is found as a substring, so key order is not checked, except that the histogram
    // must close the object. Facts are written as strings, logical_processors "2" included.
    for (const char* part :
         {"\"os\":\"Debian GNU/Linux 12 (bookworm)\"",
          "\"kernel\":\"Linux 6.1.0-18-amd64\"",
          "\"logical_processors\":\"2\"",
          "\"memory\":\"7.8 GiB\"",
          "\"display_server\":\"The X.Org Foundation 12101007\"",
          "\"window_manager\":\"none\"",
          "\"screen\":\"1024x768, 32 bits\"",
          "\"revision\":\"998ce1e6a2b3\"",
          "\"compiler\":\"GNU 12.2.0\"",
          "\"build_type\":\"RelWithDebInfo\"",
          "\"cpu_path\":\"AVX2\"",
          "\"present_path\":\"window surface\"",
          "\"present_thread\":\"on\"",
          "\"data_sha256\":\"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\"",
          "\"data_default\":\"yes\"",
          "\"base_clock\":\"3000 MHz\"",
          "\"max_clock\":\"4200 MHz\"",
          "\"power_policy\":\"powersave (intel_pstate)\"",
          "\"hypervisor\":\"yes (KVMKVMKVM)\"",
          "\"renderer\":\"window surface + present thread\"",
          "\"valid\":false",
          "\"reasons\":[\"a\",\"b \\\"c\\\"\"]",
          "\"busy\":false",
          "\"others_share\":50.0",
          "\"display_server_share\":33.1",
          "\"format\":3",
          "\"check_ms\":{\"shown\":1.500}",
          "\"frame_histogram\":[1,2,3]}"})
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
}

// A screen size the system did not give, wholly or in part, is written as unknown.
TEST(RunDescription, AnUnknownScreenSizeIsWrittenAsUnknown) {
    const struct {
        int width, height;
        const char* shown;
    } cases[] = {
        {0, 0, "unknown"},
        {1024, 0, "unknown"},
        {0, 768, "unknown"},
        {1024, 768, "1024x768, 32 bits"},
    };
    // Only the screen field is read, so the other fields left at their defaults do not matter.
    for (const auto& c : cases) {
        RunDescription d;
        d.screen_width = c.width;
        d.screen_height = c.height;
        d.screen_depth = 32;
        std::string screen;
        // The screen value is picked out by its key, and stays empty if no field has that key.
        for (const DescriptionField& f : description_fields(d))
            if (f.key == "screen") screen = f.value;
        // Either dimension at zero gives "unknown", even though the depth is set.
        EXPECT_EQ(screen, c.shown) << c.width << "x" << c.height;
    }
}

}  // namespace
