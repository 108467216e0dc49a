SET TERM ^ ;

-- The conversion of a report loaded from DBF tables to the form the XML
-- export reads: what a package carries in its own elements and a DBF
-- registry in its own fields. The result and the outcome of treatment (RSLT,
-- ISHOD) are the registry's RES_LECHEN and ISHOD_LECE, of the case and of
-- every sheet; the department (PODR) is the sheet's OTDELENIE, and the
-- case's is its own or else that of its last sheet. A value already there is
-- kept (the loading writes a sheet's RSLT for the costs), so a second call
-- changes nothing. The doctor's speciality is not converted: a DBF sheet
-- holds the institution's own VR_SPEC, not the federal code PRVS, and the
-- checks read PRVS.
CREATE PROCEDURE SP_CONV_DBFTOXML (REPN INTEGER)
AS
BEGIN
  UPDATE MTL m SET
    m.RSLT = COALESCE(m.RSLT, m.RES_LECHEN),
    m.ISHOD = COALESCE(m.ISHOD, m.ISHOD_LECE),
    m.PODR = COALESCE(m.PODR, m.OTDELENIE)
  WHERE m.REPN = :REPN;
  UPDATE STACION s SET
    s.RSLT = COALESCE(s.RSLT, s.SRES_LECHEN),
    s.ISHOD = COALESCE(s.ISHOD, s.SISHOD_LECE),
    s.PODR = COALESCE(s.PODR, NULLIF(s.OTDELENIE, 0),
                      (SELECT FIRST 1 m.OTDELENIE FROM MTL m
                       WHERE m.ID_ILL = s.ID_ILL ORDER BY m.NOM_MTL DESC))
  WHERE s.REPN = :REPN;
END^

SET TERM ; ^
