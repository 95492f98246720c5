-- Reference data of the template database: schema version, corps and grades.

-- Schema version marker checked at every connection.
INSERT INTO version (version) VALUES ('PAYE2010-02-27');

-- Corps of the education sector. -- sample: grouping and numbering chosen for this template
INSERT INTO bv_corps (corps, libelle_fr) VALUES
    (1, 'Enseignement primaire'),
    (2, 'Enseignement moyen'),
    (3, 'Enseignement secondaire'),
    (4, 'Education'),
    (5, 'Administration'),
    (6, 'Ouvriers et agents de service');

-- Grades of the education sector.
--   labels: public nomenclature (French and Arabic);
--   categorie: current grid (from 01/01/2008) -- unverified: no official table found;
--   code_grade: corps x 100 + rank, plus 1000 -- sample;
--   num_folio: one folio per teaching level, 4 for the other staff -- sample;
--   categorie_2007, section_2007: former grid, categorie + 3, section 1 -- sample: no public
--     correspondence found; an office replaces them from its own records;
--   max_note_prime: highest performance-bonus mark, 40 -- sample.
-- Columns: code_grade, corps, libelle_fr, libelle_ar, num_folio, categorie, categorie_2007,
--          section_2007, max_note_prime, visible
INSERT INTO bv_grades VALUES
    (1101, 1, 'Professeur de l''enseignement primaire', 'أستاذ التعليم الابتدائي', 1, 11, 14, 1, 40, 1),
    (1102, 1, 'Professeur principal de l''enseignement primaire', 'أستاذ رئيسي للتعليم الابتدائي', 1, 12, 15, 1, 40, 1),
    (1103, 1, 'Professeur formateur de l''enseignement primaire', 'أستاذ مكوّن في التعليم الابتدائي', 1, 13, 16, 1, 40, 1),
    (1201, 2, 'Professeur de l''enseignement moyen', 'أستاذ التعليم المتوسط', 2, 11, 14, 1, 40, 1),
    (1202, 2, 'Professeur principal de l''enseignement moyen', 'أستاذ رئيسي للتعليم المتوسط', 2, 12, 15, 1, 40, 1),
    (1203, 2, 'Professeur formateur de l''enseignement moyen', 'أستاذ مكوّن في التعليم المتوسط', 2, 13, 16, 1, 40, 1),
    (1301, 3, 'Professeur de l''enseignement secondaire', 'أستاذ التعليم الثانوي', 3, 12, 15, 1, 40, 1),
    (1302, 3, 'Professeur principal de l''enseignement secondaire', 'أستاذ رئيسي للتعليم الثانوي', 3, 13, 16, 1, 40, 1),
    (1303, 3, 'Professeur formateur de l''enseignement secondaire', 'أستاذ مكوّن في التعليم الثانوي', 3, 14, 17, 1, 40, 1),
    (1401, 4, 'Conseiller de l''éducation', 'مستشار التربية', 4, 12, 15, 1, 40, 1),
    (1402, 4, 'Adjoint de l''éducation', 'مساعد التربية', 4, 8, 11, 1, 40, 1),
    (1403, 4, 'Superviseur de l''éducation', 'مشرف التربية', 4, 10, 13, 1, 40, 1),
    (1501, 5, 'Administrateur', 'متصرف', 4, 13, 16, 1, 40, 1),
    (1502, 5, 'Attaché d''administration', 'ملحق الإدارة', 4, 10, 13, 1, 40, 1),
    (1503, 5, 'Agent d''administration', 'عون إدارة', 4, 7, 10, 1, 40, 1),
    (1504, 5, 'Agent de bureau', 'عون مكتب', 4, 5, 8, 1, 40, 1),
    (1601, 6, 'Ouvrier professionnel (niveau 1)', 'عامل مهني من المستوى الأول', 4, 2, 5, 1, 40, 1),
    (1602, 6, 'Agent de service (niveau 1)', 'عون خدمة من المستوى الأول', 4, 1, 4, 1, 40, 1);
