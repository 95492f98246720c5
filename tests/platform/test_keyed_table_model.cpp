/*
 * Tests a Qt item model over a keyed database table: it shows chosen columns with rows in key
 * order, follows the table's current row, and sends cell edits through the table. The fixture
 * creates a three-row grades table and adds a calculated field. It then sets four columns, three
 * of them marked editable. It records every currentRowChanged row and counts model resets, and
 * only then opens the table, so the signals from the first load are also captured.
 */
#include "DbTestFixture.h"

#include "platform/db/KeyedTableModel.h"

namespace {

class KeyedTableModelTest : public DbTestFixture {
protected:
    void SetUp() override
    {
        DbTestFixture::SetUp();
        // Rows go in as keys 3, 1, 2, so the model's 1, 2, 3 order comes from the key, not from
        // insertion.
        mDb.ExecuteScript(QStringLiteral(
            "create table grades (code_grade integer primary key, libelle_fr varchar(10), categorie integer,"
            " taux real);"
            "insert into grades values (3, 'Trois', 12, 2.5), (1, 'Un', 10, null), (2, 'Deux', 11, 0.1);"));
        // For key 1 this gives "Un" + '/' + "10" = "Un/10", the value checked in column 3.
        mTable.AddCalculatedField(QStringLiteral("etiquette"), [](const KeyedTable& t) {
            return QVariant(t.Str(QStringLiteral("libelle_fr")) + QLatin1Char('/') + t.Str(QStringLiteral("categorie")));
        });
        // "CODE_GRADE" still shows the code_grade values, so column names match whatever their
        // case. The third entry marks a column editable; the code column has none and stays
        // read-only.
        mModel.SetColumns({{QStringLiteral("CODE_GRADE"), QStringLiteral("Code")},
                           {QStringLiteral("libelle_fr"), QStringLiteral("Libellé"), true},
                           {QStringLiteral("taux"), QStringLiteral("Taux"), true},
                           {QStringLiteral("etiquette"), QStringLiteral("Étiquette"), true}});
        QObject::connect(&mModel, &KeyedTableModel::currentRowChanged, [this](int row) { mCurrent << row; });
        QObject::connect(&mModel, &KeyedTableModel::modelReset, [this] { ++mResets; });
        mTable.Open();
    }
    // Display-role texts of one column, from the first row to the last.
    QStringList Column(int column)
    {
        QStringList texts;
        for (int r = 0; r < mModel.rowCount(); ++r)
            texts << mModel.data(mModel.index(r, column)).toString();
        return texts;
    }
    KeyedTable mTable{mDb, QStringLiteral("grades"), QStringLiteral("code_grade")};
    KeyedTableModel mModel{mTable};
    QList<int> mCurrent;
    int mResets = 0;
};

TEST_F(KeyedTableModelTest, ShowsChosenColumnsInIndexOrder)
{
    EXPECT_EQ(mModel.columnCount(), 4);
    EXPECT_EQ(mModel.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Libellé"));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3"}));
    // The NULL taux of key 1 shows empty, while the edit role of key 3 keeps the real 2.5.
    EXPECT_EQ(Column(2), (QStringList{"", "0.1", "2.5"}));  // C locale, NULL empty
    EXPECT_EQ(Column(3), (QStringList{"Un/10", "Deux/11", "Trois/12"}));
    EXPECT_EQ(mModel.data(mModel.index(2, 2), Qt::EditRole), QVariant(2.5));

    EXPECT_TRUE(mModel.flags(mModel.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(mModel.flags(mModel.index(0, 0)) & Qt::ItemIsEditable);  // not chosen editable
    EXPECT_FALSE(mModel.flags(mModel.index(0, 3)) & Qt::ItemIsEditable);  // calculated
}

TEST_F(KeyedTableModelTest, FollowsTheTableAndItsCurrentRow)
{
    mCurrent.clear();
    // Key 3 is row 2 once rows are sorted by key, so the signal reports 2.
    ASSERT_TRUE(mTable.FindKey({3}));
    EXPECT_EQ(mCurrent, QList<int>{2});
    ASSERT_TRUE(mModel.SetCurrentRow(1));
    EXPECT_EQ(mTable.Int(QStringLiteral("code_grade")), 2);

    const int resets = mResets;
    mTable.Append();  // the new row shows at the end
    EXPECT_EQ(mModel.rowCount(), 4);
    // The unposted new row sits after the three stored rows and becomes current.
    EXPECT_EQ(mModel.CurrentRow(), 3);
    mTable.SetValue(QStringLiteral("code_grade"), 0);
    mTable.SetValue(QStringLiteral("libelle_fr"), QStringLiteral("Zéro"));
    EXPECT_EQ(mModel.data(mModel.index(3, 1)).toString(), QStringLiteral("Zéro"));
    mTable.Post();
    // Once posted with key 0, the row sorts to the top, and the current row follows it to 0.
    EXPECT_EQ(Column(1), (QStringList{"Zéro", "Un", "Deux", "Trois"}));
    EXPECT_EQ(mCurrent.last(), 0);
    mTable.Delete();
    EXPECT_EQ(mModel.rowCount(), 3);
    EXPECT_GT(mResets, resets);

    mTable.Close();
    EXPECT_EQ(mModel.rowCount(), 0);
}

TEST_F(KeyedTableModelTest, EditingCellsGoesThroughTheTable)
{
    QStringList failures;
    QObject::connect(&mModel, &KeyedTableModel::editFailed, [&](const QString& m) { failures << m; });

    // Editing a cell of another row moves there and starts editing; nothing is written yet.
    EXPECT_TRUE(mModel.setData(mModel.index(1, 1), QStringLiteral("Deuxième")));
    // The edit moved the table to row 1 and opened an edit; the database still holds "Deux" until
    // a post.
    EXPECT_EQ(mTable.RecNo(), 1);
    EXPECT_EQ(mTable.GetState(), KeyedTable::State::Edit);
    EXPECT_EQ(mModel.data(mModel.index(1, 1)).toString(), QStringLiteral("Deuxième"));
    EXPECT_EQ(Text(QStringLiteral("select libelle_fr from grades where code_grade = 2")), QStringLiteral("Deux"));

    // Too long for varchar(10): refused with the table's message, the edit stays as it was.
    EXPECT_FALSE(mModel.setData(mModel.index(1, 1), QStringLiteral("Onze lettres")));
    // "Onze lettres" has 12 characters, over varchar(10); exactly one editFailed message is sent,
    // and it names the field.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("libelle_fr")));
    EXPECT_FALSE(mModel.setData(mModel.index(1, 0), 9));  // not editable

    // Moving the current row posts the edit.
    ASSERT_TRUE(mModel.SetCurrentRow(0));
    // Leaving the edited row posts it, so the database now holds the new text.
    EXPECT_EQ(Text(QStringLiteral("select libelle_fr from grades where code_grade = 2")), QStringLiteral("Deuxième"));
    EXPECT_EQ(mTable.GetState(), KeyedTable::State::Browse);
}

} // namespace
