// When the converting thread may look for its next job instead of sleeping: only while the
// scheduler has not switched it out against its will, and again after a quiet spell.
#include <gtest/gtest.h>

#include <vector>

#include "host/convert_worker.h"

namespace host {
namespace {

TEST(LookPolicy, StopsLookingForAWhileAfterAnInvoluntarySwitch) {
    LookPolicy policy;
    std::vector<bool> looks;
    // Two quiet jobs, a switch before the third, 64 quiet jobs, one more, then two switches.
    std::vector<long> switches = {5, 5, 6};
    switches.insert(switches.end(), 64, 6);
    switches.insert(switches.end(), {6, 8, 8});
    for (const long s : switches) looks.push_back(policy.look(s));
    std::vector<bool> expected = {true, true, false};
    expected.insert(expected.end(), 64, false);
    expected.insert(expected.end(), {true, false, false});
    EXPECT_EQ(looks, expected);
}

}  // namespace
}  // namespace host
