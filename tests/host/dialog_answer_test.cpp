// A box nobody saw must not read as a Yes or an OK to go on.
#include "host/dialog_answer.h"

#include <gtest/gtest.h>

namespace {

TEST(UnshownBoxAnswer, IsTheChoiceThatGoesNoFurther) {
    const struct {
        std::uint32_t type;
        int answer;
    } cases[] = {
        {0x00, 1},         // OK: its only answer
        {0x01, 2},         // OK / Cancel: Cancel
        {0x02, 3},         // Abort / Retry / Ignore: Abort
        {0x03, 2},         // Yes / No / Cancel: Cancel
        {0x04, 7},         // Yes / No: No
        {0x05, 2},         // Retry / Cancel: Cancel
        {0x06, 2},         // Cancel / Try again / Continue: Cancel
        {0x0F, 2},         // not a box we know
        {0x04 | 0x20, 7},  // the icon bits do not change the buttons
        {0x30, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(host::unshown_box_answer(c.type), c.answer);
    }
}

}  // namespace
