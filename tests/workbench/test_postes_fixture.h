/*
 * Each positions test gets a template database, a fresh TPayeInf pay model built over it, and
 * empty PosteHooks. AddEmployee and AddChild insert rows with plain SQL. Tests that add rows after
 * OpenTables refresh the employee table themselves. Rows, Field and Text read a single value back
 * by matricule straight from the database.
 */
#pragma once
// A copy of the template database behind the program's data module, with its pay model,
// messages recorded and today fixed; OpenTables() opens the employee and children tables.
#include "../core/test_udb_fixture.h"
#include "core/UPayeType.h"
#include "workbench/PosteHooks.h"

#include <memory>

class PostesTest : public TemplateDbTest {
protected:
    void SetUp() override
    {
        TemplateDbTest::SetUp();
        // Built after the base SetUp so it has a database to sit on. TearDown resets it before the
        // base tears down, which is the reverse order.
        mModel = std::make_unique<TPayeInf>(mDb);
        // PosteHooks is shared by every test, so it is emptied on both sides and no callback set
        // by one test reaches the next.
        PosteHooks = {};
    }
    void TearDown() override
    {
        PosteHooks = {};
        mModel.reset();
        TemplateDbTest::TearDown();
    }
    void OpenTables()
    {
        mDb.db_bv_personne.Open();
        mDb.db_bv_enfants.Open();
    }

    void AddEmployee(int matricule, int grade, const QString& name = {})
    {
        // Only the listed columns get values: nom_ar has one fixed text, sexe is 1, and state and
        // family counters are 0. Without a name, matricule 7 gets "AGENT 7".
        Exec(QStringLiteral("insert into bv_personne (MATRICULE, nom_fr, nom_ar, sexe, Etat, SITUATION_SF, "
                            "SITUATION_NEA, SITUATION_NE10, SITUATION_GRADE_ACTUEL) "
                            "values(%1, '%2', 'عامل', 1, 0, 0, 0, 0, %3)")
                 .arg(matricule)
                 .arg(name.isEmpty() ? QStringLiteral("AGENT %1").arg(matricule) : name)
                 .arg(grade));
    }
    void AddChild(int matricule, int num, const QString& birth)
    {
        // The values go in by position, so they follow the table's column order: matricule, child
        // number, then the birth date as text such as 01/01/2015.
        Exec(QStringLiteral("insert into bv_enfants values(%1, %2, '%3')").arg(matricule).arg(num).arg(birth));
    }
    int Rows(const QString& table, int matricule) const
    {
        // Table and column names are pasted into the SQL text, so callers pass only fixed names.
        return IntOf(QStringLiteral("select count(*) from %1 where matricule=%2").arg(table).arg(matricule));
    }
    int Field(int matricule, const char* column) const
    {
        return IntOf(QStringLiteral("select %1 from bv_personne where matricule=%2").arg(QLatin1String(column)).arg(matricule));
    }
    QString Text(int matricule, const char* column) const
    {
        return TextOf(QStringLiteral("select %1 from bv_personne where matricule=%2").arg(QLatin1String(column)).arg(matricule));
    }

    std::unique_ptr<TPayeInf> mModel;
};
