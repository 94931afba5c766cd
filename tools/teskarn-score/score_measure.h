// One pass measured in the started program and the checks after it, and the description of the
// run gathered before the first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/desktop.h"
#include "pass_checks.h"
#include "run_description.h"
#include "score_pass.h"
#include "score_program.h"
#include "screens/title_scene.h"

// Gathered once, before the first pass: nothing of it runs while frames are counted. False with
// one line in `error` when the data cannot be read for its digest.
bool describe_run(ScoreProgram& program, RunDescription& d, std::string& error);

// Reads the window's pixels back from the display.
using ShownReader = std::function<host::ShownPixels()>;

// The checks after a pass that started from `start`: `frame` (kScreenWidth x kScreenHeight) is
// the back buffer holding the pass's last frame, which `read_shown` reads back from the window;
// `redrawn` (as large) takes the frame drawn again by the plain routines.
PassValidity check_pass(const ShownReader& read_shown, const std::uint16_t* frame,
                        const TitleSnapshot& start, const PassResult& result,
                        std::vector<std::uint16_t>& redrawn, double others_share, double load_ms,
                        double display_server_share = -1);

struct MeasuredPass {
    PassResult result;
    PassValidity validity;
};

// Measures one pass of `pass_ms` and checks it; false when the window was closed under it.
// `times` and `redrawn` are allocated once for every pass.
bool measure_pass(ScoreProgram& program, std::uint32_t pass_ms, FrameTimes& times,
                  std::vector<std::uint16_t>& redrawn, MeasuredPass& out);
