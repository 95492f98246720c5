// The computation tables of the data module read their rows only when something reads them:
// computations are stored, reloaded and deleted alike before and after, and once read the
// tables hold exactly the stored rows.
#include "test_ucalcul_fixture.h"

#include "core/UConnect.h"

#include <QFile>

using fixture::CalculTest;

namespace {

class StoredTablesTest : public CalculTest {
protected:
    void SetUp() override
    {
        CalculTest::SetUp();
        mOldOdbcIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(mDir.filePath(QStringLiteral("odbc.ini"))));
    }
    void TearDown() override
    {
        qputenv("ODBCINI", mOldOdbcIni);
        CalculTest::TearDown();
    }
    bool Enregistrer(TTraitement& t)
    {
        mPrompter.prompter.Answer(MsgAnswer::Yes);
        return t.Enregistrer();
    }
    /// Every row a data set holds, in its order, as text.
    static QString Held(const KeyedTable& t)
    {
        QStringList out;
        for (int r = 0; r < t.RecordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < t.ColumnCount(); ++c)
                row << t.ValueAt(r, c).toString();
            out << row.join(u'|');
        }
        return out.join(u'\n');
    }
    /// Every stored row of the data set's table, in key order, as text.
    QString Stored(const KeyedTable& t) const
    {
        QStringList out;
        auto q = mDb->GetQuery(QStringLiteral("select * from %1 order by %2")
                                   .arg(t.TableName(), t.IndexFields().join(u',')));
        for (; q && !q->Eof(); q->Next()) {
            QStringList row;
            for (int c = 0; c < q->Columns().size(); ++c)
                row << q->Value(c).toString();
            out << row.join(u'|');
        }
        return out.join(u'\n');
    }
    QByteArray mOldOdbcIni;
};

} // namespace

TEST_F(StoredTablesTest, ComputationsStoreAndReloadWhetherOrNotTheirTablesWereRead)
{
    ASSERT_EQ(ConnectDatabase(mDb.get(), QStringLiteral("DBVELMORA"), mDb->Db().FileName(), DATABASE_VERSION, false,
                              false, QString()),
              CONNECT_OK);
    KeyedTable& calculs = mDb->db_bv_personne_traitement;
    KeyedTable& details = mDb->db_bv_personne_traitement_detail;
    // Connected: every data set open, the employees and children held, the computations not.
    for (KeyedTable* t : mDb->DataSets())
        EXPECT_TRUE(t->IsOpen()) << t->TableName().toStdString();
    EXPECT_TRUE(mDb->db_bv_personne.RowsRead());
    EXPECT_TRUE(mDb->db_bv_enfants.RowsRead());
    EXPECT_FALSE(calculs.RowsRead());
    EXPECT_FALSE(details.RowsRead());

    const struct {
        const char* what;
        bool readFirst;  // the computation tables read before the change
        double montant;  // typed on line 799 of the monthly salary; < 0: the back pay deleted
    } steps[] = {
        {"saved, tables not read", false, 1234.56},
        {"saved again, tables not read", false, 17.25},
        {"saved, tables read", true, 99.99},
        {"back pay deleted, tables read", true, -1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.readFirst) {
            for (KeyedTable* t : {&calculs, &details})
                EXPECT_EQ(Held(*t).count(u'\n') + 1, t->RecordCount());
        }
        if (s.montant >= 0) {
            auto t = Calcul(TypePayeTraitement);
            t->GetDetail(0)->FindLigne(799)->Montant[1] = s.montant;
            t->Calculer();
            ASSERT_TRUE(Enregistrer(*t));
            auto rappel = Calcul(TypePayeRappel);
            SetPeriode(*rappel, QDate(2007, 11, 15), 136);
            rappel->FindDetail(7)->FindLigne(799)->Montant[1] = s.montant;
            rappel->Calculer();
            ASSERT_TRUE(Enregistrer(*rappel));
        } else {
            auto rappel = Calcul(TypePayeRappel);
            mPrompter.prompter.Answer(MsgAnswer::Yes);
            ASSERT_TRUE(rappel->Supprimer());
        }
        // A save or a deletion reads no table that was not read.
        EXPECT_EQ(calculs.RowsRead(), s.readFirst);
        EXPECT_EQ(details.RowsRead(), s.readFirst);

        // The stored computation reads back.
        const double montant = s.montant >= 0 ? s.montant : steps[2].montant;
        auto again = Calcul(TypePayeTraitement);
        EXPECT_FALSE(again->IsNew);
        EXPECT_EQ(M(*again, 799), montant);
        auto rappel = Calcul(TypePayeRappel);
        EXPECT_EQ(rappel->IsNew, s.montant < 0);
        if (s.montant >= 0) {
            ASSERT_NE(rappel->FindDetail(7), nullptr);
            EXPECT_EQ(rappel->FindDetail(7)->FindLigne(799)->Montant[1], s.montant);
        }

        // Read now or before, the tables hold what is stored.
        for (KeyedTable* t : {&calculs, &details}) {
            EXPECT_EQ(Held(*t), Stored(*t)) << t->TableName().toStdString();
            EXPECT_FALSE(Held(*t).isEmpty());
        }
        EXPECT_TRUE(calculs.FindKey({100, 0}));
        EXPECT_EQ(calculs.Int(QStringLiteral("nj")), again->Parametres->Data.nj);
        EXPECT_EQ(calculs.FindKey({100, 1}), s.montant >= 0);

        // The next connection forgets what was read.
        if (!s.readFirst) {
            ASSERT_EQ(ConnectDatabase(mDb.get(), QStringLiteral("DBVELMORA"), mDb->Db().FileName(), DATABASE_VERSION,
                                      false, false, QString()),
                      CONNECT_OK);
            EXPECT_FALSE(calculs.RowsRead());
            EXPECT_FALSE(details.RowsRead());
        }
    }
}
