SET TERM ^ ;

-- The federal code of the result of a stay (RSLT) whose hospital code
-- (RESULT_FED.OLD_RESULT) is LOCAL_CODE, valid on ON_DATE. Where several
-- federal codes share the hospital's code, the one of the conditions of
-- care: the codes 1xx are those of round-the-clock care (CONDITIONS 1), 2xx
-- those of a day hospital (CONDITIONS 2); among equals the lowest. Null when
-- there is none. The package loading reads it back through the same table.
CREATE FUNCTION FEDERAL_RESULT (LOCAL_CODE INTEGER, ON_DATE TIMESTAMP, CONDITIONS SMALLINT)
RETURNS INTEGER
AS
BEGIN
  RETURN (SELECT FIRST 1 r.IDRMP FROM RESULT_FED r
          WHERE r.OLD_RESULT = :LOCAL_CODE AND
                (r.DATEBEG IS NULL OR r.DATEBEG <= :ON_DATE) AND
                (r.DATEEND IS NULL OR r.DATEEND >= :ON_DATE)
          ORDER BY IIF(r.IDRMP / 100 = :CONDITIONS, 0, 1), r.IDRMP);
END^

-- The federal code of the outcome of a disease (ISHOD) whose hospital code
-- (ISHOD_FED.OLD_ID) is LOCAL_CODE, valid on ON_DATE, chosen as
-- FEDERAL_RESULT chooses.
CREATE FUNCTION FEDERAL_OUTCOME (LOCAL_CODE INTEGER, ON_DATE TIMESTAMP, CONDITIONS SMALLINT)
RETURNS INTEGER
AS
BEGIN
  RETURN (SELECT FIRST 1 i.IDIZ FROM ISHOD_FED i
          WHERE i.OLD_ID = :LOCAL_CODE AND
                (i.DATEBEG IS NULL OR i.DATEBEG <= :ON_DATE) AND
                (i.DATEEND IS NULL OR i.DATEEND >= :ON_DATE)
          ORDER BY IIF(i.IDIZ / 100 = :CONDITIONS, 0, 1), i.IDIZ);
END^

-- The conversion of a report loaded from DBF tables to the form the XML
-- export reads: what a package carries in its own elements and a DBF
-- registry in its own fields. The result and the outcome of treatment go
-- into the federal codes that the package loading reads back into the
-- hospital's: RSLT is the federal result of the hospital's ISHOD_LECE
-- (SISHOD_LECE of the case), ISHOD the federal outcome of its RES_LECHEN
-- (SRES_LECHEN), both valid on the case's discharge day and of the report's
-- conditions of care (round-the-clock for the in-patient type 1, a day
-- hospital for the others); a code without a federal counterpart leaves the
-- element Null. The sheets' RSLT is what the costs read as the result. The
-- department (PODR) is the sheet's OTDELENIE, and the case's is its own or
-- else that of its last sheet. A value already there is kept, so a second
-- call changes nothing. The doctor's speciality is not converted: a DBF
-- sheet holds the institution's own VR_SPEC, not the federal code PRVS, and
-- the checks read PRVS.
CREATE PROCEDURE SP_CONV_DBFTOXML (REPN INTEGER)
AS
  DECLARE CONDITIONS SMALLINT;
BEGIN
  CONDITIONS = 1;
  SELECT IIF(COALESCE(r.TIP_STAC, 1) IN (2, 3, 4), 2, 1) FROM REPORTS r
  WHERE r.REPN = :REPN
  INTO :CONDITIONS;
  UPDATE MTL m SET
    m.RSLT = COALESCE(m.RSLT,
                      (SELECT FEDERAL_RESULT(m.ISHOD_LECE, s.OUT_STAC, :CONDITIONS)
                       FROM STACION s WHERE s.ID_ILL = m.ID_ILL)),
    m.ISHOD = COALESCE(m.ISHOD,
                       (SELECT FEDERAL_OUTCOME(m.RES_LECHEN, s.OUT_STAC, :CONDITIONS)
                        FROM STACION s WHERE s.ID_ILL = m.ID_ILL)),
    m.PODR = COALESCE(m.PODR, m.OTDELENIE)
  WHERE m.REPN = :REPN;
  UPDATE STACION s SET
    s.RSLT = COALESCE(s.RSLT, FEDERAL_RESULT(s.SISHOD_LECE, s.OUT_STAC, :CONDITIONS)),
    s.ISHOD = COALESCE(s.ISHOD, FEDERAL_OUTCOME(s.SRES_LECHEN, s.OUT_STAC, :CONDITIONS)),
    s.PODR = COALESCE(s.PODR, NULLIF(s.OTDELENIE, 0),
                      (SELECT FIRST 1 m.OTDELENIE FROM MTL m
                       WHERE m.ID_ILL = s.ID_ILL ORDER BY m.NOM_MTL DESC))
  WHERE s.REPN = :REPN;
END^

SET TERM ; ^
