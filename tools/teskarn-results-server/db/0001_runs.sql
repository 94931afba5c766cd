-- The first schema: machines and their tokens, runs with their passes, checks, histograms and
-- descriptions as rows of their own.

CREATE TABLE machines (
    id          bigserial PRIMARY KEY,
    name        text NOT NULL UNIQUE,
    lab         text NOT NULL DEFAULT '',
    -- The digest the machine's history writes into every run; taken from its first run.
    identity    text UNIQUE,
    created_at  timestamptz NOT NULL DEFAULT now(),
    last_seen   timestamptz
);

CREATE TABLE tokens (
    id          bigserial PRIMARY KEY,
    -- A machine's token submits its runs; a read or admin token has no machine.
    machine_id  bigint REFERENCES machines (id),
    kind        text NOT NULL CHECK (kind IN ('submit', 'read', 'admin')),
    -- SHA-256 of the token: the token itself is shown once and kept nowhere.
    hash        text NOT NULL UNIQUE,
    created_at  timestamptz NOT NULL DEFAULT now(),
    revoked_at  timestamptz,
    CHECK ((kind = 'submit') = (machine_id IS NOT NULL))
);

CREATE TABLE runs (
    id              bigserial PRIMARY KEY,
    -- The history file's name, unique to the run: a run sent again is the same row.
    run_key         text NOT NULL UNIQUE,
    machine_id      bigint NOT NULL REFERENCES machines (id),
    body_sha256     text NOT NULL,
    format_version  integer NOT NULL,
    program         text NOT NULL,
    label           text NOT NULL,
    -- The date as the machine wrote it, and when it reached the server.
    machine_date    text NOT NULL,
    machine_time    timestamptz NOT NULL,
    received_at     timestamptz NOT NULL DEFAULT now(),
    pass_ms         integer NOT NULL,
    processor       text NOT NULL DEFAULT '',
    system          text NOT NULL DEFAULT '',
    passes          integer NOT NULL,
    valid_passes    integer NOT NULL,
    busy_passes     integer NOT NULL,
    median_valid    double precision,
    mean_valid      double precision,
    stdev_valid     double precision,
    histogram_edges_us integer[] NOT NULL DEFAULT '{}',
    -- Hidden by an administrator with a reason; never deleted.
    hidden_at       timestamptz,
    hidden_why      text
);

CREATE TABLE run_descriptions (
    run_id    bigint NOT NULL REFERENCES runs (id),
    position  integer NOT NULL,
    key       text NOT NULL,
    value     text NOT NULL,
    PRIMARY KEY (run_id, position)
);

CREATE TABLE passes (
    run_id        bigint NOT NULL REFERENCES runs (id),
    number        integer NOT NULL,
    frames        bigint NOT NULL,
    valid         boolean NOT NULL,
    busy          boolean NOT NULL,
    others_share  double precision,
    reasons       text[] NOT NULL DEFAULT '{}',
    -- Frame times per bin (the run's histogram_edges_us); empty when not timed.
    histogram     integer[] NOT NULL DEFAULT '{}',
    PRIMARY KEY (run_id, number)
);

CREATE TABLE checks (
    run_id       bigint NOT NULL REFERENCES runs (id),
    pass_number  integer NOT NULL,
    position     integer NOT NULL,
    name         text NOT NULL,
    state        text NOT NULL,
    detail       text NOT NULL,
    cost_ms      double precision NOT NULL,
    PRIMARY KEY (run_id, pass_number, position)
);
