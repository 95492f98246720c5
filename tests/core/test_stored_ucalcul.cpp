// Stored computations: the base-216 packing, saving, reloading and deleting.
#include "test_ucalcul_fixture.h"

#include "common/BVLib.h"
#include "platform/db/Database.h"

#include <algorithm>
#include <set>

using fixture::CalculTest;

namespace {

QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

} // namespace

TEST(Base216, PacksCodesAndAmounts)
{
    struct Case {
        qint64 value;
        int width;
        QByteArray bytes;
    };
    const Case cases[] = {
        {401, 2, Bytes({0x29, 0xE1})},
        {3, 2, QByteArray("(+")},
        {0, 2, QByteArray("((")},
        {46655, 2, Bytes({0xFF, 0xFF})},
        {MontantEnCentimes(1234.56), 4, Bytes({0x28, 0x2A, 0xB3, 0xA0})},
        {MontantEnCentimes(0.004), 4, QByteArray("((((")},
        {MontantEnCentimes(21767823.35), 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {Base216MaxCentimes, 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(EncodeBase216(c.value, c.width), c.bytes);
        bool ok = false;
        EXPECT_EQ(DecodeBase216(c.bytes, &ok), c.value);
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(MontantEnCentimes(1234.56), 123456);
    EXPECT_EQ(MontantEnCentimes(21767823.35), Base216MaxCentimes);
    EXPECT_EQ(MontantEnCentimes(0.125), 12);  // 12.5 centimes: half to even
    EXPECT_EQ(MontantEnCentimes(0.375), 38);

    // Values that the fields cannot hold.
    EXPECT_TRUE(EncodeBase216(-1, 4).isEmpty());
    EXPECT_TRUE(EncodeBase216(MontantEnCentimes(21767823.36), 4).isEmpty());
    EXPECT_TRUE(EncodeBase216(46656, 2).isEmpty());
}

TEST(Base216, DecodingTrimsBlanksAndControlsOnly)
{
    struct Case {
        QByteArray field;
        qint64 value;
        bool ok;
    };
    const Case cases[] = {
        {Bytes({' ', ' ', 0x29, 0xE1, ' '}), 401, true},  // padded by the database
        {Bytes({'\t', 0x29, 0xE1, '\r', '\n', 0}), 401, true},
        {Bytes({0xA0}), 120, true},  // no-break space of the code page: a digit
        {Bytes({'(', 0xA0, ' '}), 120, true},
        {Bytes({0x7F}), 87, true},
        {QByteArray("((((("), 0, true},
        {QByteArray(), 0, false},
        {QByteArray("   "), 0, false},
        {QByteArray("(')"), 0, false},  // a byte below the digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toHex().toStdString());
        bool ok = !c.ok;
        EXPECT_EQ(DecodeBase216(c.field, &ok), c.value);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST_F(CalculTest, EveryDigitSurvivesTheDatabase)
{
    QByteArray all;
    for (int d = 0; d < 216; ++d)
        all.append(char(40 + d));
    QByteArray reversed = all;  // ends on "(" and starts on byte 255
    std::reverse(reversed.begin(), reversed.end());
    Database& db = mDb->Db();
    db.Execute(QStringLiteral("insert into bv_personne_traitement_detail values(100,0,1,30,0,%1,%2)")
                   .arg(SQLQuote(PackedBytesToText(all)), SQLQuote(PackedBytesToText(reversed))));
    auto q = mDb->GetQuery(QStringLiteral("select * from bv_personne_traitement_detail"));
    ASSERT_TRUE(q && !q->IsEmpty());
    EXPECT_EQ(PackedTextToBytes(q->Str(QStringLiteral("rub1"))), all);
    EXPECT_EQ(PackedTextToBytes(q->Str(QStringLiteral("rub2"))), reversed);
    for (int d = 0; d < 216; ++d) {
        bool ok = false;
        EXPECT_EQ(DecodeBase216(PackedTextToBytes(q->Str(QStringLiteral("rub1"))).mid(d, 1), &ok), d);
        EXPECT_TRUE(ok);
    }
}

namespace {

// The rows of the tables that a save or a deletion touches, as text.
QStringList Contenu(Tfdb& db)
{
    QStringList out;
    for (const char* sql :
         {"select * from bv_personne order by matricule", "select * from bv_situations order by 1, 2",
          "select * from bv_personne_traitement order by 1, 2",
          "select * from bv_personne_traitement_detail order by 1, 2, 3"}) {
        auto q = db.GetQuery(QString::fromLatin1(sql));
        if (!q)
            continue;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList row;
            for (int c = 0; c < q->Columns().size(); ++c)
                row << q->Value(c).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

int Entier(Tfdb& db, const QString& sql)
{
    auto q = db.GetQuery(sql);
    return (q && !q->IsEmpty()) ? q->Value(0).toInt() : -1;
}

} // namespace

class StoredTest : public CalculTest {
protected:
    int Lignes(const QString& table, const QString& where = QString())
    {
        return Entier(*mDb, QStringLiteral("select count(*) from %1 where matricule=100 %2").arg(table, where));
    }
    int Indicateur(const char* column)
    {
        return Entier(*mDb, QStringLiteral("select %1 from bv_personne where matricule=100").arg(QLatin1String(column)));
    }
    /// Saves with the operator answering Yes; true when saved.
    bool Enregistrer(TTraitement& t)
    {
        mPrompter.prompter.Answer(MsgAnswer::Yes);
        return t.Enregistrer();
    }
    std::unique_ptr<TTraitement> RappelDeuxPeriodes()
    {
        auto t = Calcul(TypePayeRappel);
        SetPeriode(*t, QDate(2007, 11, 15), 136);
        EXPECT_EQ(t->DetailCount(), 2);
        return t;
    }
    /// The fixture's database as seeded, with its pay model and data sets read again.
    void Reinitialise()
    {
        mDb->Db().ExecuteScript(QString::fromUtf8(fixture::kSeed));
        NouveauModele();
        for (KeyedTable* table : mDb->DataSets())
            table->Refresh();
    }
    /// The pay model built again (after the pay-scale periods changed).
    void NouveauModele()
    {
        mModel.reset();
        mModel = std::make_unique<TPayeInf>(*mDb);
    }
    /// A run of `type` from `du` for `nj` days in mode `automatic` (a back pay with echelon 3
    /// on the former side), computed, in one detail.
    std::unique_ptr<TTraitement> UnDetail(int type, const QDate& du, int nj, int automatic)
    {
        auto t = Calcul(type);
        t->BeginUpdate();
        TParametresData p = t->Parametres->Data;
        p.periode_du = du;
        p.nj = nj;
        p.automatic = automatic;
        t->Parametres->SetData(p);
        if (type == TypePayeRappel)
            SetSituation(*t, 2, [](TSituationData& d) { d.echelon = 3; });
        t->EndUpdate();
        EXPECT_EQ(t->DetailCount(), 1);
        return t;
    }
    int Messages() const
    {
        int n = 0;
        for (const auto& e : mPrompter.prompter.entries)
            n += e.buttons == MsgButtons::Ok;
        return n;
    }
};

TEST_F(StoredTest, ManualLineSurvivesSaveAndReload)
{
    auto t = Calcul(TypePayeTraitement);
    t->GetDetail(0)->FindLigne(799)->Montant[1] = 1234.56;
    t->Calculer();
    ASSERT_TRUE(Enregistrer(*t));
    ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompter.prompter.entries[0].title, QStringLiteral("Enregistrer"));
    EXPECT_EQ(mPrompter.prompter.entries[0].text,
              QStringLiteral(" Voulez-vous confirmer l'enregistrement des modifications    ?     "));
    EXPECT_FALSE(t->IsNew);
    EXPECT_FALSE(t->Modified());
    EXPECT_EQ(Indicateur("paye_trait"), 1);
    EXPECT_EQ(Indicateur("paye_rappel"), 0);
    EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement"), QStringLiteral("and num_situation=0")), 1);
    EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement_detail"),
                     QStringLiteral("and num_situation=0 and periode_bareme=11")),
              1);
    // Nothing changed: saving again asks nothing.
    EXPECT_FALSE(t->Enregistrer());
    EXPECT_EQ(mPrompter.prompter.entries.size(), 1u);

    auto again = Calcul(TypePayeTraitement);
    EXPECT_FALSE(again->IsNew);
    EXPECT_FALSE(again->Modified());
    EXPECT_EQ(M(*again, 799), 1234.56);
    for (size_t j = 0; j < t->Lignes.size(); ++j)
        EXPECT_EQ(again->Lignes[j]->Montant[1], t->Lignes[j]->Montant[1]) << again->Lignes[j]->Code();
}

TEST_F(StoredTest, StoredPackedStrings)
{
    auto t = Calcul(TypePayeTraitement);
    t->GetDetail(0)->FindLigne(799)->Montant[1] = 0.004;  // written although it rounds to 0
    t->Calculer();
    ASSERT_TRUE(Enregistrer(*t));
    auto q = mDb->GetQuery(QStringLiteral("select * from bv_personne_traitement_detail"));
    ASSERT_EQ(q->RecordCount(), 1);
    const QByteArray rub1 = PackedTextToBytes(q->Str(QStringLiteral("rub1")));
    const QByteArray rub2 = PackedTextToBytes(q->Str(QStringLiteral("rub2")));
    ASSERT_EQ(rub2.size(), 2 * rub1.size());
    // Codes in line order, with their amounts: base salary first, the net last.
    EXPECT_EQ(rub1.left(2), EncodeBase216(401, 2));
    EXPECT_EQ(rub2.left(4), EncodeBase216(1800000, 4));
    EXPECT_EQ(rub1.right(2), EncodeBase216(1, 2));
    const int k = rub1.indexOf(EncodeBase216(799, 2));
    ASSERT_GE(k, 0);
    EXPECT_EQ(rub2.mid(2 * k, 4), QByteArray("(((("));
    EXPECT_EQ(q->Int(QStringLiteral("nj")), 30);
    EXPECT_EQ(q->Int(QStringLiteral("nj_absence")), 0);

    // A column whose lines are all 0 stores empty strings.
    SetSituation(*t, 1, [](TSituationData& d) { d.Etat = 3; });
    t->GetDetail(0)->FindLigne(799)->Montant[1] = 0;
    ASSERT_TRUE(Enregistrer(*t));
    q = mDb->GetQuery(QStringLiteral("select * from bv_personne_traitement_detail"));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->Str(QStringLiteral("rub1"), QStringLiteral("x")), QString());
    EXPECT_EQ(q->Str(QStringLiteral("rub2"), QStringLiteral("x")), QString());
}

TEST_F(StoredTest, ManualRunSurvivesSaveAndReload)
{
    auto t = Calcul(TypePayeTraitement);
    TParametresData p = t->Parametres->Data;
    p.automatic = 1;
    p.obs = QStringLiteral("saisie l'été");
    t->Parametres->SetData(p);
    t->GetDetail(0)->FindLigne(401)->Montant[1] = 20000.5;
    t->Calculer();
    const double net = Total(*t, 1);
    ASSERT_TRUE(Enregistrer(*t));

    auto again = Calcul(TypePayeTraitement);
    EXPECT_EQ(again->Parametres->Data.automatic, 1);
    EXPECT_EQ(again->Parametres->Data.obs, QStringLiteral("saisie l'été"));
    EXPECT_EQ(M(*again, 401), 20000.5);
    EXPECT_EQ(Total(*again, 1), net);
    EXPECT_FALSE(again->Modified());
}

TEST_F(StoredTest, BackPayOverTwoPeriodsStoresAndReloadsBothDetails)
{
    auto t = RappelDeuxPeriodes();
    SetSituation(*t, 2, [](TSituationData& d) { d.echelon = 3; });
    TLigneRubrique* l = t->FindDetail(7)->FindLigne(799);
    l->Montant[1] = 10.5;
    l->Montant[2] = 4.25;
    t->Calculer();
    ASSERT_TRUE(Enregistrer(*t));
    EXPECT_EQ(Indicateur("paye_rappel"), 1);
    EXPECT_EQ(Indicateur("paye_trait"), 0);

    // Two computation rows with the same values.
    auto q = mDb->GetQuery(QStringLiteral("select * from bv_personne_traitement order by num_situation"));
    ASSERT_EQ(q->RecordCount(), 2);
    QStringList rows;
    for (q->First(); !q->Eof(); q->Next()) {
        EXPECT_EQ(q->Int(QStringLiteral("num_situation")), q->RecNo() + 1);
        EXPECT_EQ(q->Int(QStringLiteral("nj")), 136);
        EXPECT_EQ(q->Str(QStringLiteral("periode_du")), QStringLiteral("15/11/2007"));
        rows << q->Str(QStringLiteral("periode_au")) + q->Str(QStringLiteral("note"));
    }
    EXPECT_EQ(rows[0], rows[1]);
    // Detail rows for both situations and both periods; both situations stored.
    EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement_detail")), 4);
    EXPECT_EQ(Lignes(QStringLiteral("bv_situations")), 2);

    auto again = Calcul(TypePayeRappel);
    ASSERT_EQ(again->DetailCount(), 2);
    EXPECT_EQ(again->GetSituation(2)->Data.echelon, 3);
    EXPECT_EQ(again->FindDetail(6)->ParametresDetail->Data.nj, 46);
    EXPECT_EQ(again->FindDetail(7)->FindLigne(799)->Montant[1], 10.5);
    EXPECT_EQ(again->FindDetail(7)->FindLigne(799)->Montant[2], 4.25);
    for (size_t j = 0; j < t->Lignes.size(); ++j)
        for (size_t c = 1; c <= 3; ++c)
            EXPECT_DOUBLE_EQ(again->Lignes[j]->Montant[c], t->Lignes[j]->Montant[c]);
    EXPECT_FALSE(again->Modified());
}

TEST_F(StoredTest, SaveWritesEveryDetailAfterAPeriodWasAddedUnderIt)
{
    // March 2025 is stored in period 11, with 1500.00 typed on line 799; then a pay-scale
    // period 12 starts on 01/03/2025 (on the same grid, so no amount changes). Reopened, the
    // computation lies in period 12: a save that changes only the function grade must write
    // its details there, and the period 11 rows go.
    struct Case {
        int type;
        const char* situations;  // the stored situation numbers
        int rows;
    };
    const Case cases[] = {{TypePayeTraitement, "(0)", 1}, {TypePayeRappel, "(1, 2)", 2}};
    for (const Case& c : cases) {
        auto t = Calcul(c.type);
        SetPeriode(*t, QDate(2025, 3, 1), 30);
        t->GetDetail(0)->FindLigne(799)->Montant[1] = 1500.00;
        t->Calculer();
        ASSERT_TRUE(Enregistrer(*t));
    }
    mDb->Db().ExecuteScript(QStringLiteral(
        "update bv_periode_bareme set dfin='28/02/2025' where periode_bareme=11;"
        "insert into bv_periode_bareme (periode_bareme, ddebut, dfin) values (12, '01/03/2025', '31/12/9999');"));
    mModel.reset();
    mModel = std::make_unique<TPayeInf>(*mDb);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString situations = QStringLiteral("and num_situation in ") + QLatin1String(c.situations);
        auto t = Calcul(c.type);
        ASSERT_EQ(t->DetailCount(), 1);
        ASSERT_EQ(t->GetDetail(0)->periode_bareme, 12);
        const double net = Total(*t, 1);
        SetSituation(*t, 1, [](TSituationData& d) { d.grade_fonction = 9002; });
        EXPECT_EQ(Total(*t, 1), net);
        ASSERT_TRUE(Enregistrer(*t));
        EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement_detail"), situations), c.rows);
        EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement_detail"), situations + " and periode_bareme=12"),
                  c.rows);

        auto again = Calcul(c.type);
        EXPECT_FALSE(again->Modified());
        EXPECT_EQ(again->GetSituation(1)->Data.grade_fonction, 9002);
        EXPECT_EQ(Total(*again, 1), net);
        EXPECT_EQ(M(*again, 799), 1500.00);
    }
}

TEST_F(StoredTest, ShorteningDeletesTheOtherPeriodsRows)
{
    auto t = RappelDeuxPeriodes();
    ASSERT_TRUE(Enregistrer(*t));
    EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement_detail"), QStringLiteral("and periode_bareme=7")), 2);
    SetPeriode(*t, QDate(2007, 11, 15), 30);
    ASSERT_EQ(t->DetailCount(), 1);
    ASSERT_TRUE(Enregistrer(*t));
    EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement_detail"), QStringLiteral("and periode_bareme=7")), 0);
    EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement_detail"), QStringLiteral("and periode_bareme=6")), 2);
    auto again = Calcul(TypePayeRappel);
    EXPECT_EQ(again->DetailCount(), 1);
    EXPECT_EQ(again->Parametres->Data.nj, 30);
}

TEST_F(StoredTest, WhatIsNeverStored)
{
    const QStringList avant = Contenu(*mDb);
    // The comparative sheet.
    auto c = Calcul(TypePayeCompare);
    EXPECT_FALSE(c->Enregistrer());
    EXPECT_FALSE(c->Supprimer());
    EXPECT_TRUE(mPrompter.prompter.entries.empty());  // not even asked
    // The operator says No.
    auto t = Calcul(TypePayeTraitement);
    mPrompter.prompter.Answer(MsgAnswer::No);
    EXPECT_FALSE(t->Enregistrer());
    EXPECT_TRUE(t->Modified());
    EXPECT_EQ(Contenu(*mDb), avant);
}

TEST_F(StoredTest, AmountsThatCannotBePackedRefuseTheWholeSave)
{
    struct Case {
        double montant;
        bool stored;
    };
    const Case cases[] = {{-5.0, false}, {21767823.36, false}, {21767823.35, true}, {-0.004, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.montant);
        mPrompter.prompter.entries.clear();
        auto t = Calcul(TypePayeRappel);
        t->GetDetail(0)->FindLigne(799)->Montant[2] = c.montant;
        const QStringList avant = Contenu(*mDb);
        mPrompter.prompter.Answer(MsgAnswer::Yes);
        EXPECT_EQ(t->Enregistrer(), c.stored);
        if (c.stored) {
            EXPECT_NE(Contenu(*mDb), avant);
            auto again = Calcul(TypePayeRappel);
            EXPECT_EQ(M(*again, 799, 2), Round2(c.montant) + 0.0);
        } else {
            EXPECT_EQ(Contenu(*mDb), avant);
            EXPECT_TRUE(t->IsNew);
            ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);  // no question, one message
            EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains(QStringLiteral("rubrique 799 (Retenue saisie)")))
                << mPrompter.prompter.entries[0].text.toStdString();
        }
        mDb->Db().Execute(QStringLiteral("delete from bv_personne_traitement"));
        mDb->Db().Execute(QStringLiteral("delete from bv_personne_traitement_detail"));
    }
}

TEST_F(StoredTest, FailedSaveLeavesEverythingAsItWas)
{
    auto t = RappelDeuxPeriodes();
    t->FindDetail(7)->FindLigne(799)->Montant[1] = 77;
    // The second detail's insert fails.
    mDb->Db().Execute(QStringLiteral(
        "create trigger panne before insert on bv_personne_traitement_detail "
        "when new.periode_bareme = 7 begin select raise(abort, 'disque plein'); end"));
    const QStringList avant = Contenu(*mDb);
    EXPECT_FALSE(Enregistrer(*t));
    EXPECT_EQ(Contenu(*mDb), avant);
    EXPECT_TRUE(t->IsNew);
    EXPECT_TRUE(t->Modified());
    EXPECT_TRUE(t->GetSituation(1)->FromDefault);
    EXPECT_EQ(t->FindDetail(7)->FindLigne(799)->Montant[1], 77.0);
    EXPECT_EQ(Messages(), 1);
    // What failed in French first; the engine's words after, for support.
    const QString message = mPrompter.prompter.entries.back().text;
    EXPECT_TRUE(message.startsWith(QStringLiteral("Le calcul « Rappel » du poste %1 n'a pas pu être enregistré. "
                                                  "Rien n'a été modifié dans la base de données.")
                                       .arg(t->matricule)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("8888888888888 disque plein")));

    // Once the cause is gone the same calculation saves whole.
    mDb->Db().Execute(QStringLiteral("drop trigger panne"));
    EXPECT_TRUE(Enregistrer(*t));
    EXPECT_EQ(Lignes(QStringLiteral("bv_situations")), 2);
    EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement_detail")), 4);
    EXPECT_EQ(Indicateur("paye_rappel"), 1);
}

TEST_F(StoredTest, NothingIsSavedForAnEmployeeDeletedByAnotherWorkbench)
{
    for (int typePaye : {TypePayeTraitement, TypePayeRappel, TypePayePrime}) {
        SCOPED_TRACE(typePaye);
        mPrompter.prompter.entries.clear();
        auto t = Calcul(typePaye);
        ASSERT_NE(t, nullptr);
        SetPeriode(*t, t->Parametres->Data.periode_du, t->Parametres->Data.nj, 4);
        {
            // Another workbench deletes the employee after this one read it.
            Database other;
            ASSERT_TRUE(other.Open(mDb->Db().FileName()));
            other.Execute(QStringLiteral("delete from bv_personne where matricule=100"));
        }
        const QStringList avant = Contenu(*mDb);
        EXPECT_FALSE(Enregistrer(*t));
        EXPECT_EQ(Contenu(*mDb), avant);
        for (const char* table : {"bv_situations", "bv_personne_traitement", "bv_personne_traitement_detail"})
            EXPECT_EQ(Lignes(QLatin1String(table)), 0) << table;
        EXPECT_TRUE(t->IsNew);
        ASSERT_EQ(Messages(), 1);
        const QString message = mPrompter.prompter.entries.back().text;
        EXPECT_TRUE(message.contains(QStringLiteral("Le poste 100 n'existe plus dans la base de données")))
            << message.toStdString();
        // The employee comes back for the next pay kind.
        mDb->Db().ExecuteScript(QString::fromUtf8(fixture::kSeed));
        for (KeyedTable* table : mDb->DataSets())
            table->Refresh();
    }
}

TEST_F(StoredTest, AStoredComputationThatCannotBeReadIsNeverReplacedByAFreshRun)
{
    for (int typePaye : {TypePayeTraitement, TypePayeRappel, TypePayePrime}) {
        SCOPED_TRACE(typePaye);
        double net = 0;
        {
            auto t = Calcul(typePaye);
            SetPeriode(*t, t->Parametres->Data.periode_du, t->Parametres->Data.nj, 4);
            ASSERT_TRUE(Enregistrer(*t));
            net = Total(*t, 1);
        }
        const QStringList avant = Contenu(*mDb);
        mPrompter.prompter.entries.clear();
        {
            fixture::LockedByAnother lock(mDb->Db());
            // A document gets the failure, not a fresh run.
            EXPECT_THROW(CreateTraitement(100, typePaye), DbError);
            // A screen's calculation knows it is not the stored one, and will not store it.
            TTraitement t(100, typePaye);
            EXPECT_TRUE(t.Found);
            EXPECT_TRUE(t.ErreurLecture.startsWith(QStringLiteral("Impossible de lire ")))
                << t.ErreurLecture.toStdString();
            EXPECT_TRUE(t.ErreurLecture.contains(QStringLiteral("du poste 100 dans la base de données : ")));
            mPrompter.prompter.Answer(MsgAnswer::Yes);
            EXPECT_FALSE(t.Enregistrer());
            ASSERT_EQ(Messages(), 1);
        }
        EXPECT_EQ(Contenu(*mDb), avant);
        // Read again once the file is free: the stored run.
        auto relu = Calcul(typePaye);
        EXPECT_FALSE(relu->IsNew);
        EXPECT_EQ(Total(*relu, 1), net);
    }
}

TEST_F(StoredTest, Supprimer)
{
    auto t = RappelDeuxPeriodes();
    t->FindDetail(6)->FindLigne(799)->Montant[1] = 12;
    t->Calculer();
    ASSERT_TRUE(Enregistrer(*t));
    const QStringList stocke = Contenu(*mDb);

    // No (also the default answer) changes nothing.
    mPrompter.prompter.entries.clear();
    EXPECT_FALSE(t->Supprimer());
    ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompter.prompter.entries[0].title, QStringLiteral("Supprimer"));
    EXPECT_EQ(mPrompter.prompter.entries[0].text,
              QStringLiteral(" Voulez-vous confirmer la suppression du Rappel      ?     "));
    mPrompter.prompter.Answer(MsgAnswer::No);
    EXPECT_FALSE(t->Supprimer());
    EXPECT_EQ(Contenu(*mDb), stocke);

    mPrompter.prompter.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(t->Supprimer());
    EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement")), 0);
    EXPECT_EQ(Lignes(QStringLiteral("bv_situations")), 0);
    EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement_detail")), 0);
    EXPECT_EQ(Indicateur("paye_rappel"), 0);

    auto again = Calcul(TypePayeRappel);
    EXPECT_TRUE(again->IsNew);
    EXPECT_EQ(again->Parametres->Data.nj, 30);
    for (const auto& d : again->Details)
        EXPECT_EQ(d->FindLigne(799)->Montant[1], 0.0);
}

TEST_F(StoredTest, FailedDeletionLeavesEverythingAsItWas)
{
    auto t = RappelDeuxPeriodes();
    ASSERT_TRUE(Enregistrer(*t));
    const QStringList stocke = Contenu(*mDb);
    // The detail rows are deleted last: their failure must bring back the others.
    mDb->Db().Execute(QStringLiteral(
        "create trigger panne before delete on bv_personne_traitement_detail "
        "begin select raise(abort, 'base verrouillee'); end"));
    mPrompter.prompter.entries.clear();
    mPrompter.prompter.Answer(MsgAnswer::Yes);
    EXPECT_FALSE(t->Supprimer());
    EXPECT_EQ(Contenu(*mDb), stocke);
    EXPECT_EQ(Indicateur("paye_rappel"), 1);
    EXPECT_FALSE(t->IsNew);
    EXPECT_EQ(Messages(), 1);
    EXPECT_TRUE(mPrompter.prompter.entries.back().text.contains(QStringLiteral("base verrouillee")));
}

namespace {

// Rows of an open data set as text in its order: those of employee `m`, or (`others`) those
// of every other employee.
QStringList DataSetRows(const KeyedTable& t, int m, bool others = false)
{
    QStringList out;
    const int matricule = t.FieldIndex(QStringLiteral("matricule"));
    for (int r = 0; r < t.RecordCount(); ++r) {
        if ((t.ValueAt(r, matricule).toInt() == m) == others)
            continue;
        QStringList row;
        for (int c = 0; c < t.ColumnCount(); ++c)
            row << t.ValueAt(r, c).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

QStringList StoredRows(Tfdb& db, const KeyedTable& t, int m)
{
    QStringList out;
    auto q = db.GetQuery(QStringLiteral("select * from %1 where matricule=%2 order by %3")
                             .arg(t.TableName())
                             .arg(m)
                             .arg(t.IndexFields().join(QLatin1Char(','))));
    for (q->First(); q && !q->Eof(); q->Next()) {
        QStringList row;
        for (int c = 0; c < q->Columns().size(); ++c)
            row << q->Value(c).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

TEST_F(StoredTest, OpenDataSetsFollowTheSavedAndDeletedRowsOfTheEmployeeOnly)
{
    // Two other employees, before and after 100 in key order, with every kind stored.
    Database& db = mDb->Db();
    for (int m : {50, 150}) {
        db.ExecuteScript(QStringLiteral("create temp table copie as select * from bv_personne where matricule=100;"
                                        "update copie set matricule=%1, paye_trait=1, paye_rappel=1, paye_prime=1;"
                                        "insert into bv_personne select * from copie; drop table copie;")
                             .arg(m));
        for (int n : {0, 1, 2, 3}) {
            db.Execute(QStringLiteral("insert into bv_personne_traitement values(%1,%2,30,0,'01/06/2007',"
                                      "'30/06/2007',0,0,'')").arg(m).arg(n));
            for (int p : {6, 7})
                db.Execute(QStringLiteral("insert into bv_personne_traitement_detail values(%1,%2,%3,30,0,'(+','((((')")
                               .arg(m).arg(n).arg(p));
        }
    }
    for (KeyedTable* t : mDb->DataSets())
        t->Close();
    OpenTables();
    KeyedTable& calculs = mDb->db_bv_personne_traitement;
    KeyedTable& details = mDb->db_bv_personne_traitement_detail;
    KeyedTable& employes = mDb->db_bv_personne;
    ASSERT_TRUE(details.FindKey({150, 1, 7}));
    ASSERT_TRUE(calculs.FindKey({50, 3}));
    auto autres = [&] { return (DataSetRows(calculs, 100, true) + DataSetRows(details, 100, true)).join('\n').toStdString(); };
    auto de100 = [&](const KeyedTable& t) { return DataSetRows(t, 100).join('\n').toStdString(); };
    auto stocke = [&](const KeyedTable& t) { return StoredRows(*mDb, t, 100).join('\n').toStdString(); };
    const std::string avant = autres();
    // Only employee 100's rows are read again: a row written behind the data sets for
    // another employee stays unseen.
    db.Execute(QStringLiteral("update bv_personne_traitement set obs='ailleurs' where matricule=150"));

    auto rappel = RappelDeuxPeriodes();
    auto traitement = Calcul(TypePayeTraitement);
    const struct {
        const char* what;
        std::function<bool()> action;
        int rows;  // computation rows of employee 100 afterwards
    } steps[] = {
        {"monthly salary saved", [&] {
             traitement->FindLigne(799)->Montant[1] = 12;
             traitement->Calculer();
             return Enregistrer(*traitement);
         }, 1},
        {"back pay over two periods saved", [&] { return Enregistrer(*rappel); }, 3},
        {"back pay shortened to one period", [&] {
             SetPeriode(*rappel, QDate(2007, 11, 15), 30);
             return Enregistrer(*rappel);
         }, 3},
        {"back pay deleted", [&] {
             mPrompter.prompter.Answer(MsgAnswer::Yes);
             return rappel->Supprimer();
         }, 1},
        {"monthly salary deleted", [&] {
             mPrompter.prompter.Answer(MsgAnswer::Yes);
             return traitement->Supprimer();
         }, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.action());
        EXPECT_EQ(DataSetRows(calculs, 100).size(), step.rows);
        EXPECT_EQ(de100(calculs), stocke(calculs));
        EXPECT_EQ(de100(details), stocke(details));
        EXPECT_EQ(de100(employes), stocke(employes));  // pay-kind flags
        EXPECT_EQ(autres(), avant);
        EXPECT_EQ(details.CurrentKey(), (QVariantList{qint64(150), qint64(1), qint64(7)}));
        EXPECT_EQ(calculs.CurrentKey(), (QVariantList{qint64(50), qint64(3)}));
    }
}

namespace {

struct Saisie {
    int code;
    double c1, c2;
};

struct Repris {
    int periode;
    int nj;
    int code;
    double c1, c2;
};

// Period 11 ends on 28/02/2025 and period 12, on the same grid, starts on 01/03/2025.
const char* kPeriodeAjoutee =
    "update bv_periode_bareme set dfin='28/02/2025' where periode_bareme=11;"
    "insert into bv_periode_bareme (periode_bareme, ddebut, dfin) values (12, '01/03/2025', '31/12/9999');";

} // namespace

TEST_F(StoredTest, TypedAmountsFollowTheirDaysIntoAPayScalePeriodAddedLater)
{
    // Stored in period 11, then a pay-scale period 12 is added from 01/03/2025. A stored
    // detail whose days now all lie in another period gives its typed amounts to that
    // period's detail; one whose days now lie in two periods shares them by the days each
    // holds. Either way the computation reopens modified, with a notice for the operator.
    struct Case {
        const char* what;
        int type;
        QDate du;
        int nj;
        int automatic;
        std::vector<Saisie> saisies;
        std::vector<Repris> repris;
        QStringList avis;
    };
    const Case cases[] = {
        {"manual back pay, April to June", TypePayeRappel, QDate(2025, 4, 1), 90, 1,
         {{401, 54000.00, 50000.00}, {799, 1500.00, 0.00}},
         {{12, 90, 401, 54000.00, 50000.00}, {12, 90, 799, 1500.00, 0.00}},
         {"Les montants de la période barème 11 (du 01/04/2025 au 30/06/2025, 90 jours) sont reportés "
          "sur la période barème 12."}},
        {"manual bonus, second quarter", TypePayePrime, QDate(2025, 4, 1), 90, 1,
         {{407, 20000.00, 0.00}},
         {{12, 90, 407, 20000.00, 0.00}},
         {"Les montants de la période barème 11 (du 01/04/2025 au 30/06/2025, 90 jours) sont reportés "
          "sur la période barème 12."}},
        // 60 of the 180 days stay in period 11: 300.00 x 60 / 180 = 100.00 and 100.00 x 60 / 180
        // = 33.33 stay there, period 12 takes the rest (200.00 and 66.67).
        {"back pay, first half year", TypePayeRappel, QDate(2025, 1, 1), 180, 0,
         {{799, 300.00, 100.00}},
         {{11, 60, 799, 100.00, 33.33}, {12, 120, 799, 200.00, 66.67}},
         {"Les montants saisis de la période barème 11 sont répartis : 60 jours sur la période 11, 120 jours "
          "sur la période 12."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reinitialise();
        double netStocke = 0;
        {
            auto t = UnDetail(c.type, c.du, c.nj, c.automatic);
            ASSERT_EQ(t->DetailCount(), 1);
            for (const Saisie& s : c.saisies) {
                TLigneRubrique* l = t->GetDetail(0)->FindLigne(s.code);
                l->Montant[1] = s.c1;
                l->Montant[2] = s.c2;
            }
            t->Calculer();
            netStocke = Total(*t, 1, 3);
            ASSERT_NE(netStocke, 0.0);
            ASSERT_TRUE(Enregistrer(*t));
        }
        mDb->Db().ExecuteScript(QString::fromLatin1(kPeriodeAjoutee));
        NouveauModele();
        mPrompter.prompter.entries.clear();

        auto t = Calcul(c.type);
        for (const Repris& r : c.repris) {
            SCOPED_TRACE(testing::Message() << r.periode << " " << r.code);
            const TTraitement_detail* d = t->FindDetail(r.periode);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->ParametresDetail->Data.nj, r.nj);
            EXPECT_EQ(d->FindLigne(r.code)->Montant[1], r.c1);
            EXPECT_EQ(d->FindLigne(r.code)->Montant[2], r.c2);
        }
        std::set<int> periodes;
        for (const Repris& r : c.repris)
            periodes.insert(r.periode);
        EXPECT_EQ(t->DetailCount(), int(periodes.size()));
        if (c.automatic == 1) {
            // Only typed amounts feed the pay: the same net on the same grid.
            EXPECT_DOUBLE_EQ(Total(*t, 1, 3), netStocke);
        }
        // Marked modified, with a notice naming the periods and both nets; no box from
        // the calculation itself.
        EXPECT_TRUE(t->Modified());
        EXPECT_TRUE(mPrompter.prompter.entries.empty());
        const QString avis = t->AvisPeriodes;
        for (const QString& ligne : c.avis)
            EXPECT_TRUE(avis.contains(ligne)) << avis.toStdString();
        EXPECT_TRUE(avis.contains(QStringLiteral("Net enregistré : %1").arg(FormatAmount(netStocke))))
            << avis.toStdString();
        EXPECT_TRUE(avis.contains(QStringLiteral("net recalculé : %1").arg(FormatAmount(Total(*t, 1, 3)))))
            << avis.toStdString();

        // Once saved, the new split is the stored one.
        const double net = Total(*t, 1, 3);
        ASSERT_TRUE(Enregistrer(*t));
        EXPECT_TRUE(t->AvisPeriodes.isEmpty());
        auto again = Calcul(c.type);
        EXPECT_FALSE(again->Modified());
        EXPECT_TRUE(again->AvisPeriodes.isEmpty());
        EXPECT_EQ(Total(*again, 1, 3), net);
        for (const Repris& r : c.repris)
            EXPECT_EQ(again->FindDetail(r.periode)->FindLigne(r.code)->Montant[1], r.c1);
    }
}

TEST_F(StoredTest, AnOldOneDayDetailOnAThirtyFirstGivesItsAmountsToTheNextDay)
{
    // A back pay from 31/12/2007 for 30 days once stored a 1-day detail in period 6 for the
    // 31st, which counts no day: its typed 100.00 goes to period 7, which holds the run's
    // first day that counts (01/01/2008), beside the 50.00 typed there.
    {
        auto t = Calcul(TypePayeRappel);
        SetPeriode(*t, QDate(2007, 12, 31), 30);
        ASSERT_EQ(t->DetailCount(), 1);
        ASSERT_EQ(t->GetDetail(0)->periode_bareme, 7);
        t->GetDetail(0)->FindLigne(799)->Montant[1] = 50.00;
        t->Calculer();
        ASSERT_TRUE(Enregistrer(*t));
    }
    for (int situation : {1, 2}) {
        const QByteArray montant = situation == 1 ? EncodeBase216(10000, 4) : QByteArray();
        const QByteArray code = situation == 1 ? EncodeBase216(799, 2) : QByteArray();
        mDb->Db().Execute(QStringLiteral("insert into bv_personne_traitement_detail values(100,%1,6,1,0,%2,%3)")
                              .arg(situation)
                              .arg(SQLQuote(PackedBytesToText(code)), SQLQuote(PackedBytesToText(montant))));
    }

    auto t = Calcul(TypePayeRappel);
    ASSERT_EQ(t->DetailCount(), 1);
    EXPECT_EQ(t->GetDetail(0)->periode_bareme, 7);
    EXPECT_EQ(t->GetDetail(0)->ParametresDetail->Data.nj, 30);
    EXPECT_EQ(t->GetDetail(0)->FindLigne(799)->Montant[1], 150.00);
    EXPECT_TRUE(t->Modified());
    EXPECT_TRUE(t->AvisPeriodes.contains(QStringLiteral(
        "Les montants de la période barème 6 (du 31/12/2007 au 01/01/2008, 1 jour) sont reportés sur la "
        "période barème 7.")))
        << t->AvisPeriodes.toStdString();
    ASSERT_TRUE(Enregistrer(*t));
    EXPECT_EQ(Lignes(QStringLiteral("bv_personne_traitement_detail"), QStringLiteral("and periode_bareme=6")), 0);
    auto again = Calcul(TypePayeRappel);
    EXPECT_EQ(again->GetDetail(0)->FindLigne(799)->Montant[1], 150.00);
    EXPECT_FALSE(again->Modified());
}

namespace {

// One part of a stored detail after its days were shared among new pay-scale periods.
struct Partage {
    int periode;
    int nj;
    int absence;
    std::vector<Saisie> montants;  // its share of each typed amount
    double net;                    // its net, difference column
};

} // namespace

TEST_F(StoredTest, AStoredDetailSplitByNewPeriodsSharesItsAbsenceAndTypedAmountsByDays)
{
    // One detail stored in period 11; then periods are added inside the run, on the same
    // grid. Its absence and typed amounts are shared among the parts that now hold its days,
    // by their days (amounts to the centime, absence in whole days, the last part taking
    // what remains), so the run keeps what was typed and reopens at its stored net, within
    // the centimes of rounding each line of each part.
    struct Case {
        const char* what;
        QDate du;
        int nj;
        int automatic;
        int absence;
        std::vector<Saisie> saisies;
        const char* periodes;
        double netStocke;
        std::vector<Partage> parts;
        QStringList avis;
    };
    const char* unePeriode =
        "update bv_periode_bareme set dfin='30/04/2025' where periode_bareme=11;"
        "insert into bv_periode_bareme (periode_bareme, ddebut, dfin) values (12, '01/05/2025', '31/12/9999');";
    const char* deuxPeriodes =
        "update bv_periode_bareme set dfin='28/02/2025' where periode_bareme=11;"
        "insert into bv_periode_bareme (periode_bareme, ddebut, dfin) values (12, '01/03/2025', '30/04/2025'), "
        "(13, '01/05/2025', '31/12/9999');";
    const Case cases[] = {
        // Automatic back pay, April to June, new echelon 5 against 3, absence 40, 799 typed
        // 90.00 on the new side. A month of the new side: 401 18000, 402 4500, 404 3600, 501
        // 12000, 502 1800 (social-security base 39900), 503 1500, 511 800, 523 2000, family
        // 601 1200 + 602 1600 + 606 1200 = 4000: gross 48200; 701 3591.00, 702 598.50, 706 on
        // 36300: (36300 - 20000) x 23 % = 3749 less 40 % = 2249.40. The former side: 402 2700,
        // 404 2160, base 36660, gross 44960; 701 3299.40, 702 549.90, 706 on 33360: 3072.80
        // less 40 % = 1843.68, smoothed x 137 / 51 - 27925 / 8 = 1462.0056.
        // Stored, 3 months in one detail: new net before absence 144600 - 10773.00 - 1795.50 -
        // 6748.20 - 90 = 125193.30, 750 = 40 x (125193.30 - 12000) / 90 = 50308.13, net
        // 74885.17; former 134880 - 9898.20 - 1649.70 - 4386.02 = 118946.08, 750 = 40 x
        // 106946.08 / 90 = 47531.59, net 71414.49: 3470.68.
        // Shared: 30 days and 40 x 30 / 90 = 13.3 -> 13 days of absence in period 11, 60 days
        // and the 27 left in period 12; 799 90.00 x 30 / 90 = 30.00, and 60.00.
        // Period 11, one month: new 48200 - 3591 - 598.50 - 2249.40 - 30 = 41731.10, 750 = 13 x
        // 37731.10 / 30 = 16350.14, net 25380.96; former 44960 - 3299.40 - 549.90 - 1462.01 =
        // 39648.69, 750 = 13 x 35648.69 / 30 = 15447.77, net 24200.92: 1180.04.
        // Period 12, two months: new 96400 - 7182 - 1197 - 4498.80 - 60 = 83462.20, 750 = 27 x
        // 75462.20 / 60 = 33957.99, net 49504.21; former 89920 - 6598.80 - 1099.80 - 2924.01 =
        // 79297.39, 750 = 27 x 71297.39 / 60 = 32083.83, net 47213.56: 2290.65.
        {"absence, automatic back pay", QDate(2025, 4, 1), 90, 0, 40, {{799, 90.00, 0.00}}, unePeriode, 3470.68,
         {{11, 30, 13, {{799, 30.00, 0.00}}, 1180.04}, {12, 60, 27, {{799, 60.00, 0.00}}, 2290.65}},
         {"Les 40 jours d'absence et les montants saisis de la période barème 11 sont répartis : 30 jours sur la "
          "période 11, 60 jours sur la période 12.",
          "Absence après répartition : 13 jours sur la période 11, 27 jours sur la période 12."}},
        // Manual back pay, first half year, 401 typed 100000.00 and 80000.00: 701 9 %, 702
        // 1.5 % under 1000.00 a month, 706 nil on a month of (100000 - 9000) / 6 = 15166.67.
        // Stored: 100000 - 9000 - 1500 = 89500.00 against 80000 - 7200 - 1200 = 71600.00:
        // 17900.00. Shared in three parts of 60 days: 33333.33, 33333.33 and 33333.34;
        // 26666.67, 26666.67 and 26666.66. Each part: 33333.33 - 3000.00 - 500.00 = 29833.33
        // against 26666.67 - 2400.00 - 400.00 = 23866.67: 5966.66; the last 29833.34 against
        // 23866.66: 5966.68. 706 stays nil (a month of 15166.67 in each part).
        {"typed amounts, manual back pay over 180 days", QDate(2025, 1, 1), 180, 1, 0,
         {{401, 100000.00, 80000.00}}, deuxPeriodes, 17900.00,
         {{11, 60, 0, {{401, 33333.33, 26666.67}}, 5966.66},
          {12, 60, 0, {{401, 33333.33, 26666.67}}, 5966.66},
          {13, 60, 0, {{401, 33333.34, 26666.66}}, 5966.68}},
         {"Les montants saisis de la période barème 11 sont répartis : 60 jours sur la période 11, 60 jours sur la "
          "période 12, 60 jours sur la période 13."}},
        // Manual back pay, April to June, 401 typed 55555.55 and 44444.44, 799 1800.00 and
        // 600.00. Stored: 55555.55 - 5000.00 - 833.33 - 1800 = 47922.22 against 44444.44 -
        // 4000.00 - 666.67 - 600 = 39177.77: 8744.45. Its 90 days now lie in periods 12 (30)
        // and 13 (60). Period 12: 401 55555.55 / 3 = 18518.52 and 14814.81, 799 600.00 and
        // 200.00; net 18518.52 - 1666.67 - 277.78 - 600 = 15974.07 against 14814.81 - 1333.33 -
        // 222.22 - 200 = 13059.26: 2914.81. Period 13: 37037.03 and 29629.63, 799 1200.00 and
        // 400.00; net 37037.03 - 3333.33 - 555.56 - 1200 = 31948.14 against 29629.63 - 2666.67 -
        // 444.44 - 400 = 26118.52: 5829.62. Reopened at 8744.43.
        {"typed amounts, manual back pay over 90 days", QDate(2025, 4, 1), 90, 1, 0,
         {{401, 55555.55, 44444.44}, {799, 1800.00, 600.00}}, deuxPeriodes, 8744.45,
         {{12, 30, 0, {{401, 18518.52, 14814.81}, {799, 600.00, 200.00}}, 2914.81},
          {13, 60, 0, {{401, 37037.03, 29629.63}, {799, 1200.00, 400.00}}, 5829.62}},
         {"Les montants saisis de la période barème 11 sont répartis : 30 jours sur la période 12, 60 jours sur la "
          "période 13."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reinitialise();
        {
            auto t = UnDetail(TypePayeRappel, c.du, c.nj, c.automatic);
            ASSERT_EQ(t->DetailCount(), 1);
            TTraitement_detail* d = t->GetDetail(0);
            TParametresData dp = d->ParametresDetail->Data;
            dp.nj_absence = c.absence;
            d->ParametresDetail->SetData(dp);
            for (const Saisie& s : c.saisies) {
                d->FindLigne(s.code)->Montant[1] = s.c1;
                d->FindLigne(s.code)->Montant[2] = s.c2;
            }
            t->Calculer();
            ASSERT_NEAR(Total(*t, 1, 3), c.netStocke, 0.001);
            ASSERT_TRUE(Enregistrer(*t));
        }
        mDb->Db().ExecuteScript(QString::fromLatin1(c.periodes));
        NouveauModele();

        auto t = Calcul(TypePayeRappel);
        ASSERT_EQ(t->DetailCount(), int(c.parts.size()));
        double net = 0;
        for (size_t k = 0; k < c.parts.size(); ++k) {
            const Partage& part = c.parts[k];
            SCOPED_TRACE(part.periode);
            const TTraitement_detail* d = t->GetDetail(int(k));
            ASSERT_EQ(d->periode_bareme, part.periode);
            EXPECT_EQ(d->ParametresDetail->Data.nj, part.nj);
            EXPECT_EQ(d->ParametresDetail->Data.nj_absence, part.absence);
            for (const Saisie& s : part.montants) {
                EXPECT_DOUBLE_EQ(d->FindLigne(s.code)->Montant[1], s.c1) << s.code;
                EXPECT_DOUBLE_EQ(d->FindLigne(s.code)->Montant[2], s.c2) << s.code;
            }
            EXPECT_NEAR(d->FindLigne(1)->Montant[3], part.net, 0.001);
            net += part.net;
        }
        // Nothing typed is lost or added: the run's absence and each typed amount add up as
        // stored, and the net is the stored one within a few centimes.
        EXPECT_EQ(t->Parametres->Data.nj_absence, c.absence);
        for (const Saisie& s : c.saisies) {
            EXPECT_NEAR(Total(*t, s.code, 1), s.c1, 0.001) << s.code;
            EXPECT_NEAR(Total(*t, s.code, 2), s.c2, 0.001) << s.code;
        }
        EXPECT_NEAR(Total(*t, 1, 3), net, 0.001);
        EXPECT_NEAR(Total(*t, 1, 3), c.netStocke, 0.05);
        for (const QString& ligne : c.avis)
            EXPECT_TRUE(t->AvisPeriodes.contains(ligne)) << t->AvisPeriodes.toStdString();
        EXPECT_TRUE(t->AvisPeriodes.contains(QStringLiteral("Net enregistré : %1").arg(FormatAmount(c.netStocke))))
            << t->AvisPeriodes.toStdString();

        // Saved, the shares are what is stored, and the next opening changes nothing.
        ASSERT_TRUE(Enregistrer(*t));
        auto again = Calcul(TypePayeRappel);
        EXPECT_TRUE(again->AvisPeriodes.isEmpty());
        EXPECT_FALSE(again->Modified());
        EXPECT_EQ(again->Parametres->Data.nj_absence, c.absence);
        EXPECT_NEAR(Total(*again, 1, 3), Total(*t, 1, 3), 0.001);
    }
}

TEST_F(StoredTest, TheNoticeRebuildsAStoredDetailFromItsFirstDayThatCounts)
{
    // 01/12/2024 to 15/02/2025, stored in periods 10 (30 days) and 11 (45 days), 799 typed in
    // period 11; then period 11 is removed and period 10 runs on. Period 11's stored days
    // began on 01/01/2025: the 31/12/2024 before it counts no day.
    {
        auto t = Calcul(TypePayeRappel);
        SetPeriode(*t, QDate(2024, 12, 1), 75);
        ASSERT_EQ(t->DetailCount(), 2);
        t->GetDetail(1)->FindLigne(799)->Montant[1] = 450.00;
        t->Calculer();
        ASSERT_TRUE(Enregistrer(*t));
    }
    mDb->Db().ExecuteScript(QStringLiteral("delete from bv_periode_bareme where periode_bareme=11;"
                                           "update bv_periode_bareme set dfin='31/12/9999' where periode_bareme=10;"));
    NouveauModele();

    auto t = Calcul(TypePayeRappel);
    ASSERT_EQ(t->DetailCount(), 1);
    EXPECT_EQ(t->GetDetail(0)->periode_bareme, 10);
    EXPECT_EQ(t->GetDetail(0)->FindLigne(799)->Montant[1], 450.00);
    EXPECT_TRUE(t->AvisPeriodes.contains(QStringLiteral(
        "Les montants de la période barème 11 (du 01/01/2025 au 15/02/2025, 45 jours) sont reportés sur la "
        "période barème 10.")))
        << t->AvisPeriodes.toStdString();
}
