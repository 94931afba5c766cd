-- The display server's share of a pass, apart from the others' (a fraction of 1, as others_share),
-- and passes never checked for validity or load (the title scene's), whose flags are unknown.
ALTER TABLE passes ADD COLUMN display_server_share double precision;
ALTER TABLE passes ALTER COLUMN valid DROP NOT NULL;
ALTER TABLE passes ALTER COLUMN busy DROP NOT NULL;
