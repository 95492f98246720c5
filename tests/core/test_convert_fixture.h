#pragma once
// Payroll databases of the earlier versions, built from scratch: their marker, their older
// tables (fewer columns, an obsolete one, notes kept as text, the packed pay details as raw
// bytes before 2009) and a few employees with children, situations and stored computations.
#include "core/ucalcul.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

/// The shape of one earlier database.
struct OldStructure {
    QString version;
    bool grades = false;        ///< bv_grades and bv_rub_grades (carried over before 2009)
    bool packedAsBytes = false; ///< details stored as raw bytes rather than text
};

/// How test lists show a version (CTest names the cases with it): "PAYE2008-03-19".
inline void PrintTo(const OldStructure& s, std::ostream* os)
{
    *os << s.version.toStdString();
}

/// The five earlier versions, in the order they are tried.
inline std::vector<OldStructure> OldStructures()
{
    return {
        {QStringLiteral("PAYE2008-03-19"), true, true},   {QStringLiteral("PAYE2008-05-10"), true, true},
        {QStringLiteral("PAYE2009-02-20"), false, false}, {QStringLiteral("PAYE2009-03-20"), false, false},
        {QStringLiteral("PAYE2009-03-25"), false, false},
    };
}

/// Packed item codes (two base-216 digits each) and amounts in centimes (four digits).
inline QByteArray PackedCodes(std::initializer_list<int> codes)
{
    QByteArray bytes;
    for (int c : codes)
        bytes += EncodeBase216(c, 2);
    return bytes;
}
inline QByteArray PackedAmounts(std::initializer_list<qint64> centimes)
{
    QByteArray bytes;
    for (qint64 c : centimes)
        bytes += EncodeBase216(c, 4);
    return bytes;
}

/// One stored detail of the fixture and the pay-scale period it has after the upgrade.
struct OldDetail {
    int matricule;
    int situation;
    int periode;
    int periodeAfter;
    QByteArray rub1;
    QByteArray rub2;
};

/// The details every fixture holds: period 0 (before the periods were numbered) becomes 7,
/// others stay; the amounts reach the largest that four digits hold (bytes up to 0xFF).
inline std::vector<OldDetail> OldDetails()
{
    return {
        {101, 0, 0, 7, PackedCodes({401, 402, 505, 701}), PackedAmounts({2176782335, 4523050, 0, 150})},
        {101, 1, 3, 3, PackedCodes({401, 604}), PackedAmounts({1234567, 99})},
        {101, 1, 0, 7, PackedCodes({401}), PackedAmounts({1500000})},
        {102, 0, 0, 7, PackedCodes({215 * 216 + 215, 401}), PackedAmounts({46655, 2000000})},
    };
}

/// Writes an earlier database at `path`. `missingTables` are left out of it;
/// `extraSql` runs at the end (to spoil it on purpose).
inline void MakeOldDatabase(const QString& path, const OldStructure& shape,
                            const QStringList& missingTables = {}, const QString& extraSql = {})
{
    QFile::remove(path);
    Database db;
    QString error;
    ASSERT_TRUE(db.Create(path, &error)) << error.toStdString();
    auto has = [&](const char* table) {
        return !missingTables.contains(QLatin1String(table), Qt::CaseInsensitive);
    };
    db.Execute("create table version (version varchar(20))");
    db.Execute("insert into version values (?1)", {shape.version});
    if (has("users")) {
        db.Execute("create table USERS (username char(30), password char(8), priorite char(1))");
        db.Execute("insert into USERS values ('ADMIN','SECRET','A'),('SAISIE','','C')");
    }
    if (shape.grades && has("bv_grades")) {
        db.Execute(
            "create table bv_grades (code_grade integer primary key, corps integer, libelle_fr varchar(100), "
            "categorie integer)");
        db.Execute("insert into bv_grades values (1101, 11, 'PROFESSEUR (LIBELLE DE 2008)', 10),"
                   "(9001, 90, 'GRADE DE 2008', 7)");
    }
    if (shape.grades && has("bv_rub_grades")) {
        db.Execute("create table bv_rub_grades (code_rub integer, code_grade integer, valeur2007 double, "
                   "primary key (code_rub, code_grade))");
        db.Execute("insert into bv_rub_grades values (401, 1101, 1500)");
    }
    if (has("bv_personne")) {
        // No pay flags, no matricule_cp yet; ANCIEN_INDICE was dropped later.
        db.Execute(
            "create table bv_personne (MATRICULE integer primary key, code_structure smallint, "
            "nom_fr varchar(50), sexe smallint, nom_ar varchar(50), date_n date, num_situation smallint, "
            "RIB_BANQUE varchar(3), RIB_AGENCE varchar(5), RIB_COMPTE varchar(10), RIB_CLE varchar(2), "
            "SITUATION_GRADE_ACTUEL integer, SITUATION_ECHELON smallint, ANCIEN_INDICE integer)");
        db.Execute("insert into bv_personne values "
                   "(101, 1, 'BENALI KARIM', 1, 'بن علي كريم', '12/03/1975', 0, '001', '00123', "
                   "'0012345678', '42', 1101, 3, 348),"
                   "(102, 1, 'SAADI AMINA', 2, 'سعدي أمينة', '01/09/1980', 0, '', '', '', '', 1102, 5, 379),"
                   "(103, 2, 'HADDAD OMAR', 1, 'حداد عمر', '30/11/1969', 0, '', '', '', '', 1101, 8, 412)");
    }
    if (has("bv_enfants")) {
        db.Execute("create table bv_enfants (matricule integer, num_enfant smallint, date_naissance date, "
                   "primary key (matricule, num_enfant))");
        db.Execute("insert into bv_enfants values (101, 1, '05/06/2001'), (101, 2, '17/02/2004')");
    }
    if (has("bv_situations")) {
        db.Execute(
            "create table bv_situations (matricule integer, num_situation integer, situation_sf integer, "
            "situation_grade_actuel integer, situation_echelon integer, primary key (matricule, "
            "num_situation))");
        db.Execute("insert into bv_situations values (101, 1, 1, 1101, 4), (101, 2, 1, 1101, 3)");
    }
    if (has("bv_personne_traitement")) {
        // The note was typed text before it became a number.
        db.Execute(
            "create table bv_personne_traitement (matricule integer, num_situation integer, nj integer, "
            "periode_du date, periode_au date, note varchar(10), obs varchar(50), "
            "primary key (matricule, num_situation))");
        db.Execute("insert into bv_personne_traitement values "
                   "(101, 0, 30, '01/01/2008', '31/01/2008', '12.5', 'janvier'),"
                   "(101, 1, 30, '01/01/2008', '31/03/2008', '7', 'rappel'),"
                   "(102, 0, 30, '01/01/2008', '31/01/2008', 'bien', '')");
    }
    if (has("bv_personne_traitement_detail")) {
        db.Execute(
            QStringLiteral("create table bv_personne_traitement_detail (matricule integer, num_situation "
                           "integer, periode_bareme integer, nj integer, rub1 %1, rub2 %1)")
                .arg(shape.packedAsBytes ? QStringLiteral("blob") : QStringLiteral("text")));
        for (const OldDetail& d : OldDetails()) {
            const QVariant rub1 =
                shape.packedAsBytes ? QVariant(d.rub1) : QVariant(PackedBytesToText(d.rub1));
            const QVariant rub2 =
                shape.packedAsBytes ? QVariant(d.rub2) : QVariant(PackedBytesToText(d.rub2));
            db.Execute("insert into bv_personne_traitement_detail values (?1, ?2, ?3, 30, ?4, ?5)",
                       {d.matricule, d.situation, d.periode, rub1, rub2});
        }
    }
    // Pay-item definitions of the earlier version: never carried over.
    db.Execute("create table bv_rubriques (code_rub integer primary key, libelle_fr varchar(100))");
    db.Execute("insert into bv_rubriques values (401, 'ANCIENNE DEFINITION')");
    if (!extraSql.isEmpty())
        db.Execute(extraSql);
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
