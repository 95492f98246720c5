-- Sample lists of an education directorate: an office replaces them with its own.

-- Folios. -- sample
INSERT INTO FOLIO (num_folio, libelle_fr, libelle_ar) VALUES
    (1, 'Enseignement primaire', 'التعليم الابتدائي'),
    (2, 'Enseignement moyen', 'التعليم المتوسط'),
    (3, 'Enseignement secondaire', 'التعليم الثانوي'),
    (4, 'Administration et services', 'الإدارة والخدمات');

-- Structures (places of work). -- sample
INSERT INTO structures (code_structure, libelle_fr, libelle_ar) VALUES
    (1, 'Direction de l''éducation', 'مديرية التربية'),
    (2, 'Ecole primaire', 'مدرسة ابتدائية'),
    (3, 'Collège d''enseignement moyen', 'متوسطة'),
    (4, 'Lycée', 'ثانوية');

-- Budget chapters. -- sample: codes and labels illustrative only
INSERT INTO chapitres (code_chap, libelle_fr, libelle_ar) VALUES
    ('31-11', 'Traitements d''activité', 'مرتبات النشاط'),
    ('31-12', 'Indemnités et allocations diverses', 'المنح والتعويضات المختلفة'),
    ('33-13', 'Sécurité sociale', 'الضمان الاجتماعي');

-- Fixed rates in percent. -- sample: table layout; the rates are public ones
INSERT INTO tauxfixe (NTAUX, libelle_fr, taux) VALUES
    (1, 'Retenue de sécurité sociale (part salariale)', 9.0),
    (2, 'Impôt forfaitaire sur la prime de rendement', 10.0),
    (3, 'Mutuelle (taux par défaut)', 1.0);
