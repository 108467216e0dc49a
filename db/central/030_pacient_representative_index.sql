-- A newborn is found in the register by its representative's name and birth
-- date, as a patient is by its own (IX_PACIENT_NAME).
CREATE INDEX IX_PACIENT_REPRESENTATIVE ON PACIENT (FAM_P, IM_P, OT_P, DR_P);
