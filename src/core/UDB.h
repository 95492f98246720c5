#pragma once
// The main data module: the payroll database connection, the keyed tables that the
// employee screens edit directly, and the query helpers every other unit reads with.
#include "platform/db/DataModule.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

/// The one data module of the payroll database ("DBVELMORA").
/// Owns the keyed tables db_bv_personne, db_bv_personne_traitement,
/// db_bv_personne_traitement_detail and db_bv_enfants, registered as data sets in that order;
/// the two computation tables read their rows on demand (KeyedTable::SetReadOnDemand).
/// Other units read with GetQuery / FreeQuery (DataModule). The SQLite engine has no login: there is no password or login hook on this module.
class Tfdb : public DataModule {
public:
    Tfdb();
    ~Tfdb() override;
    Tfdb(const Tfdb&) = delete;
    Tfdb& operator=(const Tfdb&) = delete;

    /// The module's connection.
    Database& Database1() { return mDatabase; }

    /// Posts (when `doPost`) or cancels the pending edit of `dataSet`, then re-reads its
    /// current row (the rows of other keys are left as read).
    /// Returns true only when the row was posted. A failed post is shown to the operator
    /// (what failed in French, then the engine's text) and cancelled. A read-only connection returns false
    /// without touching the data set.
    bool SaveDataSet(KeyedTable& dataSet, bool doPost);

    /// Run inside the transaction of a save for employee `matricule`, before it writes: throws
    /// DbError, with a French text, when the employee row is no longer in the database
    /// (deleted since it was read) or cannot be read. The rows held in memory are not asked.
    void CheckEmployeeExists(int matricule) const;

    /// Rebuilds the flags paye_trait, paye_rappel, paye_prime, paye_hs of every employee
    /// from the stored computations (situations 0, 1 and 3). Errors are ignored.
    void Actualise_paye();

    /// Writes the pay configuration (both pay-item definition sets, the grades, the per-grade
    /// and per-category amounts, the fixed rates) to `fileName` as a script that restores
    /// it: header lines "MESSAGE=" + `message`, "VERSION=", "<SQL>", then per table a
    /// delete and one insert per row in key order; code page 1256, replaced atomically.
    /// False, with the reason in `error` and the file untouched, when a table or a number or
    /// date cannot be read (a NULL) or the file cannot be written.
    bool ExportConfig(const QString& fileName, const QString& message = QString(), QString* error = nullptr);

    /// Display text of a calculated column of the employee table (lnom_fr, RIB, blocage,
    /// gradeactuel, categorie, sf, paye_type) for the row that `value` reads.
    /// `value` returns a column of the row by name (an invalid or null QVariant when the
    /// column cannot be read). Empty for an unknown field name. db_bv_personne carries
    /// these as calculated fields: read them with Value("paye_type") and the like.
    static QString PersonneDisplayText(const QString& field,
                                       const std::function<QVariant(const QString&)>& value);
    /// The names of the calculated columns of the employee table, in display order.
    static QStringList PersonneCalcFields();

    /// Age of a child born on `birth` to today: years " Ans " months " Mois " days " Jr";
    /// empty for a null date. db_bv_enfants carries it as the calculated field "age".
    static QString AgeText(const QDate& birth);

    KeyedTable db_bv_personne;
    KeyedTable db_bv_personne_traitement;
    KeyedTable db_bv_personne_traitement_detail;
    KeyedTable db_bv_enfants;

    /// Matricules (decimal text) of the employees chosen for printing: written by the
    /// document menu, read by the documents that print several employees.
    QStringList SelectedMatricules;

    /// The children-count-per-employee statement of the report query; the reports that
    /// print from it use their own statement.
    static const QString QPrintSQL;

private:
    void db_bv_personneNewRecord(KeyedTable& table);
    void db_bv_enfantsNewRecord(KeyedTable& table);
    void db_bv_enfantsAfterPost(KeyedTable& table);
};

/// The program's data module (created by the program; tests install their own).
extern Tfdb* fdb;
