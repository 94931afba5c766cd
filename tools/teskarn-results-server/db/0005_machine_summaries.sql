-- The ranking computed every machine's median over all its runs on each request (EXPLAIN: a
-- scan of every visible run). A row per machine and pass length, written by the transaction that
-- stores or hides one of its runs, is what it reads now: its visible runs of that length, the
-- median of their median valid scores, and the processor and system of the newest of them. A
-- count of frames in 200 ms is not ranked against one in 6000 ms: like is ranked with like.
CREATE TABLE machine_summaries (
    machine_id    bigint NOT NULL REFERENCES machines (id),
    pass_ms       integer NOT NULL,
    runs          integer NOT NULL,
    median_valid  double precision,
    processor     text NOT NULL DEFAULT '',
    system        text NOT NULL DEFAULT '',
    PRIMARY KEY (machine_id, pass_ms)
);

INSERT INTO machine_summaries (machine_id, pass_ms, runs, median_valid, processor, system)
SELECT s.machine_id, s.pass_ms, s.runs, s.median, coalesce(l.processor, ''), coalesce(l.system, '')
FROM (SELECT machine_id, pass_ms, count(*) AS runs,
             percentile_cont(0.5) WITHIN GROUP (ORDER BY median_valid) AS median
      FROM runs WHERE hidden_at IS NULL GROUP BY machine_id, pass_ms) s
LEFT JOIN LATERAL (SELECT processor, system FROM runs WHERE machine_id = s.machine_id
                   AND pass_ms = s.pass_ms AND hidden_at IS NULL
                   ORDER BY machine_time DESC LIMIT 1) l ON true;
