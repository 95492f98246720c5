-- Pay-scale periods and the grids of periods 1 to 7.
-- Periods 8 to 11 are not stored: the program builds them from the 24 section-0 index
-- rows below (taken in categorie order), so those rows must stay exactly 24.

-- Pay-scale periods by first day; dfin is recomputed by the program from the next start.
INSERT INTO bv_periode_bareme (periode_bareme, ddebut, dfin) VALUES
    (1, '01/01/1994', '31/12/1997'),   -- sample: former-grid dates not found
    (2, '01/01/1998', '31/12/2000'),   -- sample
    (3, '01/01/2001', '30/09/2002'),   -- sample
    (4, '01/10/2002', '31/12/2003'),   -- sample
    (5, '01/01/2004', '30/06/2006'),   -- sample
    (6, '01/07/2006', '31/12/2007'),   -- sample: start matches the ICR band change of 01/07/2006
    (7, '01/01/2008', '28/02/2022'),   -- the 2007 grid (decree 07-304)
    (8, '01/03/2022', '31/12/2022'),   -- +50 index points (decree 22-138)
    (9, '01/01/2023', '31/12/2023'),   -- new base indices (decree 23-54)
    (10, '01/01/2024', '31/12/2024'),  -- second step of decree 23-54
    (11, '01/01/2025', '31/12/9999');  -- unverified: start date chosen after period 10
-- derived: every dfin above is the day before the next period's start (31/12/9999 for the last)

-- The 2007 index grid (decree 07-304, in force 01/01/2008): one grid (bareme 1), section 0.
-- Categories 1 to 17, then the seven out-of-category sections as categories 100 to 700
-- (section s = s x 100, which the scale report prints as "Hors Catégorie Subdivision s").
-- Minimum indices of categories 1 to 17 are official; echelon e adds
-- round-half-up(minimum index x 5 % x e) points.
-- Columns: bareme, categorie, section, INDICE, PI1 .. PI12
INSERT INTO bv_bareme_indice VALUES
    (1, 1, 0, 200, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120),
    (1, 2, 0, 219, 11, 22, 33, 44, 55, 66, 77, 88, 99, 110, 120, 131),
    (1, 3, 0, 240, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 144),
    (1, 4, 0, 263, 13, 26, 39, 53, 66, 79, 92, 105, 118, 132, 145, 158),
    (1, 5, 0, 288, 14, 29, 43, 58, 72, 86, 101, 115, 130, 144, 158, 173),
    (1, 6, 0, 315, 16, 32, 47, 63, 79, 95, 110, 126, 142, 158, 173, 189),
    (1, 7, 0, 348, 17, 35, 52, 70, 87, 104, 122, 139, 157, 174, 191, 209),
    (1, 8, 0, 379, 19, 38, 57, 76, 95, 114, 133, 152, 171, 190, 208, 227),  -- echelon 12 by the 5 % rule; one public table has 225 (unverified)
    (1, 9, 0, 418, 21, 42, 63, 84, 105, 125, 146, 167, 188, 209, 230, 251),
    (1, 10, 0, 453, 23, 45, 68, 91, 113, 136, 159, 181, 204, 227, 249, 272),
    (1, 11, 0, 498, 25, 50, 75, 100, 125, 149, 174, 199, 224, 249, 274, 299),
    (1, 12, 0, 537, 27, 54, 81, 107, 134, 161, 188, 215, 242, 269, 295, 322),
    (1, 13, 0, 578, 29, 58, 87, 116, 145, 173, 202, 231, 260, 289, 318, 347),
    (1, 14, 0, 621, 31, 62, 93, 124, 155, 186, 217, 248, 279, 311, 342, 373),
    (1, 15, 0, 666, 33, 67, 100, 133, 167, 200, 233, 266, 300, 333, 366, 400),
    (1, 16, 0, 713, 36, 71, 107, 143, 178, 214, 250, 285, 321, 357, 392, 428),
    (1, 17, 0, 762, 38, 76, 114, 152, 191, 229, 267, 305, 343, 381, 419, 457),
    (1, 100, 0, 930, 47, 93, 140, 186, 233, 279, 326, 372, 419, 465, 512, 558),  -- derived: out-of-category section 1: 2023 base index less 125, echelons by the 5 % rule
    (1, 200, 0, 990, 50, 99, 149, 198, 248, 297, 347, 396, 446, 495, 545, 594),  -- derived: out-of-category section 2: 2023 base index less 125, echelons by the 5 % rule
    (1, 300, 0, 1055, 53, 106, 158, 211, 264, 317, 369, 422, 475, 528, 580, 633),  -- derived: out-of-category section 3: 2023 base index less 125, echelons by the 5 % rule
    (1, 400, 0, 1125, 56, 113, 169, 225, 281, 338, 394, 450, 506, 563, 619, 675),  -- derived: out-of-category section 4: 2023 base index less 125, echelons by the 5 % rule
    (1, 500, 0, 1200, 60, 120, 180, 240, 300, 360, 420, 480, 540, 600, 660, 720),  -- derived: out-of-category section 5: 2023 base index less 125, echelons by the 5 % rule
    (1, 600, 0, 1280, 64, 128, 192, 256, 320, 384, 448, 512, 576, 640, 704, 768),  -- derived: out-of-category section 6: 2023 base index less 125, echelons by the 5 % rule
    (1, 700, 0, 1480, 74, 148, 222, 296, 370, 444, 518, 592, 666, 740, 814, 888);  -- derived: out-of-category section 7: 2023 base index less 125, echelons by the 5 % rule

-- Period 7 amounts: index points x 45 DA (the program recomputes them the same way).
-- derived: indices x 45
INSERT INTO bv_bareme_rp
SELECT bareme, 7, categorie, section,
       INDICE * 45, PI1 * 45, PI2 * 45, PI3 * 45, PI4 * 45, PI5 * 45, PI6 * 45,
       PI7 * 45, PI8 * 45, PI9 * 45, PI10 * 45, PI11 * 45, PI12 * 45
FROM bv_bareme_indice
WHERE bareme = 1 AND section = 0;

-- The former grid (periods 1 to 6): 78 positions, categories 1-9 with sections 1-3,
-- 10-13 with sections 1-4, 14-20 with sections 1-5, ten echelons; the point value rises
-- with the position from 12 to 30 DA.
-- sample, derived: the official indices were not found, so every value is computed:
--   position p = 1..78 in (categorie, section) order;
--   INDICE = 100 + 20 x (categorie - 1) + 4 x (section - 1);
--   echelon e (1..10) adds round-half-up(INDICE x 5 % x e) points; echelons 11, 12 are 0
--     (the former grid stops at echelon 10);
--   point value = 12 + round-half-up(18 x (p - 1) / 77) DA, the same in periods 1 to 6;
--   TB = INDICE x point value, IEPe = echelon points x point value.
CREATE TEMP TABLE former_position AS
WITH RECURSIVE
    cat(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM cat WHERE c < 20),
    sec(s) AS (SELECT 1 UNION ALL SELECT s + 1 FROM sec WHERE s < 5),
    pos AS (
        SELECT c, s, ROW_NUMBER() OVER (ORDER BY c, s) AS p
        FROM cat, sec
        WHERE s <= CASE WHEN c <= 9 THEN 3 WHEN c <= 13 THEN 4 ELSE 5 END)
SELECT c AS categorie, s AS section,
       100 + 20 * (c - 1) + 4 * (s - 1) AS indice,
       12 + (36 * (p - 1) + 77) / 154 AS point
FROM pos;

INSERT INTO bv_bareme_indice
SELECT 1, categorie, section, indice,
       (indice * 5 + 50) / 100, (indice * 10 + 50) / 100, (indice * 15 + 50) / 100,
       (indice * 20 + 50) / 100, (indice * 25 + 50) / 100, (indice * 30 + 50) / 100,
       (indice * 35 + 50) / 100, (indice * 40 + 50) / 100, (indice * 45 + 50) / 100,
       (indice * 50 + 50) / 100, 0, 0
FROM former_position;

WITH RECURSIVE periode(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM periode WHERE n < 6)
INSERT INTO bv_bareme_rp
SELECT 1, n, f.categorie, f.section,
       i.INDICE * f.point, i.PI1 * f.point, i.PI2 * f.point, i.PI3 * f.point, i.PI4 * f.point,
       i.PI5 * f.point, i.PI6 * f.point, i.PI7 * f.point, i.PI8 * f.point, i.PI9 * f.point,
       i.PI10 * f.point, 0, 0
FROM periode, former_position f
JOIN bv_bareme_indice i ON i.bareme = 1 AND i.categorie = f.categorie AND i.section = f.section
ORDER BY n, f.categorie, f.section;

DROP TABLE former_position;
