-- Which reports a run is still receiving. A run writes its report rows with
-- RECEPTION_RUN set to its connection (CURRENT_CONNECTION) and empties it
-- when the run has ended; a report row whose RECEPTION_RUN names no live
-- connection is what a broken run left, and the next run removes it with
-- everything loaded for it. Rows written before the column existed, or by
-- other programs, hold no value there: they count as received.
--
-- PACKAGE_FOLDER: where a formation moves its packages (its folder "temp"
-- becomes the dated package folder) before its run has ended, written
-- before the move; the removal of what a broken run left takes that folder
-- away with the report, so that no package of a report that no longer
-- exists is left to send. Any path the file system allows, hence UTF8.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE ADD_COLUMN('REPORTS', 'RECEPTION_RUN', 'BIGINT');
  EXECUTE PROCEDURE ADD_COLUMN('REPORTS', 'PACKAGE_FOLDER', 'VARCHAR(1024) CHARACTER SET UTF8');
END^
SET TERM ; ^
