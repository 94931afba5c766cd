// The scorer's command that measures nothing and lists the results history: --history.
#pragma once

#include <string>

// Lists the runs in `folder`, newest first, and with `report` writes the history page; the
// exit status. A folder the user `named` must be there; the usual one may not be yet.
int list_history(const std::string& folder, bool named, const std::string& report);
