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

// Hides the run `run_key` with `why`; it stays stored and is shown as hidden, and its machine's
// summary leaves it out.
bool hide_run(Database& db, const std::string& run_key, const std::string& why, std::string& error);

// The machines with visible runs, ranked by the median of their runs' median valid scores
// (best first) among runs of the same pass length (the longest passes first), from the summaries
// kept with every stored or hidden run; in `lab` when not empty. Columns: name, lab, last
// check-in (UTC text), runs, median, processor, system, pass length in ms.
QueryResult ranked_machines(Database& db, const std::string& lab);

}  // namespace results_server
