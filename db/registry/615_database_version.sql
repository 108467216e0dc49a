SET TERM ^ ;
-- The version of this database's scripts, as the rule checks give it in
-- VERSION_BASE ("VERSION" and the version). Every run reads it, with or
-- without checks, to write the program's and the database's versions.
CREATE FUNCTION DATABASE_VERSION RETURNS VARCHAR(50)
AS
BEGIN
  RETURN 'VERSION2026.12';
END^
SET TERM ; ^
