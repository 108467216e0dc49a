-- The oncology status of a treatment sheet (MTL.MTL_ONCO_STATUS), which the
-- checks, the oncology checks, the cost's oncology coefficient, the
-- insurers' invoices and the oncology files of a package read: 1 an
-- established malignant neoplasm (the sheet's main diagnosis begins with
-- "C", or an oncology record names the sheet), 2 a suspicion (DS_ONK 1
-- without either), 0 otherwise. Every road that loads sheets (a DBF
-- registry, a package, a budget intake) sets it for its report once the
-- report's sheets and oncology records are in; a sheet already right is not
-- written again.

-- One-off changes of the data of a database made by an earlier version, by
-- name, once each is done.
CREATE TABLE DATA_UPGRADES (
  NAME  VARCHAR(63) NOT NULL PRIMARY KEY,
  DONE  TIMESTAMP
);

SET TERM ^ ;

CREATE PROCEDURE SP_MTL_ONCO_STATUS (REPN INTEGER)
AS
DECLARE VARIABLE ID INTEGER;
DECLARE VARIABLE HELD SMALLINT;
DECLARE VARIABLE STATUS SMALLINT;
BEGIN
  FOR SELECT m.ID, m.MTL_ONCO_STATUS,
             CASE
               WHEN SUBSTRING(m.STAC_DIAG FROM 1 FOR 1) = 'C' OR
                    EXISTS (SELECT 1 FROM ONCOLOGY o
                            WHERE o.ID_ILL = m.ID_ILL AND o.NOM_MTL = m.NOM_MTL) THEN 1
               WHEN m.DS_ONK = 1 THEN 2
               ELSE 0
             END
      FROM MTL m
      WHERE m.REPN = :REPN
      INTO :ID, :HELD, :STATUS
  DO
    IF (STATUS IS DISTINCT FROM HELD) THEN
      UPDATE MTL SET MTL_ONCO_STATUS = :STATUS WHERE ID = :ID;
END^

-- The sheets an earlier version loaded without a status get theirs once,
-- report by report, when the database is first opened by this version.
EXECUTE BLOCK AS
DECLARE VARIABLE REPN INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM DATA_UPGRADES WHERE NAME = 'MTL_ONCO_STATUS')) THEN
  BEGIN
    FOR SELECT r.REPN FROM REPORTS r INTO :REPN DO
      EXECUTE PROCEDURE SP_MTL_ONCO_STATUS(:REPN);
    INSERT INTO DATA_UPGRADES (NAME, DONE) VALUES ('MTL_ONCO_STATUS', CURRENT_TIMESTAMP);
  END
END^

SET TERM ; ^
