-- Indexes that the reception's statements walk by: the per-sheet lookups of
-- the checks and the costs find a bed profile and a speciality by their
-- codes. A database made before them gets them when the program opens it.
CREATE INDEX IX_PROFIL_BED_BED ON PROFIL_BED (BED_ID);
CREATE INDEX IX_SPR_SPECIALITY_CODE ON SPR_SPECIALITY (CODE_SPEC);
