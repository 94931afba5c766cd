-- The ranking computed every machine's median over all its runs on each request (EXPLAIN: a
-- scan of every visible run). A row per machine, written by the transaction that stores or
-- hides one of its runs, is what it reads now: its visible runs, the median of their median
-- valid scores, and the processor and system of the newest of them.
CREATE TABLE machine_summaries (
    machine_id    bigint PRIMARY KEY REFERENCES machines (id),
    runs          integer NOT NULL,
    median_valid  double precision,
    processor     text NOT NULL DEFAULT '',
    system        text NOT NULL DEFAULT ''
);

INSERT INTO machine_summaries (machine_id, runs, median_valid, processor, system)
SELECT m.id, s.runs, s.median, coalesce(l.processor, ''), coalesce(l.system, '')
FROM machines m
JOIN LATERAL (SELECT count(*) AS runs, percentile_cont(0.5) WITHIN GROUP (ORDER BY median_valid)
              AS median FROM runs WHERE machine_id = m.id AND hidden_at IS NULL) s ON true
LEFT JOIN LATERAL (SELECT processor, system FROM runs WHERE machine_id = m.id
                   AND hidden_at IS NULL ORDER BY machine_time DESC LIMIT 1) l ON true;
