-- What the pages look runs up by: a machine's runs in time order, the newest runs, and the
-- searches by processor, system and label.
CREATE INDEX runs_machine_time ON runs (machine_id, machine_time DESC) WHERE hidden_at IS NULL;
CREATE INDEX runs_received ON runs (received_at DESC);
CREATE INDEX runs_processor ON runs (processor, machine_time DESC);
CREATE INDEX runs_system ON runs (system, machine_time DESC);
CREATE INDEX runs_label ON runs (label);
CREATE INDEX tokens_machine ON tokens (machine_id);
