// Keeping a submitted run: once, whole, and only for the machine its token was made for.
#pragma once

#include <string>

#include "database.h"
#include "submission.h"
#include "tokens.h"

namespace results_server {

struct StoreOutcome {
    int status = 500;    // 201 stored now, 200 stored before, else the refusal's
    std::string reason;  // one line
    long long run_id = 0;
};

// Stores `run` as sent by `holder` (a live submit token). Answers only after the database has
// committed it (synchronous commit: on disk), so "stored" is never said of a run it could lose.
StoreOutcome store_run(Database& db, const TokenHolder& holder, const SubmittedRun& run);

// Hides the run `run_key` with `why`; it stays stored and is shown as hidden.
bool hide_run(Database& db, const std::string& run_key, const std::string& why, std::string& error);

}  // namespace results_server
