-- Measured on 1,000,000 runs of 1,000 machines (EXPLAIN): a machine's page read every run to
-- sort them, since the partial index leaves out hidden runs the page shows; the ranking fetched
-- every run's row for its median. An index in the page's own order, and the medians in an index
-- the ranking reads alone (index-only), carry them.
CREATE INDEX runs_machine_recent ON runs (machine_id, machine_time DESC, run_key DESC);
CREATE INDEX runs_machine_median ON runs (machine_id, median_valid) WHERE hidden_at IS NULL;
DROP INDEX runs_machine_time;
