// The facts of a description that say how the machine runs its processor: its clock, how the
// system sets that clock, and whether a hypervisor runs the system. They change a score without
// changing the machine's name, so every program that records a run records them alike.
#pragma once

#include <string>
#include <vector>

#include "host/system_info.h"
#include "results/run.h"

namespace results {

// Their keys, in the order a description lists them.
const std::vector<std::string>& machine_fact_keys();

// The facts of `m` as a description records them: "2400 MHz" or "unknown" for the clocks, the
// governor or power plan as the system names it, "no", "yes", "yes (KVMKVMKVM)" or "unknown".
std::vector<Fact> machine_description(const host::MachineFacts& m);

// Marks each of them "unknown" that `run` does not record: a run written before they were
// recorded says nothing of them, and nothing is guessed.
void mark_unrecorded_machine_facts(Run& run);

}  // namespace results
