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

-- Each allowance carries the code whose meaning the pay rules and the documents give it
-- (504-507 special constraint, 511 documentation, 513 qualification, 523 the flat sum by
-- category, 528 pedagogical support...). Allowances of their own to the education sector
-- take codes that no rule and no document caption uses (531, 532, 534 and above, below 590;
-- 533 is gated from 2015, 590 and 591 are the statement's "other allowances").
-- 504 to 507: rates of the base salary of origin; 504 is the special-constraint allowance,
-- 505 to 507 further rates of it. Off, no rate (sample).
insert into bv_rubriques values (504, 'Indemnité de sujétion spéciale', 'منحة التبعية الخاصة', 'I.S.S', 'م.ت.خاصة', 0, 0, 3, 1, 0, 1, 0.00);
insert into bv_rubriques values (505, 'Indemnité de sujétion spéciale (2)', 'منحة التبعية الخاصة (2)', 'I.S.S2', 'م.ت.خاصة 2', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (506, 'Indemnité de sujétion spéciale (3)', 'منحة التبعية الخاصة (3)', 'I.S.S3', 'م.ت.خاصة 3', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (507, 'Indemnité de sujétion spéciale (4)', 'منحة التبعية الخاصة (4)', 'I.S.S4', 'م.ت.خاصة 4', 0, 0, 255, 1, 0, 1, 0.00);
-- 508, 509: rates of the base salary of origin too. Off, no rate (sample).
insert into bv_rubriques values (508, 'Indemnité de risque et d''astreinte', 'منحة الخطر والإلزام', 'I.RISQUE', 'م.الخطر', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (509, 'Indemnité du personnel infirmier', 'منحة سلك الممرضين', 'I.INFIRM', 'م.الممرضين', 0, 0, 255, 1, 0, 1, 0.00);
-- 511: documentation, from 01/01/2004; sample amounts per grade (bv_rub_grades below).
insert into bv_rubriques values (511, 'Indemnité de documentation', 'منحة التوثيق', 'IDOC', 'م.التوثيق', 2, 0, 1, 0, 1, 2, 0.00);
-- 513: qualification, from 01/01/2004 (pre-programmed: an amount before 2008, a rate after).
insert into bv_rubriques values (513, 'Indemnité de qualification', 'منحة التأهيل', 'IQUAF', 'م.التأهيل', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (523, 'Indemnité forfaitaire complémentaire', 'المنحة الجزافية', 'IFC', 'م.جزافية', 2, 0, 255, 1, 0, 2, 0.00);
-- 528: pedagogical support (school support and pedagogical performance), from 2008; sample
-- rates per category (bv_rub_Categories below).
insert into bv_rubriques values (528, 'Soutien scolaire et rendement pédagogique', 'منحة دعم مدرسي بيداغوجي', 'PSP', 'دعم مدرسي', 2, 0, 3, 1, 2, 1, 0.00);
-- 529 from 2008 and 530 from 2012: rates of the base salary plus IEP. Off, no rate (sample).
insert into bv_rubriques values (529, 'Indemnité de gravité', 'منحة الخطورة', 'I.GRAVITE', 'م.الخطورة', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (530, 'Indemnité des corps communs (10 %)', 'منحة الأسلاك المشتركة (10%)', 'I.CC10', 'م.أ.مشتركة', 0, 0, 255, 1, 0, 1, 0.00);
-- sample rate: 531 at 15 % of the base salary.
insert into bv_rubriques values (531, 'I.E. pédagogique', 'المنحة البيداغوجية', 'I.PEDAG', 'م.بيداغوجية', 2, 0, 3, 1, 0, 1, 15.00);
-- 532 and 534 have no pre-programmed rule: switched on, they need a calculation mode.
insert into bv_rubriques values (532, 'Indemnité de différence de revenu', 'منحة فارق الدخل', 'IDR', 'فارق الدخل', 0, 0, 255, 1, 0, 1, 0.00);
insert into bv_rubriques values (534, 'Indemnité sur salaire de base et IEP', 'منحة بنسبة من الأجر القاعدي والخبرة', 'IND.TBI', 'م.أ.ق.خ', 0, 0, 255, 1, 0, 1, 0.00);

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
insert into bv_rub_grades select 511, code_grade, 2000.00, 2000.00 from bv_grades where categorie >= 11;
insert into bv_rub_grades select 511, code_grade, 1500.00, 1500.00 from bv_grades where categorie between 1 and 10;
-- Highest bonus mark per grade: the mark cap of a bonus run and the rate of 407 in a month
-- with the bonus folded in; 40 for every grade (sample).
insert into bv_rub_grades select 407, code_grade, 40.00, 40.00 from bv_grades;

-- Per-category rates (percent of the base salary). sample values.
insert into bv_rub_Categories values (528, 11, 10.00);
insert into bv_rub_Categories values (528, 12, 10.00);
insert into bv_rub_Categories values (528, 13, 12.00);
insert into bv_rub_Categories values (528, 14, 12.00);
