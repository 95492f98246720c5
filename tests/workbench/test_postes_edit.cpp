// Position editor rules: the savepoint around the editor ("Terminer" keeps, "Annuler" takes
// everything back), the children counters, the matricule, typed dates and the account check.
#include "test_postes_fixture.h"

#include "common/BankRef.h"
#include "workbench/PosteEdit.h"

#include <QFile>
#include <QStringEncoder>

namespace {

class PosteEditTest : public PostesTest {
protected:
    void SetUp() override
    {
        // Employee 8 has one child and counters of 1, with a birth date stored as yyyy-mm-dd, a
        // form the editor would not accept as typed; employee 9 has none of these.
        PostesTest::SetUp();
        AddEmployee(8, 1101, QStringLiteral("ANCIEN NOM"));
        AddChild(8, 1, QStringLiteral("01/01/2010"));
        Exec(QStringLiteral("update bv_personne set situation_nea=1, situation_ne10=1, date_n='1980-05-04' "
                            "where matricule=8"));
        AddEmployee(9, 1101);
        // Opened after the inserts, so the tables hold both employees.
        OpenTables();
    }
    // ASSERT_TRUE returns from this helper only; a failed append or post marks the test failed
    // without ending it.
    void AddChildNow(TPosteEdit& edit, const QString& birth)
    {
        ASSERT_TRUE(edit.AppendChild());
        mDb.db_bv_enfants.SetValue(QStringLiteral("date_naissance"), birth);
        ASSERT_TRUE(edit.PostChild());
    }
};

TEST_F(PosteEditTest, AnnulerTakesBackTheEmployeeAndTheChildrenPostedMeanwhile)
{
    {
        // The third argument is true only for the new employee further below, whose matricule may
        // still be typed.
        TPosteEdit edit(mDb, 8, false);
        ASSERT_TRUE(edit.Begin());
        // The children table is narrowed to this employee while the editor is open.
        EXPECT_EQ(mDb.db_bv_enfants.RecordCount(), 1);  // only this employee's children
        EXPECT_TRUE(edit.SetText(QStringLiteral("nom_fr"), QStringLiteral("NOUVEAU NOM")));
        AddChildNow(edit, QStringLiteral("03/03/2020"));
        // Posting the child already wrote the counter to the database, inside the savepoint.
        EXPECT_EQ(Field(8, "situation_nea"), 2);  // posted for the edit, not kept yet
        // Annuler: Finish(false) reports false and takes back everything since Begin.
        EXPECT_FALSE(edit.Finish(false));
    }
    EXPECT_EQ(Text(8, "nom_fr"), QStringLiteral("ANCIEN NOM"));
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 8), 1);
    EXPECT_EQ(Field(8, "situation_nea"), 1);
    EXPECT_EQ(mDb.db_bv_personne.Str(QStringLiteral("nom_fr")), QStringLiteral("ANCIEN NOM"));
    // After the rollback the employee table is back in Browse, and no transaction is left open.
    EXPECT_EQ(mDb.db_bv_personne.GetState(), KeyedTable::State::Browse);
    EXPECT_FALSE(mDb.Db().InTransaction());

    // A session dropped without an answer (the window closed some other way) is the same.
    {
        // Destroyed without Finish, the editor rolls back as Annuler does.
        TPosteEdit edit(mDb, 8, false);
        ASSERT_TRUE(edit.Begin());
        EXPECT_TRUE(edit.SetText(QStringLiteral("obs"), QStringLiteral("X")));
    }
    EXPECT_EQ(Text(8, "obs"), QString());
    EXPECT_FALSE(mDb.Db().InTransaction());
}

TEST_F(PosteEditTest, TerminerKeepsTheEmployeeTheChildrenAndTheirCounters)
{
    TPosteEdit edit(mDb, 8, false);
    ASSERT_TRUE(edit.Begin());
    EXPECT_TRUE(edit.SetText(QStringLiteral("nom_fr"), QStringLiteral("NOUVEAU NOM")));
    AddChildNow(edit, QStringLiteral("03/03/2020"));
    // The employee is edited again after the counters were written by SQL.
    EXPECT_TRUE(edit.SetText(QStringLiteral("obs"), QStringLiteral("MUTÉ")));
    // Written by SQL after the child's post set the counters, so the employee's final post must
    // not write its own ne10 over it.
    Exec(QStringLiteral("update bv_personne set situation_ne10=7 where matricule=8"));
    EXPECT_TRUE(edit.Finish(true));
    EXPECT_EQ(Text(8, "nom_fr"), QStringLiteral("NOUVEAU NOM"));
    EXPECT_EQ(Text(8, "obs"), QStringLiteral("MUTÉ"));
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 8), 2);
    EXPECT_EQ(Field(8, "situation_nea"), 2);
    EXPECT_EQ(Field(8, "situation_sf"), 1);   // a parent counts as married
    EXPECT_EQ(Field(8, "situation_ne10"), 7); // not overwritten by the employee's post
    EXPECT_EQ(mDb.db_bv_personne.Int(QStringLiteral("situation_ne10")), 7);
    EXPECT_FALSE(mDb.Db().InTransaction());
    // Finishing removes the filter that narrowed the children table.
    EXPECT_TRUE(mDb.db_bv_enfants.Filter().isEmpty());
}

TEST_F(PosteEditTest, EmployeeNotInTheTableIsNotEdited)
{
    // Employee 404 is not in the table: Begin fails, no transaction is opened, Finish fails as
    // well and no message is shown.
    TPosteEdit edit(mDb, 404, false);
    EXPECT_FALSE(edit.Begin());
    EXPECT_FALSE(mDb.Db().InTransaction());
    EXPECT_FALSE(edit.Finish(true));
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
}

TEST_F(PosteEditTest, NothingIsKeptForAnEmployeeDeletedByAnotherWorkbench)
{
    // Another workbench deletes employee 8 after this one read it.
    Database other;
    // A second connection on the same database file plays the other workbench.
    ASSERT_TRUE(other.Open(mDb.Db().FileName()));
    other.Execute(QStringLiteral("delete from bv_personne where matricule=8"));
    other.Close();

    TPosteEdit edit(mDb, 8, false);
    // Begin works from the row the table read before the deletion.
    ASSERT_TRUE(edit.Begin());  // the row read before the deletion
    ASSERT_TRUE(edit.AppendChild());
    mDb.db_bv_enfants.SetValue(QStringLiteral("date_naissance"), QStringLiteral("03/03/2020"));
    // The child cannot be posted because its employee is gone; one message names the missing
    // employee.
    EXPECT_FALSE(edit.PostChild());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith(QStringLiteral("L'enfant n'a pas pu être enregistré.")));
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(QStringLiteral("Le poste 8 n'existe plus")))
        << mPrompts.prompter.entries[0].text.toStdString();
    // The unposted child is dropped before Finish, which then fails with a second message.
    edit.CancelChild();
    EXPECT_FALSE(edit.Finish(true));
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
    EXPECT_TRUE(mPrompts.prompter.entries[1].text.startsWith(QStringLiteral("Le poste n'a pas pu être enregistré.")));
    // The other workbench's delete removed only the employee row, so the child stored earlier
    // remains.
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 8), 1);  // the child stored before the deletion only
    EXPECT_EQ(Rows(QStringLiteral("bv_personne"), 8), 0);
    EXPECT_FALSE(mDb.Db().InTransaction());
}

TEST_F(PosteEditTest, MatriculeIsFixedOnceTheEmployeeExists)
{
    {
        TPosteEdit edit(mDb, 8, false);
        ASSERT_TRUE(edit.Begin());
        EXPECT_TRUE(edit.MatriculeReadOnly());
        // The change is refused and the field keeps "8".
        EXPECT_FALSE(edit.SetText(QStringLiteral("matricule"), QStringLiteral("80")));
        EXPECT_EQ(edit.Text(QStringLiteral("matricule")), QStringLiteral("8"));
        EXPECT_TRUE(edit.Finish(true));
    }
    EXPECT_EQ(Rows(QStringLiteral("bv_personne"), 8), 1);

    // A new employee: above 0 and not taken.
    AddEmployee(10, 1101);
    // Refreshed so the table sees employee 10, added by SQL.
    mDb.db_bv_personne.Refresh();
    TPosteEdit edit(mDb, 10, true);
    ASSERT_TRUE(edit.Begin());
    EXPECT_FALSE(edit.MatriculeReadOnly());
    // "0" and an empty text are below 1, and "9" belongs to employee 9. Each text is kept as
    // typed; CanFinish decides, naming the matricule column and showing one message when it
    // refuses.
    const struct { const char* typed; bool accepted; const char* message; } cases[] = {
        {"0", false, "supérieur à 0"}, {"", false, "supérieur à 0"}, {"9", false, "déjà attribué"}, {"77", true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        mPrompts.prompter.entries.clear();
        EXPECT_TRUE(edit.SetText(QStringLiteral("matricule"), QLatin1String(c.typed)));
        QString column;
        EXPECT_EQ(edit.CanFinish(&column), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(column, QStringLiteral("matricule"));
            ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
            EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(QString::fromUtf8(c.message)));
        }
    }
    // Entering the children posts the employee, so its matricule is fixed from then on.
    EXPECT_TRUE(edit.EnterChildren());
    EXPECT_TRUE(edit.MatriculeReadOnly());
    EXPECT_FALSE(edit.SetText(QStringLiteral("matricule"), QStringLiteral("78")));
    AddChildNow(edit, QStringLiteral("01/09/2019"));
    EXPECT_TRUE(edit.Finish(true));
    // The employee is stored under 77 rather than 10, its child follows it, and the counter is 1.
    EXPECT_EQ(Rows(QStringLiteral("bv_personne"), 10), 0);
    EXPECT_EQ(Rows(QStringLiteral("bv_personne"), 77), 1);
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 77), 1);
    EXPECT_EQ(Field(77, "situation_nea"), 1);
}

TEST_F(PosteEditTest, ChildrenCountsAreWholeNumbersAndTheOlderNoMoreThanAll)
{
    // Employee 8 counts one child, who is over 10.
    TPosteEdit edit(mDb, 8, false);
    ASSERT_TRUE(edit.Begin());
    // Each case sets both counters and gives the column and message the check must return. "-5x",
    // "1,5" and "2.0" are not whole numbers, "-2" is negative, and in the first case 7 older
    // children exceed the single child counted.
    const struct {
        const char* nea;
        const char* ne10;
        const char* column;
        const char* message;
    } refused[] = {
        {"1", "7", "situation_ne10",
         "Nombre d'enfant plus de 10 ans : 7 dépasse le maximum de 1 (le nombre d'enfants allocataires)."},
        {"-5x", "0", "situation_nea", "Nombre d'enfant allocataire : « -5x » n'est pas un nombre entier."},
        {"1,5", "0", "situation_nea", "Nombre d'enfant allocataire : « 1,5 » n'est pas un nombre entier."},
        {"-2", "0", "situation_nea",
         "Nombre d'enfant allocataire : -2 est au-dessous du minimum de 0 : un nombre négatif n'est pas admis."},
        {"2", "2.0", "situation_ne10", "Nombre d'enfant plus de 10 ans : « 2.0 » n'est pas un nombre entier."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        mPrompts.prompter.entries.clear();
        // Kept as typed, so that the field shows what is refused.
        EXPECT_TRUE(edit.SetText(QStringLiteral("situation_nea"), QLatin1String(c.nea)));
        EXPECT_TRUE(edit.SetText(QStringLiteral("situation_ne10"), QLatin1String(c.ne10)));
        EXPECT_EQ(edit.Text(QStringLiteral("situation_nea")), QLatin1String(c.nea));
        // SetText keeps what is typed and warns about nothing.
        EXPECT_TRUE(mPrompts.prompter.entries.empty());
        QString column;
        // CheckPoste only returns the message; CanFinish and EnterChildren each show it, hence two
        // entries with the message first.
        EXPECT_EQ(edit.CheckPoste(&column), QString::fromUtf8(c.message));
        EXPECT_EQ(column, QLatin1String(c.column));
        EXPECT_FALSE(edit.CanFinish());
        EXPECT_FALSE(edit.EnterChildren());
        ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
        EXPECT_EQ(mPrompts.prompter.entries[0].text, QString::fromUtf8(c.message));
        // Refused values never reach the database.
        EXPECT_EQ(Field(8, "situation_nea"), 1);
        EXPECT_EQ(Field(8, "situation_ne10"), 1);
    }
    // Spaces around a count are ignored, and the older children may equal the total: 3 and 3 are
    // accepted.
    EXPECT_TRUE(edit.SetText(QStringLiteral("situation_nea"), QStringLiteral(" 3 ")));
    EXPECT_TRUE(edit.SetText(QStringLiteral("situation_ne10"), QStringLiteral("3")));
    EXPECT_TRUE(edit.CheckPoste().isEmpty());
    EXPECT_TRUE(edit.Finish(true));
    EXPECT_EQ(Field(8, "situation_nea"), 3);
    EXPECT_EQ(Field(8, "situation_ne10"), 3);
}

TEST_F(PosteEditTest, TypedDatesMustReadDayMonthYear)
{
    // Only dd/mm/yyyy with two-digit day and month and four-digit year is accepted, once
    // surrounding spaces are removed. An empty date is accepted and stored empty, and an
    // impossible day such as 31/02 is refused.
    const struct { const char* typed; bool accepted; const char* stored; } cases[] = {
        {"01/02/1990", true, "01/02/1990"}, {"", true, ""},        {" 15/06/2001 ", true, "15/06/2001"},
        {"31/02/1990", false, nullptr},      {"1990-02-01", false, nullptr}, {"1/2/1990", false, nullptr},
        {"01/02/90", false, nullptr},        {"01.02.1990", false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        mPrompts.prompter.entries.clear();
        // Employee 9 is reset and reread before each case, so a refused case can check that the
        // name change typed alongside was not saved.
        Exec(QStringLiteral("update bv_personne set date_n=null, nom_fr='AVANT' where matricule=9"));
        mDb.db_bv_personne.Refresh();
        TPosteEdit edit(mDb, 9, false);
        ASSERT_TRUE(edit.Begin());
        EXPECT_TRUE(edit.SetText(QStringLiteral("nom_fr"), QStringLiteral("APRES")));
        EXPECT_TRUE(edit.SetText(QStringLiteral("date_n"), QLatin1String(c.typed)));
        QString column;
        EXPECT_EQ(edit.CanFinish(&column), c.accepted);
        // Finish agrees with CanFinish: a refused date saves nothing.
        EXPECT_EQ(edit.Finish(true), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(Text(9, "date_n"), QLatin1String(c.stored));
            EXPECT_TRUE(mPrompts.prompter.entries.empty());
        } else {
            EXPECT_EQ(column, QStringLiteral("date_n"));
            EXPECT_EQ(Text(9, "nom_fr"), QStringLiteral("AVANT"));  // nothing saved
            ASSERT_FALSE(mPrompts.prompter.entries.empty());
            EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith(QStringLiteral("Date de naissance invalide")));
            EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(QStringLiteral("jj/mm/aaaa")));
        }
    }
    // A date stored earlier in another form is left alone when it is not retyped.
    TPosteEdit edit(mDb, 8, false);
    ASSERT_TRUE(edit.Begin());
    EXPECT_TRUE(edit.SetText(QStringLiteral("obs"), QStringLiteral("VU")));
    EXPECT_TRUE(edit.Finish(true));
    // Not retyped, the stored yyyy-mm-dd date is written back as it was.
    EXPECT_EQ(Text(8, "date_n"), QStringLiteral("1980-05-04"));

    // A bad date also stops the employee from being posted when the children are entered.
    TPosteEdit again(mDb, 9, false);
    ASSERT_TRUE(again.Begin());
    EXPECT_TRUE(again.SetText(QStringLiteral("DATE_RECRU"), QStringLiteral("32/01/2000")));
    QString column;
    // The bad hire date stops the employee's post, so no child can be appended; the column and the
    // latest message name that date.
    EXPECT_FALSE(again.EnterChildren(&column));
    EXPECT_FALSE(again.AppendChild());
    EXPECT_EQ(column, QStringLiteral("DATE_RECRU"));
    EXPECT_TRUE(mPrompts.prompter.Texts().last().startsWith(QStringLiteral("Date Recrutement invalide")));

    QVariant value;
    // Called without an editor, DateValue puts the given label in its message; 29/02/2020 is
    // accepted because 2020 is a leap year.
    EXPECT_FALSE(TPosteEdit::DateValue(QStringLiteral("30/02/2020"), QStringLiteral("Date Naissance"), value));
    EXPECT_TRUE(mPrompts.prompter.Texts().last().startsWith(QStringLiteral("Date Naissance invalide")));
    EXPECT_TRUE(TPosteEdit::DateValue(QStringLiteral("29/02/2020"), QStringLiteral("Date Naissance"), value));
    EXPECT_EQ(value.toDate(), QDate(2020, 2, 29));
}

TEST_F(PosteEditTest, AccountKeepsItsPlacesAndIsChecked)
{
    TPosteEdit edit(mDb, 8, false);
    ASSERT_TRUE(edit.Begin());
    // The key is computed for bank 001, agency 00101 and account 1234567890.
    const QString key = TBankRef::RIBKey(QStringLiteral("001"), QStringLiteral("00101"), QStringLiteral("1234567890"));
    // The full account is the 3-digit bank, the 5-digit agency, the 10-digit account and the key,
    // in that order.
    edit.SetRIB(QStringLiteral("001001011234567890") + key);
    EXPECT_EQ(edit.Text(QStringLiteral("RIB_COMPTE")), QStringLiteral("1234567890"));
    EXPECT_EQ(edit.RIB(), QStringLiteral("001001011234567890") + key);
    EXPECT_EQ(edit.RIBMessage(), QString());
    EXPECT_TRUE(edit.SetText(QStringLiteral("RIB_COMPTE"), QStringLiteral("123")));
    // A shorter account is padded with spaces to its 10 places: "001" + "00101" + "123" is 11
    // characters, and 7 spaces bring it to 18, so the key stays at the end.
    EXPECT_EQ(edit.RIB(), QStringLiteral("00100101123       ") + key);  // the key keeps its place
    EXPECT_EQ(edit.RIBMessage(), QStringLiteral("Numéro du compte erroné"));
    EXPECT_TRUE(edit.Finish(true));
    // The account is stored as typed, even though it is reported as wrong.
    EXPECT_EQ(Text(8, "RIB_COMPTE"), QStringLiteral("123"));
}

TEST(PosteAccountCheck, LengthsKeyPostalPaddingAndKnownAgencies)
{
    const auto key = [](const char* b, const char* a, const char* c) {
        return TBankRef::RIBKey(QLatin1String(b), QLatin1String(a), QLatin1String(c));
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bank.ref"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A reference file that knows one bank, 001, and one of its agencies, 00101.
        f.write("[#BV.ATCI.BANK.REF.INFO]\r\nVERSION=20240101\r\nAUTHOR=T\r\n[#BANQUE]\r\n001;BANQUE;;;;\r\n"
                "[#BANQUE.AGENCE]\r\n001;00101;AGENCE;;\r\n");
    }
    // The user file does not exist; the agencies come from the reference file alone.
    TBankRef reference(dir.filePath(QStringLiteral("user.ref")), file);
    ASSERT_TRUE(reference.HasAgencies());

    // Each case gives bank, agency, account, key, whether the reference is installed, and the
    // expected message (empty when accepted). Without a reference an unknown agency is accepted
    // and a short account is zero-padded before the key check; with one, codes of the wrong length
    // and unknown agencies are refused.
    const struct {
        const char *bank, *agency, *account;
        QString key;
        bool withReference;
        const char* message;
    } cases[] = {
        {"001", "00101", "0000000001", key("001", "00101", "0000000001"), true, ""},
        {"001", "00102", "0000000001", key("001", "00102", "0000000001"), true, "Coordonnée Bancaire Invalide"},
        {"001", "00102", "0000000001", key("001", "00102", "0000000001"), false, ""},
        {"000", "00000", "123", QStringLiteral("28"), false, ""},  // checked as 0000000123
        {"000", "00000", "0000000123", QStringLiteral("28"), false, ""},
        {"000", "00000", "123", QStringLiteral("27"), false, "Clé de Contrôle erronée"},
        {"000", "00000", "", key("000", "00000", "0000000000"), false, "Numéro du compte erroné"},
        {"01", "00101", "0000000001", QStringLiteral("00"), true, "Code Banque erroné"},
        {"001", "0010", "0000000001", QStringLiteral("00"), true, "Code Agence erroné"},
        {"001", "00101", "123", QStringLiteral("00"), true, "Numéro du compte erroné"},
        {"001", "00101", "0000000001", QStringLiteral("00"), true, "Clé de Contrôle erronée"},
    };
    // BankRef is global: each case sets it to the reference or to null, and the saved pointer is
    // put back after the loop.
    TBankRef* const saved = BankRef;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bank) + " " + c.agency + " " + c.account);
        BankRef = c.withReference ? &reference : nullptr;
        EXPECT_EQ(TPosteEdit::CheckAccount(QLatin1String(c.bank), QLatin1String(c.agency), QLatin1String(c.account), c.key),
                  QString::fromUtf8(c.message));
    }
    BankRef = saved;
}

} // namespace
