/*
 * Tests TBankRef, which computes and checks account keys and loads, saves and queries a bank
 * reference file. The key tests call the static RIBKey and CheckRIB on tables of cases. The
 * fixture tests write reference files in windows-1256 into a temporary folder, one as the user's
 * copy and one as the program's copy, then construct TBankRef from both paths. From the loaded
 * reference they check which copy it used, the backups, the parsed and sorted lists, the look-ups,
 * the navigation and the saved text. The helpers flatten banks and agencies into '|'-joined lines,
 * so one EXPECT_EQ compares a whole list.
 */
#include "common/BankRef.h"
#include "common/Clock.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the parent folder first, so callers can point at "user/" or "bin/" paths that do not
// exist yet. The lines are joined with CRLF and end with a final CRLF.
void WriteRef(const QString& path, const QStringList& lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QStringEncoder enc("windows-1256");
    f.write(enc.encode(lines.join("\r\n") + "\r\n"));
}

// Builds a complete reference text: an info section carrying VERSION, then the bank lines under
// [#BANQUE] and the agency lines under [#BANQUE.AGENCE]. Only the version, banks and agencies vary
// between tests.
QStringList RefLines(const QString& version, const QStringList& banks, const QStringList& agencies)
{
    return QStringList{"[#BV.ATCI.BANK.REF.INFO]", "VERSION=" + version, "AUTHOR=test", "[#BANQUE]"}
           + banks + QStringList{"[#BANQUE.AGENCE]"} + agencies;
}

// The six fields come in a fixed order, so a bank with only code and name reads as "001|Banque
// Un||||", with four empty fields at the end.
QString BankText(const TATCI_bankinf& b)
{
    return QStringList{b.code, b.name, b.description, b.headOffice, b.fax, b.telephone}.join('|');
}

QString AgencyText(const TATCI_Agenceinf& a)
{
    // The first field is read through the agency's bank pointer rather than from the agency line.
    // The text therefore also shows which bank the agency was attached to.
    return QStringList{a.bank->code, a.code, a.name, a.address, a.postalCode}.join('|');
}

std::string Lines(const QStringList& lines) { return lines.join('\n').toStdString(); }

// Lists joined into one text, so that a failure prints readably.
std::string Banks(const TBankRef& ref)
{
    QStringList out;
    for (int i = 0; i < ref.BankCount(); ++i)
        out << BankText(*ref.Bank(i));
    return Lines(out);
}

std::string Agencies(const TBankRef& ref)
{
    QStringList out;
    for (int i = 0; i < ref.AgencyCount(); ++i)
        out << AgencyText(*ref.Agency(i));
    return Lines(out);
}

// "none" stands for a null navigation result, so the expectations stay plain strings.
QString Code(const TATCI_Agenceinf* a) { return a ? a->code : QStringLiteral("none"); }

// The bank code does not change the key, as the 001 and 999 rows show. An account that is not all
// digits gives an empty key. Bank "000" with agency "00000" is a postal account, keyed by weighted
// digits: 9 x 85 = 765 for 9999999999, and the expected key 65 is its last two digits.
TEST(BankKey, KeysOfBankAndPostalAccounts)
{
    struct Case { const char* bank; const char* agency; const char* account; const char* key; };
    const Case cases[] = {
        {"001", "00101", "0000000001", "88"},
        {"999", "00101", "0000000001", "88"},  // the bank code takes no part
        {"001", "00101", "0000000002", "85"},
        {"001", "00101", "0000000095", "97"},  // remainder 0
        {"002", "00000", "0000000000", "97"},
        {"001", "00101", "00000000A1", ""},    // not all digits
        {"000", "00000", "0000000123", "28"},  // postal: 1x6 + 2x5 + 3x4
        {"000", "00000", " 12-3 ", "28"},      // postal keeps the digits only
        {"000", "00000", "9999999999", "65"},  // 9 x (13 + 12 + ... + 4)
        {"000", "00000", "", "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bank) + " " + c.agency + " " + c.account);
        // Labels each case, so a failing row can be identified in the output.
        EXPECT_EQ(TBankRef::RIBKey(c.bank, c.agency, c.account), QString(c.key));
    }
}

// An empty message means the key is valid. The checks run in order: bank code of 3 characters,
// agency of 5, account of 10, then the key. Only the first failure is reported. For example,
// "01"/"0101"/"123" reports the bank even though all three fields are wrong.
TEST(BankKey, CheckReportsTheFirstFailureOnly)
{
    struct Case { const char* bank; const char* agency; const char* account; const char* key; QString message; };
    const Case cases[] = {
        {"001", "00101", "0000000001", "88", ""},
        {"001", "00101", "0000000001", "87", "Clé de Contrôle erronée"},
        {"01", "0101", "123", "87", "Code Banque erroné"},
        {"0011", "00101", "0000000001", "88", "Code Banque erroné"},
        {"001", "0101", "123", "87", "Code Agence erroné"},
        {"001", "00101", "000000001", "88", "Numéro du compte erroné"},
        {"001", "00101", "00000000A1", "", "Clé de Contrôle erronée"},  // no key can be computed
        {"000", "00000", "0000000123", "28", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bank) + " " + c.agency + " " + c.account + " " + c.key);
        EXPECT_EQ(TBankRef::CheckRIB(c.bank, c.agency, c.account, c.key), c.message);
    }
}

// Each test gets a fresh temporary folder. The user copy and the program copy share a file name in
// different subfolders, "user" and "bin".
class BankRefTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    QString UserCopy() const { return mDir.filePath("user/bv.atci.bank.ref"); }
    QString ProgramCopy() const { return mDir.filePath("bin/bv.atci.bank.ref"); }
    QTemporaryDir mDir;
};

// Versions compare as yyyyMMdd text, so 20230101 is newer than 20220101. The program copy is then
// written over the user copy, and Copy() 0 shows the user path is the one loaded.
TEST_F(BankRefTest, NewerProgramCopyReplacesTheUsersCopy)
{
    WriteRef(ProgramCopy(), RefLines("20230101", {"001;Banque neuve"}, {}));
    WriteRef(UserCopy(), RefLines("20220101", {"001;Banque ancienne"}, {}));
    TBankRef ref(UserCopy(), ProgramCopy());
    EXPECT_EQ(ref.Copy(), 0);
    EXPECT_EQ(ref.FilePath(), UserCopy());
    EXPECT_EQ(ref.Version(), "20230101");
    EXPECT_EQ(ref.FindBank("001")->name, "Banque neuve");
    // Reading the version back from disk proves the user's file itself was replaced, not only the
    // loaded lists.
    EXPECT_EQ(TBankRef::ReadVersion(UserCopy()), "20230101");
}

// An office's own reference may be older than the program's sample and still be the one it
// relies on: it is kept, numbered, before any copy replaces it.
TEST_F(BankRefTest, TheUsersCopyIsKeptAsANumberedBackupBeforeItIsReplaced)
{
    // A missing file reads as an empty array, so a backup that was never written fails the
    // comparison instead of throwing.
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    WriteRef(UserCopy(), RefLines("20220101", {"001;Banque de l'office"}, {"001;00101;Agence de l'office"}));
    const QByteArray office = bytes(UserCopy());
    WriteRef(ProgramCopy(), RefLines("20230101", {"001;Banque neuve"}, {}));
    TBankRef first(UserCopy(), ProgramCopy());
    EXPECT_EQ(first.FindBank("001")->name, "Banque neuve");
    // The first replacement backs up the office's original bytes as .bak.1.
    EXPECT_EQ(bytes(UserCopy() + ".bak.1"), office);

    const QByteArray replaced = bytes(UserCopy());
    WriteRef(ProgramCopy(), RefLines("20240601", {"001;Banque exemple"}, {}));
    // A second, newer program copy takes the next free number, .bak.2, and leaves .bak.1
    // untouched.
    TBankRef second(UserCopy(), ProgramCopy());
    EXPECT_EQ(second.Version(), "20240601");
    EXPECT_EQ(bytes(UserCopy() + ".bak.1"), office);
    EXPECT_EQ(bytes(UserCopy() + ".bak.2"), replaced);

    // Nothing to replace: no backup.
    TBankRef third(UserCopy(), ProgramCopy());
    // The third construction finds both copies at the same version, so nothing is replaced and no
    // .bak.3 appears.
    EXPECT_FALSE(QFile::exists(UserCopy() + ".bak.3"));
}

// A program copy older than the user's does not overwrite it.
TEST_F(BankRefTest, OlderProgramCopyLeavesTheUsersCopy)
{
    WriteRef(ProgramCopy(), RefLines("20220101", {"001;Banque du programme"}, {}));
    WriteRef(UserCopy(), RefLines("20230101", {"001;Banque de l'utilisateur"}, {}));
    TBankRef ref(UserCopy(), ProgramCopy());
    EXPECT_EQ(ref.Copy(), 0);
    EXPECT_EQ(ref.FindBank("001")->name, "Banque de l'utilisateur");
}

// With no user copy, the program copy is read in place: Copy() is 1 and the user path is not
// created.
TEST_F(BankRefTest, ProgramCopyAloneIsLoadedWhereItIs)
{
    WriteRef(ProgramCopy(), RefLines("20230101", {"001;Banque"}, {}));
    TBankRef ref(UserCopy(), ProgramCopy());
    EXPECT_EQ(ref.Copy(), 1);
    EXPECT_EQ(ref.FilePath(), ProgramCopy());
    EXPECT_EQ(ref.Version(), "20230101");
    EXPECT_FALSE(QFile::exists(UserCopy()));
}

// With neither file present, every query returns empty, null or false rather than failing, even
// index 0 and a full 18-character account.
TEST_F(BankRefTest, MissingReferenceIsEmpty)
{
    TBankRef ref(UserCopy(), ProgramCopy());
    EXPECT_TRUE(ref.FilePath().isEmpty());
    EXPECT_FALSE(ref.HasAgencies());
    EXPECT_EQ(ref.BankCount(), 0);
    EXPECT_EQ(ref.FindBank("001"), nullptr);
    EXPECT_EQ(ref.FindBank(0), nullptr);
    EXPECT_FALSE(ref.AgencyExists("00100101"));
    EXPECT_EQ(ref.AgencyName("001001010000000001"), "");
    EXPECT_EQ(ref.FirstAgency("001"), nullptr);
}

TEST_F(BankRefTest, ReadingSortingAndLookUps)
{
    // The expectations show several parsing rules. A bank line whose code is not 3 characters is
    // skipped, as are empty lines and agency lines whose bank field is not a number. Banks come
    // out sorted by code, agencies by bank code plus agency code. The lowercase "[#banque]" leaves
    // the following line in the agency section.
    WriteRef(UserCopy(), {
        "[#BV.ATCI.BANK.REF.INFO]", "VERSION=20240105", "AUTHOR=test",
        "[#BANQUE]",
        "  002;Banque Deux; Desc ;Siège;Fax;Tél  ",
        "001;Banque Un",                          // missing fields are empty
        "0001;not a bank line",
        "",
        "[#BANQUE.AGENCE]",
        "002;00203;Agence C;Adresse C;16000",
        "002;00201;  Agence A ;Adresse A;16000",
        "abc;00301;bank field not a number",
        "-01;00301;bank field is -1",
        "009;00901;Agence orpheline;Rue;31000",   // bank 009 is not listed
        "002;00202;Agence B;;",
        "001;00101;Agence Un;;",
        "[#banque]",                              // not a section switch
        "002;00204;Agence D;;",
    });
    TBankRef ref(UserCopy(), ProgramCopy());
    EXPECT_EQ(ref.Version(), "20240105");
    EXPECT_FALSE(ref.IsModified());
    // Bank 009 exists only through its orphan agency, so it is created with the placeholder fields
    // shown. The description " Desc " reads back as "Desc ": the field loses its leading blank and
    // keeps its trailing one.
    EXPECT_EQ(Banks(ref), Lines({"001|Banque Un||||", "002|Banque Deux|Desc |Siège|Fax|Tél",
                                       "009|???|????|????|????|"}));
    EXPECT_EQ(ref.BankCodes(), (QStringList{"001", "002", "009"}));
    EXPECT_EQ(ref.AgencyKeys(),
              (QStringList{"00100101", "00200201", "00200202", "00200203", "00200204", "00900901"}));
    EXPECT_EQ(AgencyText(*ref.FindAgency("00900901")), "009|00901|Agence orpheline|Rue|31000");

    // The code is trimmed, and FindBank(2) is a position in the sorted list, here the third bank.
    EXPECT_EQ(ref.FindBank(" 002 ")->name, "Banque Deux");
    EXPECT_EQ(ref.FindBank(2)->code, "009");
    EXPECT_EQ(ref.FindBank(3), nullptr);
    // An 18-character account is matched on its first 8 characters, bank plus agency.
    EXPECT_TRUE(ref.AgencyExists("002002010000000001"));
    EXPECT_FALSE(ref.AgencyExists("00200209"));
    EXPECT_EQ(ref.AgencyName("00200201"), "Agence A");

    // Navigation stays within one bank, in ascending agency order.
    EXPECT_EQ(Code(ref.FirstAgency("002xxxxx")), "00201");
    // There is no previous or next agency across a bank boundary, nor from a key that is not in
    // the list.
    EXPECT_EQ(Code(ref.PriorAgency("00200201")), "none");
    EXPECT_EQ(Code(ref.NextAgency("00200201")), "00202");
    EXPECT_EQ(Code(ref.PriorAgency("00200203")), "00202");
    EXPECT_EQ(Code(ref.NextAgency("00200204")), "none");
    EXPECT_EQ(Code(ref.PriorAgency("00900901")), "none");
    EXPECT_EQ(Code(ref.NextAgency("00200299")), "none");
}

TEST_F(BankRefTest, SaveAndReloadGiveTheSameLists)
{
    WriteRef(UserCopy(), RefLines("20200101",
                                  {"002;Banque Deux;Desc;Siège;Fax;Tél", "001;Banque Un;;;;"},
                                  {"002;00202;Agence B;Adresse;16000", "001;00101;Agence Un;;",
                                   "002;00201;Agence A;;"}));
    TBankRef ref(UserCopy(), ProgramCopy());
    // Field separators and line breaks typed in a field must not break the records.
    ref.FindBank("001")->description = "Siège; direction\r\ngénérale";
    ref.FindAgency("00200201")->address = "Rue 1;\nAlger";
    TATCI_bankinf* added = ref.AddBank("010");
    added->name = "Caisse";
    ref.AddAgency(ref.FindBank("001"), "00102")->name = "Agence Deux";
    EXPECT_TRUE(ref.IsModified());

    // The fixed clock makes the saved VERSION predictable: 5 March 2024 becomes "20240305".
    FixedClock clock(QDate(2024, 3, 5));
    ScopedClock scope(clock);
    const QString saved = mDir.filePath("saved/bv.atci.bank.ref");
    QDir().mkpath(QFileInfo(saved).absolutePath());
    ASSERT_TRUE(ref.SaveToFile(saved));
    EXPECT_FALSE(ref.IsModified());
    EXPECT_EQ(TBankRef::ReadVersion(saved), "20240305");

    TBankRef reloaded(saved, ProgramCopy());
    EXPECT_EQ(Banks(reloaded), Lines({"001|Banque Un|Siège, direction générale|||",
                                            "002|Banque Deux|Desc|Siège|Fax|Tél", "010|Caisse||||"}));
    EXPECT_EQ(Agencies(reloaded), Lines({"001|00101|Agence Un||", "001|00102|Agence Deux||",
                                               "002|00201|Agence A|Rue 1, Alger|",
                                               "002|00202|Agence B|Adresse|16000"}));

    // A failed write keeps the former file and the modified flag.
    ref.SetModified(true);
    QString error;
    EXPECT_FALSE(ref.SaveToFile(mDir.filePath("no/such/folder/bv.atci.bank.ref"), &error));
    EXPECT_TRUE(error.startsWith("Impossible d'enregistrer"));
    EXPECT_TRUE(ref.IsModified());
}

// Characters the code page lacks are saved as their base letter (É, Ø, Ł and Ç become E, O, L and
// C). Characters it holds, such as é, are kept.
TEST_F(BankRefTest, SavedTextsAreFoldedToTheCodePageAndReadBackAsSaved)
{
    WriteRef(UserCopy(), RefLines("20200101", {"001;Un"}, {"001;00101;A;;"}));
    TBankRef ref(UserCopy(), ProgramCopy());
    TATCI_Agenceinf* agency = ref.FindAgency("00100101");
    ASSERT_NE(agency, nullptr);
    agency->name = QStringLiteral("CITÉ MÉDEA");
    agency->address = QStringLiteral("Cité des Ønes, Łazy");
    ref.FindBank("001")->name = QStringLiteral("Banque Ç");
    ASSERT_TRUE(ref.SaveToFile(UserCopy()));

    TBankRef again(UserCopy(), ProgramCopy());
    EXPECT_EQ(AgencyText(*again.FindAgency("00100101")), QStringLiteral("001|00101|CITE MEDEA|Cité des Ones, Lazy|"));
    EXPECT_EQ(again.FindBank("001")->name, QStringLiteral("Banque C"));
}

// A bank code is three characters as written, a blank or a control character included:
// every agency of that code belongs to the one bank of that code, whether the bank list
// names it or not, and so again once the reference is saved and read back.
TEST_F(BankRefTest, AgenciesOfACodeEndingInABlankOrControlCharacterShareOneBank)
{
    // Each case rewrites the user copy, then checks the lists both as loaded and after a save and
    // reload. The NUL case has an agency line with only a bank field, which still yields an agency
    // with empty fields.
    const QString nul(QChar(0));
    const struct {
        const char* what;
        QStringList banks;
        QStringList agencies;
        QString banksRead;
        QString agenciesRead;
    } cases[] = {
        {"listed, ending in a blank", {"01 ;Banque"}, {"01 ;00102;B;;", "01 ;00101;A;;"},
         "01 |Banque||||", "01 |00101|A||\n01 |00102|B||"},
        {"not listed, ending in a blank", {}, {"01 ;00101;A;;", "01 ;00102;B;;"},
         "01 |???|????|????|????|", "01 |00101|A||\n01 |00102|B||"},
        {"not listed, ending in a control character", {}, {"00" + nul + ";"},
         "00" + nul + "|???|????|????|????|", "00" + nul + "||||"},
    };
    // The fixed clock keeps the saved VERSION the same on every pass.
    FixedClock clock(QDate(2024, 3, 5));
    ScopedClock scope(clock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRef(UserCopy(), RefLines("20200101", c.banks, c.agencies));
        TBankRef ref(UserCopy(), ProgramCopy());
        EXPECT_EQ(Banks(ref), c.banksRead.toStdString());
        EXPECT_EQ(Agencies(ref), c.agenciesRead.toStdString());

        const QString saved = mDir.filePath("saved.ref");
        ASSERT_TRUE(ref.SaveToFile(saved));
        TBankRef reloaded(saved, ProgramCopy());
        EXPECT_EQ(Banks(reloaded), c.banksRead.toStdString());
        EXPECT_EQ(Agencies(reloaded), c.agenciesRead.toStdString());
    }
}

// A bank is found by its code as written, a blank or a control character at its end
// included (case ignored); a code typed with blanks around it is found trimmed when no bank
// has it as written.
TEST_F(BankRefTest, EveryBankIsFoundByItsCodeAsWritten)
{
    const QString nul(QChar(0));
    WriteRef(UserCopy(), RefLines("20200101", {"01 ;Blanc", "001;Un", "00" + nul + ";Nul", "AB ;Lettres"}, {}));
    TBankRef ref(UserCopy(), ProgramCopy());
    ref.AddBank("01")->name = "Court";
    const struct {
        QString code;
        const char* name; ///< nullptr: none found
    } cases[] = {
        {"01 ", "Blanc"}, {"01", "Court"},  {"001", "Un"},     {" 001 ", "Un"},
        {"00" + nul, "Nul"}, {"ab ", "Lettres"}, {"002", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const TATCI_bankinf* bank = ref.FindBank(c.code);
        EXPECT_EQ(bank ? bank->name.toStdString() : "none", c.name ? c.name : "none");
    }
    // Every bank must be found by its own stored code, and as that very object.
    for (int i = 0; i < ref.BankCount(); ++i)
        EXPECT_EQ(ref.FindBank(ref.Bank(i)->code), ref.Bank(i)) << ref.Bank(i)->name.toStdString();
}

// Deleting a bank removes its agencies and marks the reference modified.
TEST_F(BankRefTest, DeletingABankTakesItsAgencies)
{
    WriteRef(UserCopy(), RefLines("20200101", {"001;Un", "002;Deux"},
                                  {"001;00101;A;;", "002;00201;B;;", "001;00102;C;;"}));
    TBankRef ref(UserCopy(), ProgramCopy());
    ref.DeleteBank(ref.FindBank("001"));
    EXPECT_EQ(ref.BankCodes(), QStringList{"002"});
    EXPECT_EQ(ref.AgencyKeys(), QStringList{"00200201"});
    EXPECT_TRUE(ref.IsModified());
}

// The user path lies in a folder that does not exist, so the shipped program copy is loaded in
// place; ASSERT stops the test if it is not.
TEST(BankRefShipped, ProgramReferenceHoldsTheBanks)
{
    const QString shipped = QDir(BinDir()).filePath("bv.atci.bank.ref");
    TBankRef ref(QDir(BinDir()).filePath("no-user-copy/bv.atci.bank.ref"), shipped);
    ASSERT_EQ(ref.Copy(), 1);
    EXPECT_EQ(ref.BankCount(), 25);
    EXPECT_EQ(ref.FindBank("001")->name, "Banque Nationale d'Algérie");
    EXPECT_EQ(ref.FindBank("111")->description, "BA");
    EXPECT_TRUE(ref.AgencyExists("00799999"));
    // A postal account (bank 000, agency forced to 00000) is a known agency.
    EXPECT_EQ(ref.AgencyName("000000000000000123"), "Algérie Poste - comptes courants postaux");
    EXPECT_EQ(TBankRef::CheckRIB("000", "00000", "0000000123", "28"), "");
}

}  // namespace
