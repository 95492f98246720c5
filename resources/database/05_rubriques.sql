-- Pay-item definitions of the template database.
-- Columns: code_rub, libelle_fr, libelle_ar, abrev_fr, abrev_ar, status, bareme, mode_calcul,
--          soumis_ss, attribution, valeur_type, valeur
--   status: 0 never, 1 always, 2 periods 7 and above, 3 periods 1 to 6
--   bareme: 0 by period, 1 current grid, 2 former grid
--   mode_calcul: 0 manual, 1 fixed amount, 2-7 rate x base, 255 pre-programmed
--   attribution: 0 own value, 1 per grade (bv_rub_grades), 2 per category (bv_rub_Categories)
--   valeur_type: 0 none, 1 rate, 2 amount
-- The totals 1 to 7 carry status 1 and the pre-programmed mode so that they are added up.
-- Labels are the public nomenclature; every rate or amount marked "sample" is installation
-- data that an office replaces from its official texts.

-- Set 0: monthly salary, back pay and comparative sheet.
insert into bv_rubriques values (1, 'NET A PAYER', 'الصافي للدفع', 'NET', 'الصافي', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques values (2, 'TOTAL BRUT MENSUEL', 'الأجر الإجمالي الشهري', 'BRUT', 'الإجمالي', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques values (3, 'Assiette sécurité sociale', 'وعاء الضمان الاجتماعي', 'ASS.SS', 'وعاء ض.إ', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques values (4, 'Rémunération principale', 'الأجر الرئيسي', 'REM.PRINC', 'الأجر الرئيسي', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques values (5, 'Indemnités', 'المنح والتعويضات', 'INDEMNITES', 'المنح', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques values (6, 'Prestations familiales', 'المنح العائلية', 'PREST.FAM', 'م.العائلية', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques values (7, 'Retenues', 'الاقتطاعات', 'RETENUES', 'الاقتطاعات', 1, 0, 255, 0, 0, 0, 0.00);

insert into bv_rubriques values (401, 'Salaire de base', 'الأجر القاعدي', 'SAL.BASE', 'الأجر القاعدي', 1, 0, 255, 1, 0, 0, 0.00);
insert into bv_rubriques values (402, 'I.E. professionnelle', 'منحة الخبرة المهنية', 'IEP', 'خ.مهنية', 1, 0, 255, 1, 0, 0, 0.00);
insert into bv_rubriques values (403, 'I.E.P. acquise (taux)', 'منحة الخبرة المكتسبة', 'IEP.AS', 'خ.مكتسبة', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (404, 'Majoration I.E.P.', 'زيادة منحة الخبرة', 'MAJ.IEP', 'ز.الخبرة', 0, 0, 255, 1, 0, 0, 0.00);
insert into bv_rubriques values (405, 'Indemnité complémentaire de revenu', 'التعويض التكميلي للدخل', 'ICR', 'ت.ت.الدخل', 3, 2, 255, 1, 0, 0, 0.00);
insert into bv_rubriques values (406, 'Bonification indiciaire', 'النقاط الاستدلالية الإضافية', 'BONIF', 'نقاط إضافية', 1, 0, 255, 1, 0, 0, 0.00);
-- 407 to 409: the performance bonus folded into a month (off until a document or the
-- minimum-wage complement switches them on). Each is paid to the grades listed for it in
-- bv_rub_grades, at the grade's highest mark; 408 and 409 list no grade here.
insert into bv_rubriques values (407, 'Prime de rendement', 'منحة المردودية', 'PRI', 'م.المردودية', 0, 0, 255, 1, 1, 1, 0.00);
insert into bv_rubriques values (408, 'Prime de rendement (2)', 'منحة المردودية (2)', 'PRI2', 'م.المردودية 2', 0, 0, 255, 1, 1, 1, 0.00);
insert into bv_rubriques values (409, 'Prime de rendement (3)', 'منحة المردودية (3)', 'PRI3', 'م.المردودية 3', 0, 0, 255, 1, 1, 1, 0.00);
-- 410: complement up to the guaranteed minimum wage; 20 000 DA from 2020 (unverified).
insert into bv_rubriques values (410, 'Complément salaire minimum garanti', 'تكملة الأجر الوطني الأدنى المضمون', 'C.SNMG', 'ت.أ.و.أ.م', 1, 0, 255, 1, 0, 2, 20000.00);
insert into bv_rubriques values (414, 'Bonification (Fils de Chahid)', 'نقاط استدلالية (أبناء الشهداء)', 'BONI', 'BONI', 2, 1, 255, 1, 0, 2, 0.00);
-- 420: the IEP increase in force from 01/09/2015 (off; the office switches on 404 or 420).
insert into bv_rubriques values (420, 'Majoration I.E.P. (2015)', 'زيادة منحة الخبرة (2015)', 'MAJ.IEP15', 'ز.الخبرة 15', 0, 0, 255, 1, 0, 0, 0.00);

-- sample rate: 501 at 15 % of the base salary.
insert into bv_rubriques values (501, 'I.E. pédagogique', 'المنحة البيداغوجية', 'I.PEDAG', 'م.بيداغوجية', 2, 0, 3, 1, 0, 1, 15.00);
-- sample amounts per grade (bv_rub_grades below).
insert into bv_rubriques values (502, 'Indemnité de documentation', 'منحة التوثيق', 'DOCUM', 'م.التوثيق', 2, 0, 1, 0, 1, 2, 0.00);
-- sample rates per category (bv_rub_Categories below).
insert into bv_rubriques values (503, 'Soutien scolaire et rendement pédagogique', 'منحة دعم مدرسي بيداغوجي', 'SOUT.SCOL', 'دعم مدرسي', 2, 0, 3, 1, 2, 1, 0.00);
insert into bv_rubriques values (504, 'Indemnité de qualification', 'منحة التأهيل', 'QUALIF', 'م.التأهيل', 0, 0, 255, 1, 0, 1, 0.00);
-- 505 to 509: further rates of the base salary of origin, 528 and 529 rates of the base
-- salary plus IEP from 2008, 530 the same from 2012. Off, no rate, generic labels (sample):
-- the office names them and sets their rates from its own texts.
insert into bv_rubriques values (505, 'Indemnité sur salaire de base (1)', 'منحة بنسبة من الأجر القاعدي (1)', 'IND.TB1', 'م.أ.ق 1', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (506, 'Indemnité sur salaire de base (2)', 'منحة بنسبة من الأجر القاعدي (2)', 'IND.TB2', 'م.أ.ق 2', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (507, 'Indemnité sur salaire de base (3)', 'منحة بنسبة من الأجر القاعدي (3)', 'IND.TB3', 'م.أ.ق 3', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (508, 'Indemnité sur salaire de base (4)', 'منحة بنسبة من الأجر القاعدي (4)', 'IND.TB4', 'م.أ.ق 4', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (509, 'Indemnité sur salaire de base (5)', 'منحة بنسبة من الأجر القاعدي (5)', 'IND.TB5', 'م.أ.ق 5', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (511, 'Indemnité de sujétion spéciale', 'منحة التبعية الخاصة', 'I.S.S', 'م.ت.خاصة', 0, 0, 3, 1, 0, 1, 0.00);
insert into bv_rubriques values (513, 'Indemnité de différence de revenu', 'منحة فارق الدخل', 'IDR', 'فارق الدخل', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (523, 'Indemnité forfaitaire complémentaire', 'المنحة الجزافية', 'IFC', 'م.جزافية', 2, 0, 255, 1, 0, 2, 0.00);
insert into bv_rubriques values (528, 'Indemnité sur salaire de base et IEP (1)', 'منحة بنسبة من الأجر القاعدي والخبرة (1)', 'IND.TBI1', 'م.أ.ق.خ 1', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (529, 'Indemnité sur salaire de base et IEP (2)', 'منحة بنسبة من الأجر القاعدي والخبرة (2)', 'IND.TBI2', 'م.أ.ق.خ 2', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (530, 'Indemnité sur salaire de base et IEP (2012)', 'منحة بنسبة من الأجر القاعدي والخبرة (2012)', 'IND.TBI12', 'م.أ.ق.خ 12', 0, 0, 255, 1, 0, 1, 0.00);

-- 600 DA per child for children 1 to 5, 300 DA beyond; 300 DA each above the income ceiling.
insert into bv_rubriques values (601, 'Allocations familiales', 'المنح العائلية', 'A.F', 'م.عائلية', 1, 0, 255, 0, 0, 2, 600.00);
-- sample amount: the extra for children aged ten or more was not found in public texts.
insert into bv_rubriques values (602, 'Majoration A.F. enfants +10 ans', 'منحة الأولاد أكبر من 10 سنوات', 'MAJ.AF10', 'أولاد +10', 1, 0, 255, 0, 0, 2, 100.00);
-- 800 DA single-salary allowance (unverified).
insert into bv_rubriques values (603, 'Salaire unique', 'الأجر الوحيد', 'S.U', 'الأجر الوحيد', 1, 0, 255, 0, 0, 2, 800.00);
insert into bv_rubriques values (604, 'Salaire unique (sans enfant)', 'الأجر الوحيد (بدون أولاد)', 'S.U.SE', 'أ.وحيد ب.أ', 1, 0, 255, 0, 0, 2, 800.00);
insert into bv_rubriques values (605, 'Indemnité de salaire unique (bas revenu)', 'تعويض الأجر الوحيد', 'I.S.U', 'ت.أ.وحيد', 1, 0, 255, 0, 0, 2, 500.00);
-- sample amount per schooled child.
insert into bv_rubriques values (606, 'Prime de scolarité', 'منحة التمدرس', 'SCOLAR', 'التمدرس', 1, 0, 255, 0, 0, 2, 400.00);

-- 9 % = 1.5 social insurance + 6.75 pension + 0.5 unemployment + 0.25 early retirement.
insert into bv_rubriques values (701, 'Retenue sécurité sociale', 'اقتطاع الضمان الاجتماعي', 'S.S', 'ض.إجتماعي', 1, 0, 255, 0, 0, 1, 9.00);
insert into bv_rubriques values (702, 'Mutuelle', 'اقتطاع التعاضدية', 'MUTUELLE', 'التعاضدية', 1, 0, 255, 0, 0, 1, 0.00);
insert into bv_rubriques values (706, 'I.R.G.', 'اقتطاع الضريبة على الدخل', 'IRG', 'الضريبة', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques values (707, 'I.R.G. prime (10 %)', 'الضريبة على المنحة (10%)', 'IRG.PRI', 'ض.المنحة', 0, 0, 255, 0, 0, 1, 10.00);
insert into bv_rubriques values (750, 'Retenue pour absence', 'اقتطاع الغيابات', 'ABSENCE', 'الغيابات', 1, 0, 255, 0, 0, 0, 0.00);

-- Set 1: the quarterly performance bonus (the mark, at most 40, is the rate).
insert into bv_rubriques1 values (1, 'NET A PAYER', 'الصافي للدفع', 'NET', 'الصافي', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques1 values (2, 'TOTAL BRUT', 'المبلغ الإجمالي', 'BRUT', 'الإجمالي', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques1 values (3, 'Assiette sécurité sociale', 'وعاء الضمان الاجتماعي', 'ASS.SS', 'وعاء ض.إ', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques1 values (4, 'Prime de rendement', 'منحة المردودية', 'PRIME', 'المنحة', 1, 0, 255, 0, 0, 0, 0.00);
insert into bv_rubriques1 values (7, 'Retenues', 'الاقتطاعات', 'RETENUES', 'الاقتطاعات', 1, 0, 255, 0, 0, 0, 0.00);
-- A bonus run computes 407 to 409 whatever their status: each pays only the grades listed
-- for it in bv_rub_grades (every grade for 407, none for 408 and 409), at the run's mark.
insert into bv_rubriques1 values (407, 'Prime de rendement', 'منحة المردودية', 'PRI', 'م.المردودية', 1, 0, 255, 1, 1, 1, 0.00);
insert into bv_rubriques1 values (408, 'Prime de rendement (2)', 'منحة المردودية (2)', 'PRI2', 'م.المردودية 2', 0, 0, 255, 1, 1, 1, 0.00);
insert into bv_rubriques1 values (409, 'Prime de rendement (3)', 'منحة المردودية (3)', 'PRI3', 'م.المردودية 3', 0, 0, 255, 1, 1, 1, 0.00);
insert into bv_rubriques1 values (701, 'Retenue sécurité sociale', 'اقتطاع الضمان الاجتماعي', 'S.S', 'ض.إجتماعي', 1, 0, 255, 0, 0, 1, 9.00);
-- flat tax on the performance bonus: 10 %.
insert into bv_rubriques1 values (707, 'I.R.G. prime (10 %)', 'الضريبة على المنحة (10%)', 'IRG.PRI', 'ض.المنحة', 1, 0, 255, 0, 0, 1, 10.00);

-- Per-grade amounts. sample: documentation allowance by grade category (both columns alike).
insert into bv_rub_grades select 502, code_grade, 2000.00, 2000.00 from bv_grades where categorie >= 11;
insert into bv_rub_grades select 502, code_grade, 1500.00, 1500.00 from bv_grades where categorie between 1 and 10;
-- Highest bonus mark per grade: the mark cap of a bonus run and the rate of 407 in a month
-- with the bonus folded in; 40 for every grade (sample).
insert into bv_rub_grades select 407, code_grade, 40.00, 40.00 from bv_grades;

-- Per-category rates (percent of the base salary). sample values.
insert into bv_rub_Categories values (503, 11, 10.00);
insert into bv_rub_Categories values (503, 12, 10.00);
insert into bv_rub_Categories values (503, 13, 12.00);
insert into bv_rub_Categories values (503, 14, 12.00);
