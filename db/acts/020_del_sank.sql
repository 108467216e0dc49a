-- Called through the ODBC escape "{call sp_del_sank(?, ?)}" when the
-- registry database removes a report that a broken reception left: the
-- sanctions stored for that report (its number, and the institution's code
-- when it is known, 0 otherwise) go too, so that the acts database holds the
-- sanctions of received reports only.
CREATE FUNCTION sp_del_sank(p_id_report integer, p_mcod integer)
RETURNS void
LANGUAGE sql
AS $$
  DELETE FROM sank WHERE id_report = p_id_report AND (p_mcod = 0 OR mcod = p_mcod);
$$;
