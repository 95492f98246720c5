-- Template payroll database: every table a new payroll database starts with.
-- Column order matters: statements elsewhere insert rows positionally.
-- Dates are stored as the text dd/mm/yyyy; text keys compare without regard to case.

-- Employees ("postes") with their current situation (situation 0) and pay flags.
CREATE TABLE bv_personne (
    MATRICULE integer NOT NULL,
    code_structure smallint,
    nom_fr varchar(50),
    sexe smallint,
    nom_ar varchar(50),
    nom_jf_fr varchar(30),
    nom_jf_ar varchar(30),
    date_n date,
    lieu_n varchar(15),
    adresse varchar(70),
    c_postal varchar(5),
    ville varchar(13),
    telephone varchar(15),
    fax varchar(15),
    NSS varchar(15),
    NUM_MGEN varchar(15),
    num_situation smallint,
    DATE_ARRET date,
    DATE_RECRU date,
    DATE_PV_IN date,
    DATE_SORTI date,
    obs varchar(30),
    Etat smallint,
    RIB_BANQUE varchar(3),
    RIB_AGENCE varchar(5),
    RIB_COMPTE varchar(10),
    RIB_CLE varchar(2),
    SITUATION_QUALIFICATION smallint,
    SITUATION_SF smallint,
    SITUATION_CT smallint,
    SITUATION_NEA smallint,
    SITUATION_NE10 smallint,
    SITUATION_NESCOL smallint,
    SITUATION_ICAF smallint,
    SITUATION_IPSU7000 smallint,
    SITUATION_TAUXIEPAS double,
    SITUATION_TAUXMUNA double,
    SITUATION_TAUX_ISP double,
    SITUATION_TAUXEXONIRG double,
    SITUATION_GRADE_ORIGINE integer,
    SITUATION_GRADE_ACTUEL integer,
    SITUATION_GRADE_FONCTION integer,
    SITUATION_ECHELON smallint,
    SITUATION_NPBONI smallint,
    matricule_cp varchar(10),
    paye_trait smallint,
    paye_rappel smallint,
    paye_prime smallint,
    paye_hs smallint,
    PRIMARY KEY (MATRICULE)
);

-- Children of an employee, numbered 1, 2, ... per employee.
CREATE TABLE bv_enfants (
    matricule integer NOT NULL,
    num_enfant smallint NOT NULL,
    date_naissance date,
    PRIMARY KEY (matricule, num_enfant)
);

-- Situations other than 0 and 3 (back pay new/former, the two sides of the comparison).
CREATE TABLE bv_situations (
    matricule integer NOT NULL,
    num_situation integer NOT NULL,
    situation_qualification integer,
    situation_sf integer,
    situation_ct integer,
    situation_nea integer,
    situation_ne10 integer,
    situation_nescol integer,
    situation_icaf integer,
    situation_ipsu7000 integer,
    situation_tauxiepas double,
    situation_tauxmuna double,
    situation_taux_isp double,
    situation_taux_exonirg double,
    situation_grade_origine integer,
    situation_grade_actuel integer,
    situation_grade_fonction integer,
    situation_echelon integer,
    situation_npboni integer,
    Etat integer,
    PRIMARY KEY (matricule, num_situation)
);

-- Stored computation: 0 monthly salary, 1 and 2 back pay, 3 bonus.
CREATE TABLE bv_personne_traitement (
    matricule integer NOT NULL,
    num_situation integer NOT NULL,
    nj integer,
    nj_absence integer,
    periode_du date,
    periode_au date,
    automatic integer,
    note double,
    obs varchar(50),
    PRIMARY KEY (matricule, num_situation)
);

-- One row per pay-scale period of a stored computation; rub1/rub2 hold the packed
-- item codes and amounts.
CREATE TABLE bv_personne_traitement_detail (
    matricule integer NOT NULL,
    num_situation integer NOT NULL,
    periode_bareme integer NOT NULL,
    nj integer,
    nj_absence integer,
    rub1 text,
    rub2 text,
    PRIMARY KEY (matricule, num_situation, periode_bareme)
);

-- Corps of grades.
CREATE TABLE bv_corps (
    corps integer NOT NULL,
    libelle_fr varchar(255),
    PRIMARY KEY (corps)
);

-- Grades: categorie on the current grids (periods 7 and above), categorie_2007 and
-- section_2007 on the former grid (periods 1 to 6); visible 1 = in use.
CREATE TABLE bv_grades (
    code_grade integer NOT NULL,
    corps integer,
    libelle_fr varchar(180),
    libelle_ar varchar(180),
    num_folio smallint,
    categorie smallint,
    categorie_2007 smallint,
    section_2007 smallint,
    max_note_prime smallint,
    visible smallint,
    PRIMARY KEY (code_grade)
);

-- Pay-item definitions: set 0 (monthly salary, back pay, comparison) and set 1 (bonus).
CREATE TABLE bv_rubriques (
    code_rub integer NOT NULL,
    libelle_fr varchar(255),
    libelle_ar varchar(255),
    abrev_fr varchar(255),
    abrev_ar varchar(255),
    status integer,
    bareme integer,
    mode_calcul integer,
    soumis_ss integer,
    attribution integer,
    valeur_type integer,
    valeur double,
    PRIMARY KEY (code_rub)
);

CREATE TABLE bv_rubriques1 (
    code_rub integer NOT NULL,
    libelle_fr varchar(255),
    libelle_ar varchar(255),
    abrev_fr varchar(255),
    abrev_ar varchar(255),
    status integer,
    bareme integer,
    mode_calcul integer,
    soumis_ss integer,
    attribution integer,
    valeur_type integer,
    valeur double,
    PRIMARY KEY (code_rub)
);

-- Amount of a pay item per grade: valeur2007 before period 11, valeur2008 from period 11.
CREATE TABLE bv_rub_grades (
    code_rub integer NOT NULL,
    code_grade integer NOT NULL,
    valeur2007 double,
    valeur2008 double,
    PRIMARY KEY (code_rub, code_grade)
);

-- Amount of a pay item per grade category.
CREATE TABLE bv_rub_Categories (
    code_rub integer NOT NULL,
    Categorie integer NOT NULL,
    valeur double,
    PRIMARY KEY (code_rub, Categorie)
);

-- Fixed rates, carried along with the pay configuration.
CREATE TABLE tauxfixe (
    NTAUX integer NOT NULL,
    libelle_fr varchar(255),
    taux double,
    PRIMARY KEY (NTAUX)
);

-- Pay-scale amounts: base salary (TB) and echelon amounts by period, category, section.
CREATE TABLE bv_bareme_rp (
    bareme integer NOT NULL,
    periode_bareme integer NOT NULL,
    categorie integer NOT NULL,
    section integer NOT NULL,
    TB double,
    IEP1 double,
    IEP2 double,
    IEP3 double,
    IEP4 double,
    IEP5 double,
    IEP6 double,
    IEP7 double,
    IEP8 double,
    IEP9 double,
    IEP10 double,
    IEP11 double,
    IEP12 double,
    PRIMARY KEY (bareme, periode_bareme, categorie, section)
);

-- Pay-scale index points: base index and echelon points by category and section.
CREATE TABLE bv_bareme_indice (
    bareme integer NOT NULL,
    categorie integer NOT NULL,
    section integer NOT NULL,
    INDICE integer,
    PI1 integer,
    PI2 integer,
    PI3 integer,
    PI4 integer,
    PI5 integer,
    PI6 integer,
    PI7 integer,
    PI8 integer,
    PI9 integer,
    PI10 integer,
    PI11 integer,
    PI12 integer,
    PRIMARY KEY (bareme, categorie, section)
);

-- Pay-scale periods by first day (dfin is recomputed by the program).
CREATE TABLE bv_periode_bareme (
    periode_bareme integer NOT NULL,
    ddebut date,
    dfin date,
    PRIMARY KEY (periode_bareme)
);

CREATE TABLE FOLIO (
    num_folio integer NOT NULL,
    libelle_fr varchar(255),
    libelle_ar varchar(255),
    PRIMARY KEY (num_folio)
);

CREATE TABLE structures (
    code_structure integer NOT NULL,
    libelle_fr varchar(255),
    libelle_ar varchar(255),
    PRIMARY KEY (code_structure)
);

-- Budget chapters.
CREATE TABLE chapitres (
    code_chap varchar(20) COLLATE NOCASE NOT NULL,
    libelle_fr varchar(255),
    libelle_ar varchar(255),
    PRIMARY KEY (code_chap)
);

-- Operators of this database (names compared without regard to case).
CREATE TABLE users (
    username char(30) COLLATE NOCASE NOT NULL,
    password char(8),
    priorite char(1),
    PRIMARY KEY (username)
);

-- Schema version marker: one row.
CREATE TABLE version (
    version varchar(50)
);

-- Update files already applied (upper-cased file name, day applied).
CREATE TABLE UPDATESQLFILEHIST (
    sqlfile char(45) COLLATE NOCASE NOT NULL,
    date_maj date,
    PRIMARY KEY (sqlfile)
);
