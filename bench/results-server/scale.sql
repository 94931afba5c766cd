-- Generated history for the scale measurement: 1000 machines, 1000 runs each (1,000,000 runs),
-- 5 passes a run, a few descriptions and a check per run. Run on a migrated, empty database:
--   psql -v ON_ERROR_STOP=1 -f bench/results-server/scale.sql
-- (-v runs=100 for 100 runs a machine).
\if :{?runs}
\else
\set runs 1000
\endif
\timing on
INSERT INTO machines (name, lab, identity, last_seen)
SELECT 'machine-' || m, 'lab-' || (m % 10), md5('m' || m) || md5('n' || m), now()
FROM generate_series(1, 1000) m;

INSERT INTO runs (run_key, machine_id, body_sha256, format_version, program, label, machine_date,
                  machine_time, pass_ms, processor, system, passes, valid_passes, busy_passes,
                  median_valid, mean_valid, stdev_valid, histogram_edges_us)
SELECT 'scale-' || m || '-' || r, m, md5(m || '-' || r), 1, 'teskarn-score',
       'nightly ' || r, '2026-01-01T00:00:00Z',
       timestamptz '2024-01-01' + r * interval '1 day' + m * interval '1 second', 6000,
       'Processor model ' || (m % 40), 'System ' || (m % 7), 5, 5, 0,
       1000 + m % 300, 1000 + m % 300, 3.5, '{8000,16667,33333}'
FROM generate_series(1, 1000) m, generate_series(1, :runs) r;

INSERT INTO passes (run_id, number, frames, valid, busy, histogram)
SELECT id, n, median_valid::bigint + n - 3, true, false, '{500,400,100,0}'
FROM runs, generate_series(1, 5) n;

INSERT INTO run_descriptions (run_id, position, key, value)
SELECT id, 0, 'cpu', processor FROM runs
UNION ALL SELECT id, 1, 'os', system FROM runs;

INSERT INTO checks (run_id, pass_number, position, name, state, detail, cost_ms)
SELECT id, 1, 0, 'read-back', 'passed', '', 1.0 FROM runs;

-- The machines' summaries, as the submissions would have kept them.
INSERT INTO machine_summaries (machine_id, runs, median_valid, processor, system)
SELECT m.id, s.runs, s.median, coalesce(l.processor, ''), coalesce(l.system, '')
FROM machines m
JOIN LATERAL (SELECT count(*) AS runs, percentile_cont(0.5) WITHIN GROUP (ORDER BY median_valid)
              AS median FROM runs WHERE machine_id = m.id AND hidden_at IS NULL) s ON true
LEFT JOIN LATERAL (SELECT processor, system FROM runs WHERE machine_id = m.id
                   AND hidden_at IS NULL ORDER BY machine_time DESC LIMIT 1) l ON true;

ANALYZE;
