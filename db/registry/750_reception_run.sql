-- Which reports a run is still receiving. A run writes its report rows with
-- RECEPTION_RUN set to its connection (CURRENT_CONNECTION) and empties it
-- when the run has ended; a report row whose RECEPTION_RUN names no live
-- connection is what a broken run left, and the next run removes it with
-- everything loaded for it. Rows written before the column existed, or by
-- other programs, hold no value there: they count as received.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE ADD_COLUMN('REPORTS', 'RECEPTION_RUN', 'BIGINT');
END^
SET TERM ; ^
