// The document catalogue and its parameter rules, without windows: which document shows
// which controls, how typed texts become print parameters, the employee selection filter,
// the instruction documents and the routine registry.
#include "platform/db/Database.h"
#include "reports/DocCatalogue.h"
#include "reports/DocumentInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
using C = TPrnControl;

/// Saves the registered routines and puts them back after the test.
class RoutinesGuard
{
  public:
    // Copies the whole registry when the guard is built. The destructor assigns that copy back, so
    // routines that a test registers, replaces or removes are all undone, even when an assertion
    // ends the test early.
    RoutinesGuard() : mSaved(DocumentRoutines()) {}
    ~RoutinesGuard() { DocumentRoutines() = mSaved; }

  private:
    std::map<int, TDocumentRoutine> mSaved;
};
} // namespace

// Each catalogue line is checked against the number it must carry. Number 0 marks a separator, and
// that is also the only case where the caption is empty.
TEST(DocCatalogue, MenuLinesInOrderWithSeparators)
{
    const QList<TCatalogueEntry>& cat = EditionsCatalogue();
    ASSERT_EQ(cat.size(), 28);
    // The menu order is not numeric order. The four zeros at positions 12, 14, 16 and 18 split the
    // list into groups, and the grids 9 to 16 come last apart from 17.
    const QList<int> numbers{1, 2, 5, 4, 18, 19, 20, 24, 22, 23, 25, 0,  21, 0,
                             7, 0, 6, 0, 8,  9,  10, 12, 13, 14, 11, 16, 15, 17};
    for (int i = 0; i < cat.size(); ++i) {
        // Uses the 1-based position so that a failure names the menu line rather than the list
        // index.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(cat[i].Numero, numbers[i]);
        EXPECT_EQ(cat[i].Caption.isEmpty(), cat[i].Numero == 0);
        // Only the scales and grids (9 to 16) and separators print without a panel.
        const bool scale = cat[i].Numero >= 9 && cat[i].Numero <= 16;
        EXPECT_EQ(cat[i].HasOptions, cat[i].Numero != 0 && !scale);
        // Ties the catalogue flag to the control table. A document marked as having options must
        // list at least one control, and a document without options must list none.
        EXPECT_EQ(cat[i].HasOptions, !DocumentControls(cat[i].Numero).isEmpty());
    }
    // Index 2 holds number 5, index 14 holds 7, index 16 holds 6 and index 27 holds 17, as laid
    // out in the number list above.
    EXPECT_EQ(cat[2].Caption, QStringLiteral("Relevé des Emoluments (Banque)"));
    EXPECT_EQ(cat[14].Caption, QStringLiteral("Fiche de Décompte (IAPP-IAPG-PRIME DE RENDEMENT)"));
    EXPECT_EQ(cat[16].Caption, QStringLiteral("Contrôle des Ages (Enfants)"));
    EXPECT_EQ(cat[27].Caption, QStringLiteral("INSTRUCTION PAYE 2008 (PDF)"));
}

TEST(DocCatalogue, ControlsFocusAndParametersPerDocument)
{
    struct Case {
        int numero;
        QList<C> controls;
        // Empty when the document has no controls. This covers the grids, the separator 0 and the
        // unknown number 99, which all get no control list.
        std::optional<C> focus;
    };
    // Shared lists for documents that show the same controls. Only the slip (1) and the two
    // certificates (18, 19) show the month.
    const QList<C> slip{C::EMatricule, C::EAnnee, C::EMois, C::EFaitle, C::EFaita, C::CDPrime, C::PComptable};
    const QList<C> annual{C::EMatricule, C::EFaitle, C::EFaita, C::CDPrime, C::PComptable};
    const QList<C> certificate{C::EMatricule, C::EAnnee, C::EMois, C::EFaitle, C::EFaita};
    const std::vector<Case> cases{
        {1, slip, C::EMatricule},
        {2, {C::EMatricule, C::EAnnee, C::EFaitle, C::EFaita, C::CDPrime, C::PComptable}, C::EMatricule},
        {3, annual, C::EMatricule},
        {4, annual, C::EMatricule},
        {5, annual, C::EMatricule},
        {6, {C::PControle_age, C::PComptable}, C::PControle_age},
        {7, {C::EMatricule, C::EFaitle, C::EFaita, C::PComptable}, C::EMatricule},
        {8, {C::PListe_Poste}, C::PListe_Poste},
        {9, {}, std::nullopt},
        {16, {}, std::nullopt},
        {17, {C::PListe_pdf}, C::PListe_pdf},
        {18, certificate, C::EMatricule},
        {19, certificate, C::EMatricule},
        {20, {C::EMatricule, C::EFaitle, C::EFaita}, C::EMatricule},
        {21, {C::EMatricule, C::CDPrime, C::EFaitle, C::EFaita}, C::EMatricule},
        {22, {C::EFaitle, C::EFaita}, C::EFaitle},
        {23, {C::EFaitle, C::EFaita}, C::EFaitle},
        {24,
         {C::EMatricule, C::EDate_1, C::EDate_2, C::EDate_3, C::EJournee, C::EFaitle, C::EFaita,
          C::PComptable},
         C::EMatricule},
        {25, {C::EMatricule, C::EAnnee, C::ETrimestre, C::EFaitle, C::EFaita}, C::EMatricule},
        {0, {}, std::nullopt},
        {99, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(DocumentControls(c.numero), c.controls);
        EXPECT_EQ(DocumentFocus(c.numero), c.focus);
    }
    // The range runs one past the catalogue at each end. Only 1 to 25 read the typed parameters,
    // and 6 is excluded because the age list records nothing but its number.
    for (int n = -1; n <= 26; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(DocumentReadsParameters(n), n >= 1 && n <= 25 && n != 6);
    }
}

TEST(DocCatalogue, TypedTextsWithDefaultsAndTheMonthLimits)
{
    struct Case {
        const char* text;
        int matricule, annee, mois, trimestre;
    };
    // The month is clamped to 1..12 ("13" gives 12, "0" and "-3" give 1). The quarter is not
    // clamped ("7" and "13" stay as typed). Text that is not a whole integer falls back to
    // matricule 0, year 2008, month 1 and quarter 1, while surrounding spaces are accepted.
    const std::vector<Case> cases{
        {"13", 13, 13, 12, 13},
        {"12", 12, 12, 12, 12},
        {"1", 1, 1, 1, 1},
        {"0", 0, 0, 1, 0},
        {"-3", -3, -3, 1, -3},
        {"7", 7, 7, 7, 7}, // a quarter of 7 is passed on as typed
        {" 2024 ", 2024, 2024, 12, 2024},
        {"", 0, 2008, 1, 1},
        {"abc", 0, 2008, 1, 1},
        {"12a", 0, 2008, 1, 1},
        {"1.5", 0, 2008, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(ParseMatricule(t), c.matricule);
        EXPECT_EQ(ParseAnnee(t), c.annee);
        EXPECT_EQ(ParseMois(t), c.mois);
        EXPECT_EQ(ParseTrimestre(t), c.trimestre);
    }
    // Month m maps to quarter (m - 1) / 3 + 1; for example June gives 2. The preset quarter is
    // taken from the date's month in the same way.
    const QList<int> quarters{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(QuarterOfMonth(m), quarters[m - 1]);
        EXPECT_EQ(PresetTexts(std::nullopt, QDate(2024, m, 1)).Trimestre, QString::number(quarters[m - 1]));
    }
}

TEST(DocCatalogue, PresetFromTheCurrentEmployeeAndToday)
{
    // Dates are preset as zero-padded dd/MM/yyyy. The month is given without padding ("6"). With
    // no current employee the matricule text is empty.
    const TPresetTexts p = PresetTexts(1207, QDate(2024, 6, 5));
    EXPECT_EQ(p.Matricule, "1207");
    EXPECT_EQ(p.Annee, "2024");
    EXPECT_EQ(p.Mois, "6");
    EXPECT_EQ(p.Trimestre, "2");
    EXPECT_EQ(p.FaitLe, "05/06/2024");
    EXPECT_EQ(p.Journee, "05/06/2024");
    EXPECT_TRUE(PresetTexts(std::nullopt, QDate(2024, 6, 5)).Matricule.isEmpty());
}

TEST(DocCatalogue, PrintParametersKeepTheLastGoodDateAndSkipTheAgeList)
{
    TDOCUMENT_INFO info;
    // The fields, in order, are matricule, year, month, quarter, date, place and bonus box. Month
    // "13" is clamped to 12, quarter "7" is kept, and "5/6/2024" is read day first without zero
    // padding.
    TPrintInputs in{"15", "2023", "13", "7", "5/6/2024", "ORAN", true};
    ReadPrintParameters(info, 1, in);
    EXPECT_EQ(info.Numero, 1);
    EXPECT_EQ(info.Matricule, 15);
    EXPECT_EQ(info.Annee, 2023);
    EXPECT_EQ(info.Mois, 12);
    EXPECT_EQ(info.Trimestre, 7);
    EXPECT_EQ(info.FaitLe, QDate(2024, 6, 5));
    EXPECT_EQ(info.FaitA, "ORAN");
    EXPECT_EQ(info.AvecPrime, 1);

    // An unreadable date keeps the previous one; everything else is read again.
    for (const char* bad : {"31/02/2024", "hier", "", "/"}) {
        SCOPED_TRACE(bad);
        // Each bad date starts from the same good record, so the date it keeps can only be 5 June.
        TDOCUMENT_INFO again = info;
        // Every other field is read again and falls back to its default: "x" gives matricule 0, an
        // empty year gives 2008, "0" gives month 1, an empty place stays empty and false gives 0.
        ReadPrintParameters(again, 7, {"x", "", "0", "", QString::fromUtf8(bad), "", false});
        EXPECT_EQ(again.Numero, 7);
        EXPECT_EQ(again.FaitLe, QDate(2024, 6, 5));
        EXPECT_EQ(again.Matricule, 0);
        EXPECT_EQ(again.Annee, 2008);
        EXPECT_EQ(again.Mois, 1);
        EXPECT_EQ(again.AvecPrime, 0);
        EXPECT_TRUE(again.FaitA.isEmpty());
    }

    // The age-control list only records its number.
    TDOCUMENT_INFO six = info;
    // Number 6 changes Numero alone. Every other field of the record, including the date and the
    // place, keeps its earlier value.
    ReadPrintParameters(six, 6, {"99", "1999", "3", "3", "01/01/2000", "ALGER", false});
    EXPECT_EQ(six.Numero, 6);
    // Puts the number back so that the remaining fields can be compared with the original record.
    six.Numero = info.Numero;
    EXPECT_EQ(six.Matricule, info.Matricule);
    EXPECT_EQ(six.FaitLe, info.FaitLe);
    EXPECT_EQ(six.FaitA, info.FaitA);
    EXPECT_EQ(six.AvecPrime, info.AvecPrime);

    EXPECT_EQ(ShortDateText(QDate(2024, 1, 9)), "09/01/2024");
    EXPECT_TRUE(ShortDateText(QDate()).isEmpty());
}

TEST(DocCatalogue, SelectionConditionRunsOnSqliteForAnyNumberOfEmployees)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.Create(dir.filePath("sel.db")));
    db.Execute("create table bv_personne (matricule integer not null primary key, nom_fr varchar(50))");
    {
        // All 3000 inserts are committed together in one transaction.
        Transaction t(db);
        for (int m = 1; m <= 3000; ++m)
            db.Execute("insert into bv_personne (matricule) values (?1)", {m});
        t.Commit();
    }
    // Returns the count and the lowest and highest matricule matched by the condition, or -1 three
    // times when the query cannot be opened.
    auto count = [&](const QString& condition) {
        auto q = db.OpenQuery(
            "select count(*) as n, min(matricule) as lo, max(matricule) as hi from bv_personne where " +
            condition);
        EXPECT_TRUE(q) << condition.left(80).toStdString();
        return q ? std::tuple(q->Int("n"), q->Int("lo"), q->Int("hi")) : std::tuple(-1, -1, -1);
    };

    // No selection: the typed matricule.
    EXPECT_EQ(MatriculeCondition({}, 42), "matricule=42");
    // With no selection, the typed matricule matches exactly one row.
    EXPECT_EQ(count(MatriculeCondition({}, 42)), std::tuple(1, 42, 42));
    // Entries that are no integers never reach the SQL; with nothing left, the typed one.
    EXPECT_EQ(MatriculeCondition({"x", "1 or 1=1"}, 42), "matricule=42");

    // Leading spaces and zeros are dropped, so " 0012" becomes 12.
    EXPECT_EQ(MatriculeCondition({" 0012"}, 42), "matricule in (12)");
    EXPECT_EQ(count(MatriculeCondition({"12"}, 42)), std::tuple(1, 12, 12));

    // Builds 2000 matricules from 2500 down to 501. The condition must match exactly those rows
    // whatever order they are listed in.
    QStringList many;
    for (int m = 2500; m > 500; --m) // selection order is not key order
        many.append(QString::number(m));
    ASSERT_EQ(many.size(), 2000);
    EXPECT_EQ(count(MatriculeCondition(many, 42)), std::tuple(2000, 501, 2500));

    // Keeps the given order, strips padding and leading zeros, and drops empty or non-integer
    // entries.
    EXPECT_EQ(NormaliseMatricules({"15", " 007", "", "abc", "12"}), QStringList({"15", "7", "12"}));
}

TEST(DocCatalogue, InstructionDocumentsListedByName)
{
    QTemporaryDir dir;
    EXPECT_TRUE(InstructionPdfFiles(dir.filePath("absent")).isEmpty());
    for (const char* name : {"b.pdf", "A.PDF", "notes.txt", ".cache.pdf", "c.pdf.bak"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("dossier.pdf"));
    // Only regular files ending in .pdf, in any letter case, are listed; the text file, the .bak
    // file and the folder named dossier.pdf are left out. A hidden name starting with a dot is
    // still included.
    EXPECT_EQ(InstructionPdfFiles(dir.path()), QStringList({".cache.pdf", "A.PDF", "b.pdf"}));
}

TEST(DocCatalogue, RoutinesRegisteredByNumber)
{
    RoutinesGuard guard;
    // The instruction documents open without any document unit.
    EXPECT_TRUE(HasDocumentRoutine(17));
    // Number 1 needs a document unit to register it, so on an empty registry it is absent and
    // running it returns false.
    EXPECT_FALSE(HasDocumentRoutine(1));
    EXPECT_FALSE(RunDocumentRoutine(1, {}));

    // The routine is given the global record, not a copy made here. With matricule 31 and list
    // index 2, the value seen is 31 * 100 + 2 = 3102.
    DocumentInfo.Matricule = 31;
    int seen = -1;
    RegisterDocumentRoutine(1, [&](const TDOCUMENT_INFO& info, const TDocumentExtras& extras) {
        seen = info.Matricule * 100 + extras.ListIndex;
    });
    EXPECT_TRUE(HasDocumentRoutine(1));
    TDocumentExtras extras;
    extras.ListIndex = 2;
    EXPECT_TRUE(RunDocumentRoutine(1, extras));
    EXPECT_EQ(seen, 3102);

    // Registering a null routine removes the number from the registry.
    RegisterDocumentRoutine(1, nullptr);
    EXPECT_FALSE(HasDocumentRoutine(1));
    // Clears the global record so the next test does not start with matricule 31.
    DocumentInfo = TDOCUMENT_INFO();
}
