// Reading back the JSON objects the scorer writes: members as text, and one clear reason for a
// line that is not one object.
#include "json_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonFields, MembersAsText) {
    JsonFields f;
    std::string error;
    ASSERT_TRUE(parse_json_fields(
        R"({"pass":1, "frames":2432,"cpu":"Maker \"X\"\u00e9\\\/","valid":false,"others_share":null,)"
        R"("check_ms":{"shown":1.5,"drawn":{"a":[1]}},"frame_histogram":[1,20,-3.5e2],"e":[]})",
        f, error))
        << error;
    const JsonFields expected = {{"pass", "1"},
                                 {"frames", "2432"},
                                 {"cpu", "Maker \"X\"\xC3\xA9\\/"},
                                 {"valid", "false"},
                                 {"others_share", ""},
                                 {"check_ms", "{}"},
                                 {"frame_histogram", "1 20 -3.5e2"},
                                 {"e", ""}};
    EXPECT_EQ(f, expected);
    ASSERT_NE(json_field(f, "frames"), nullptr);
    EXPECT_EQ(*json_field(f, "frames"), "2432");
    // A member that is not there gives a null pointer, not an empty string.
    EXPECT_EQ(json_field(f, "missing"), nullptr);
    // Whitespace around the object is accepted, and parsing again leaves f with only the new
    // members.
    EXPECT_TRUE(parse_json_fields(" {} ", f, error)) << error;
    EXPECT_TRUE(f.empty());
}

TEST(JsonFields, RefusesWhatIsNotOneObject) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "it does not start with '{' (at character 1)"},
        {"teskarn-score 1.1.0 | ...", "it does not start with '{' (at character 1)"},
        {R"({"pass":1)", "no ',' or '}' after a member (at character 10)"},
        {R"({"pass" 1})", "no ':' after \"pass\" (at character 9)"},
        {R"({"pass":1}{"pass":2})", "more follows the object (at character 11)"},
        {R"({"cpu":"a)", "a string is never closed (at character 10)"},
        {R"({"cpu":"\q"})", "an unknown escape \\q (at character 11)"},
        {R"({"n":1.})", "a number ends in '.' (at character 8)"},
        {R"({"n":tru})", "a value was expected (at character 6)"},
        {R"({"a":[1 2]})", "no ',' or ']' after an item (at character 9)"},
        {R"({"a":[[[[[[[[[1]]]]]]]]]})", "arrays or objects nest too deep (at character 14)"},
    };
    for (const auto& c : cases) {
        JsonFields f;
        std::string error;
        // Each case starts from an empty map and an empty error, so no earlier case can leave text
        // behind.
        EXPECT_FALSE(parse_json_fields(c.text, f, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
