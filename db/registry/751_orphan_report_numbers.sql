SET TERM ^ ;
-- The report numbers that cases carry but no report row has: what a run of
-- an earlier version left when it broke before writing its report row. One
-- index step per distinct number of the case and sheet tables, so the cost
-- follows the number of reports, not of cases. A step asks for the numbers
-- from the next one on (">= N + 1"): asked for those above N, the engine
-- would read every record numbered N on its way.
CREATE PROCEDURE ORPHAN_REPORT_NUMBERS RETURNS (REPN INTEGER)
AS
DECLARE VARIABLE N INTEGER;
BEGIN
  N = (SELECT MIN(S.REPN) FROM STACION S);
  WHILE (N IS NOT NULL) DO
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM REPORTS R WHERE R.REPN = :N)) THEN
    BEGIN
      REPN = N;
      SUSPEND;
    END
    N = (SELECT MIN(S.REPN) FROM STACION S WHERE S.REPN >= :N + 1);
  END
  N = (SELECT MIN(M.REPN) FROM MTL M);
  WHILE (N IS NOT NULL) DO
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM REPORTS R WHERE R.REPN = :N)
        AND NOT EXISTS (SELECT 1 FROM STACION S WHERE S.REPN = :N)) THEN
    BEGIN
      REPN = N;
      SUSPEND;
    END
    N = (SELECT MIN(M.REPN) FROM MTL M WHERE M.REPN >= :N + 1);
  END
END^
SET TERM ; ^
