// Bank-account entry: the live check (its four messages in order, an unknown agency, postal
// and treasury accounts), completion of the typed codes, the window's answer, agency
// navigation, and the bank reference page behind its access code (add and delete banks and
// agencies, edit them, save and load again).
#include "TestSupport.h"
#include "common/BankRef.h"
#include "common/Clock.h"
#include "core/UUsers.h"
#include "workbench/UFRIB.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <deque>
#include <optional>

#include <gtest/gtest.h>

namespace {

/// Access codes typed in the password dialog, in turn; nothing queued (or nullopt) cancels.
class ScriptedPasswords : public UserDialogs {
public:
    // Answers given in order; an empty queue or a nullopt both cancel the dialog.
    std::deque<std::optional<QString>> typed;
    // Counts every request, cancelled ones included, so the tests can tell when no code was asked.
    int asked = 0;
    bool AskPasswordDialog(QString& password) override
    {
        ++asked;
        if (typed.empty())
            return false;
        const std::optional<QString> next = typed.front();
        typed.pop_front();
        if (!next)
            return false;
        password = *next;
        return true;
    }
    // The other dialogs answer with a refusal so an unexpected use cannot grant anything.
    int CheckPasswordDialog(const QStringList&, const QStringList&, int) override { return -1; }
    bool ChangePasswordDialog(const QString&, QString&, int) override { return false; }
    bool UserListDialog(TUserList&) override { return false; }
    bool UpdateUserDialog(QString&, QString&, bool) override { return false; }
};

class RIBTest : public ::testing::Test {
protected:
    // Writes a small bank reference file: an info section with the version, four banks (code;
    // short name; description; head office; two phone fields), and four agencies (bank; agency
    // code; name; address; postcode), three of them under bank 001.
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        const QString program = mDir.filePath(QStringLiteral("bv.atci.bank.ref"));
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QStringList lines = {
            "[#BV.ATCI.BANK.REF.INFO]", "VERSION=20240101", "AUTHOR=test", "[#BANQUE]",
            "001;BNA;Banque Nationale;Alger Centre;021 11 11 11;021 22 22 22",
            "002;BEA;Banque Extérieure;Alger;;", "008;TRESOR;Trésor;;;", "010;CNMA;Mutualité;;;",
            "[#BANQUE.AGENCE]",
            "001;00101;Agence Didouche;12 rue Didouche;16000", "001;00102;Agence Hydra;Hydra;16035",
            "001;00105;Agence Kouba;Kouba;16050", "002;00201;Agence Oran;Oran;31000"};
        // Written in Windows-1256 with CRLF line ends, so accented names such as Extérieure go
        // through that code page when the reference is loaded.
        QStringEncoder cp1256("windows-1256");
        file.write(cp1256.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        file.close();
        // The reference is built from this folder, and the global BankRef points at it for the
        // test; the previous pointer is put back in TearDown.
        mRef = std::make_unique<TBankRef>(mDir.filePath(QStringLiteral("user/bv.atci.bank.ref")), program);
        mPrevious = BankRef;
        BankRef = mRef.get();
    }
    void TearDown() override
    {
        BankRef = mPrevious;
        // The hook and the dialog functions capture locals of the finished test, so they are
        // cleared before the next one.
        TFRIB::ShowModal = nullptr;
        TFRIB::Dialogs = {};
    }

    static QString Key(const QString& bank, const QString& agency, const QString& account)
    {
        return TBankRef::RIBKey(bank, agency, account);
    }
    /// A key that is not the right one.
    static QString WrongKey(const QString& bank, const QString& agency, const QString& account)
    {
        // Always differs from the right key: if the true key is 01 it gives 02, otherwise 01.
        return Key(bank, agency, account) == QLatin1String("01") ? QStringLiteral("02") : QStringLiteral("01");
    }
    // Tab is the default reason; the window test shows that a focus loss to another window
    // (ActiveWindowFocusReason) does not complete the code.
    static void Leave(QLineEdit* edit, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(edit, &out);
    }
    QStringList TopLevelTexts(const TFRIB& form) const
    {
        QStringList out;
        for (int i = 0; i < form.TV->topLevelItemCount(); ++i)
            out << form.TV->topLevelItem(i)->text(0);
        return out;
    }

    QTemporaryDir mDir;
    PrompterGuard mPrompts;
    // The reference saved in the last test takes its version from this date: 20240615.
    FixedClock mClock{QDate(2024, 6, 15)};
    ScopedClock mClockScope{mClock};
    ScriptedPasswords mPasswords;
    ScopedUserDialogs mDialogs{mPasswords};
    std::unique_ptr<TBankRef> mRef;
    TBankRef* mPrevious = nullptr;
};

// Each step shows the first failing part in the order bank, agency, account, key: the two-digit
// bank "01" fails even though the rest is right, a nine-digit account fails before the key is
// looked at, and a non-digit account is reported as a wrong key.
TEST_F(RIBTest, LiveCheckGivesTheFourMessagesInOrderThenTheAccount)
{
    const QString account = QStringLiteral("1234567890");
    const QString key = Key("001", "00101", account);
    const struct {
        TRIBFields typed;
        QString message;
    } steps[] = {
        {{"", "", "", ""}, "Code Banque erroné"},
        {{"01", "00101", account, key}, "Code Banque erroné"},
        {{"001", "", "", ""}, "Code Agence erroné"},
        {{"001", "0010", account, key}, "Code Agence erroné"},
        {{"001", "00101", "123456789", key}, "Numéro du compte erroné"},
        {{"001", "00101", account, ""}, "Clé de Contrôle erronée"},
        {{"001", "00101", account, WrongKey("001", "00101", account)}, "Clé de Contrôle erronée"},
        {{"001", "00101", "12345678AB", "00"}, "Clé de Contrôle erronée"},
        {{"001", "00101", account, key}, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE((s.typed.bank + "|" + s.typed.agency + "|" + s.typed.account + "|" + s.typed.key).toStdString());
        const TRIBCheck c = CheckRIBFields(s.typed, false, mRef.get());
        EXPECT_EQ(c.message, s.message);
        // When valid, the result is "RIB -> bank - agency - account - key"; otherwise it repeats
        // the message.
        EXPECT_EQ(c.result, s.message.isEmpty() ? "RIB -> 001 - 00101 - 1234567890 - " + key : s.message);
        EXPECT_EQ(c.kind, QStringLiteral("RIB (Relevé d'identité Bancaire)"));
    }

    const TRIBCheck valid = CheckRIBFields({"001", "00101", account, key}, false, mRef.get());
    EXPECT_TRUE(valid.agencyFound);
    EXPECT_EQ(valid.agencyName, QStringLiteral("Agence Didouche"));
    // bankIndex is the bank's position in the file, 0 for 001; the unknown bank 999 gives -1
    // below.
    EXPECT_EQ(valid.bankIndex, 0);
    // Description, head office, fourth and fifth fields, agency name and address.
    EXPECT_EQ(valid.info, (QStringList{"Banque Nationale", "Alger Centre", "021 11 11 11", "021 22 22 22",
                                       "Agence Didouche", "12 rue Didouche"}));

    // A valid key at an agency the reference does not know: accepted, shown as unknown.
    const QString other = Key("002", "00999", account);
    // A right key at an agency not in the file is accepted, but agencyFound is false and no bank
    // information is given.
    const TRIBCheck unknown = CheckRIBFields({"002", "00999", account, other}, false, mRef.get());
    EXPECT_TRUE(unknown.message.isEmpty());
    EXPECT_FALSE(unknown.agencyFound);
    EXPECT_EQ(unknown.agencyName, QStringLiteral("Coordonnée Bancaire Invalide"));
    EXPECT_TRUE(unknown.info.isEmpty());
    EXPECT_EQ(unknown.bankIndex, 1);
    EXPECT_EQ(CheckRIBFields({"999", "", "", ""}, false, mRef.get()).bankIndex, -1);
    // With no reference at all, even the valid entry shows the unknown-agency text.
    EXPECT_EQ(CheckRIBFields({"001", "00101", account, key}, false, nullptr).agencyName,
              QStringLiteral("Coordonnée Bancaire Invalide"));
}

TEST_F(RIBTest, PostalAndTreasuryAccounts)
{
    // Postal: agency forced, key computed when automatic.
    const QString ccp = QStringLiteral("0001234567");
    // The third argument turns the automatic key on, so the postal check fills the agency with
    // 00000 and computes the key from 000, 00000 and the account.
    const TRIBCheck postal = CheckRIBFields({"000", "12345", ccp, ""}, true, mRef.get());
    EXPECT_EQ(postal.fields.agency, QStringLiteral("00000"));
    EXPECT_EQ(postal.fields.key, Key("000", "00000", ccp));
    EXPECT_TRUE(postal.message.isEmpty());
    EXPECT_EQ(postal.result, "RIP -> 000 - 00000 - 0001234567 - " + Key("000", "00000", ccp));
    EXPECT_EQ(postal.kind, QStringLiteral("RIP (Relevé d'identité Postal)"));
    EXPECT_FALSE(postal.agencyEnabled);
    EXPECT_TRUE(postal.keyEnabled && postal.autoKey);
    // With the automatic key off the empty agency is not reported; the wrong key is, so the forced
    // agency holds either way.
    EXPECT_EQ(CheckRIBFields({"000", "", ccp, WrongKey("000", "00000", ccp)}, false, mRef.get()).message,
              QStringLiteral("Clé de Contrôle erronée"));

    // Treasury: no agency, no key, never checked, whatever the account.
    for (const QString& bank : {QStringLiteral("TRS"), QStringLiteral("trs")}) {
        const TRIBCheck trs = CheckRIBFields({bank, "00101", "ABC-12/34", "99"}, true, mRef.get());
        EXPECT_TRUE(trs.fields.agency.isEmpty() && trs.fields.key.isEmpty());
        EXPECT_FALSE(trs.autoKey || trs.autoKeyEnabled || trs.agencyEnabled || trs.keyEnabled);
        EXPECT_TRUE(trs.message.isEmpty());
        EXPECT_EQ(trs.result, QStringLiteral("TRS -> ABC-12/34"));
        EXPECT_EQ(trs.kind, QStringLiteral("TRS (Compte Special)"));
    }
}

TEST_F(RIBTest, CompletionOfTypedCodesAndNewReferenceCodes)
{
    const struct {
        const char* bank;
        const char* account;
        const char* completed;
    } accounts[] = {
        {"000", "1234567", "0001234567"}, {"000", "", ""}, {"000", "  ", "  "},      {"008", "1234567", "1230004567"},
        {"008", "1234", "1230000004"},    {"008", "123", "123"},          {"008", "1234567890", "1234567890"},
        {"001", "1234567", "1234567"},
    };
    for (const auto& a : accounts) {
        SCOPED_TRACE(std::string(a.bank) + " " + a.account);
        EXPECT_EQ(CompleteAccount(a.bank, a.account), QString::fromUtf8(a.completed));
    }
    EXPECT_EQ(CompleteCode("1", 3), "001");
    EXPECT_EQ(CompleteCode("", 3), "");
    EXPECT_EQ(CompleteCode("  ", 3), "  ");
    EXPECT_EQ(CompleteCode("002", 3), "002");
    EXPECT_EQ(CompleteCode("101", 5), "00101");

    const struct {
        const char* answer;
        int width;
        const char* code;
    } codes[] = {
        {"9", 3, "009"}, {" 12 ", 3, "012"}, {"123", 3, "123"}, {"1234", 3, ""}, {"", 3, ""},
        {"1a", 3, ""},   {"-1", 3, ""},      {"7", 5, "00007"}, {"123456", 5, ""},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(NewReferenceCode(c.answer, c.width), QString::fromUtf8(c.code));
    }

    // Split as 3 + 5 + 10 + 2 characters; a TRS prefix, in either case, takes everything after it
    // as the account.
    EXPECT_EQ(SplitRIB("00100101123456789012"), (TRIBFields{"001", "00101", "1234567890", "12"}));
    EXPECT_EQ(SplitRIB("trs123456789012"), (TRIBFields{"trs", "", "123456789012", ""}));
    EXPECT_EQ(SplitRIB(""), TRIBFields{});
}

TEST_F(RIBTest, WindowOpensEmptyAndReturnsTheAccountTypedOnOk)
{
    QString rib;
    bool checked = false;
    TFRIB::ShowModal = [&](TFRIB& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Saisi et contrôle du RIB/RIP"));
        EXPECT_EQ(form.LBankRef->text(), QStringLiteral("With Bank Referential Enabled - Version ATCI.20240101 /Local"));
        // One entry for each bank in the file, in file order, so index 1 is BEA.
        EXPECT_EQ(form.CB_lib_banque->count(), 4);
        EXPECT_EQ(form.CB_lib_banque->itemText(1), QStringLiteral("BEA"));
        EXPECT_TRUE(form.E1->text().isEmpty() && form.E3->text().isEmpty());
        EXPECT_FALSE(form.BtnOk->isEnabled());
        EXPECT_EQ(form.LError->text(), QStringLiteral("Code Banque erroné"));
        EXPECT_TRUE(form.LError->styleSheet().contains(QStringLiteral("red")));
        EXPECT_EQ(form.LBanque->text(), QStringLiteral("Coordonnée Bancaire Invalide"));
        // The bank information panel stays hidden until a known agency is typed.
        EXPECT_TRUE(form.Panel2->isHidden());

        form.E1->setText(QStringLiteral("1"));
        // Only a focus loss within the window completes the code to three digits.
        Leave(form.E1, Qt::ActiveWindowFocusReason);  // another window: not left yet
        EXPECT_EQ(form.E1->text(), QStringLiteral("1"));
        Leave(form.E1);
        EXPECT_EQ(form.E1->text(), QStringLiteral("001"));
        EXPECT_EQ(form.CB_lib_banque->currentIndex(), 0);
        form.E2->setText(QStringLiteral("101"));
        Leave(form.E2);
        EXPECT_EQ(form.E2->text(), QStringLiteral("00101"));
        form.E3->setText(QStringLiteral("1234567890"));
        EXPECT_EQ(form.LError->text(), QStringLiteral("Clé de Contrôle erronée"));
        // Checking CB1 fills the computed key at once, which enables OK and turns the message
        // black.
        form.CB1->setChecked(true);
        EXPECT_EQ(form.E4->text(), Key("001", "00101", "1234567890"));
        EXPECT_TRUE(form.BtnOk->isEnabled());
        EXPECT_TRUE(form.LError->styleSheet().contains(QStringLiteral("black")));
        EXPECT_EQ(form.LBanque->text(), QStringLiteral("Agence Didouche"));
        EXPECT_FALSE(form.Panel2->isHidden());
        EXPECT_EQ(form.Panel2Values.at(1)->text(), QStringLiteral("Alger Centre"));
        checked = true;
        form.BtnOk->click();
    };
    EXPECT_TRUE(EditRIB(rib));
    EXPECT_TRUE(checked);
    // The answer is the four parts joined with no separator: 3 + 5 + 10 + 2 = 20 characters.
    EXPECT_EQ(rib, "001001011234567890" + Key("001", "00101", "1234567890"));

    // "Annuler" and "Quit" leave the account as it was.
    const QString before = rib;
    TFRIB::ShowModal = [](TFRIB& form) {
        form.E3->setText(QStringLiteral("9999999999"));
        form.BtnAnnuler->click();
    };
    // Cancel returns false and leaves the account untouched even though a new number was typed.
    EXPECT_FALSE(EditRIB(rib));
    EXPECT_EQ(rib, before);
}

TEST_F(RIBTest, FieldsShowTheGivenPartsWithoutTheirPaddingBlanks)
{
    // The position editor gives each part filled with blanks to its place.
    const struct {
        const char* rib;
        TRIBFields fields;
    } cases[] = {
        {"00100101123         ", {"001", "00101", "123", ""}},
        {"000000001234567   28", {"000", "00000", "1234567", "28"}},
        {"                    ", {}},
        {"TRS1234567          ", {"TRS", "", "1234567", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rib);
        EXPECT_EQ(SplitRIB(QLatin1String(c.rib)), c.fields);
        TFRIB form(mRef.get(), QLatin1String(c.rib), false);
        EXPECT_EQ((TRIBFields{form.E1->text(), form.E2->text(), form.E3->text(), form.E4->text()}), c.fields);
    }

    // The account is completed by typing where it stops.
    TFRIB form(mRef.get(), QStringLiteral("00100101123         "), true);
    form.E3->setFocus();
    form.E3->end(false);
    // Typed at the end of the three shown digits, the seven characters make the full ten-digit
    // account.
    for (const QChar c : QStringLiteral("4567890")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(form.E3, &press);
    }
    EXPECT_EQ(form.E3->text(), QStringLiteral("1234567890"));
    EXPECT_TRUE(form.BtnOk->isEnabled());
    EXPECT_EQ(form.Rib(), "001001011234567890" + Key("001", "00101", "1234567890"));
}

TEST_F(RIBTest, WindowHandlesPostalTreasuryAndShortTreasuryCentralAccounts)
{
    TFRIB::ShowModal = [](TFRIB& form) {
        // Opened with the second argument true, the automatic key is already checked.
        EXPECT_TRUE(form.CB1->isChecked());
        form.E1->setText(QStringLiteral("000"));
        // Agency 00000 and its locking follow the bank code as soon as it is typed, with no need
        // to leave the field.
        EXPECT_EQ(form.E2->text(), QStringLiteral("00000"));
        EXPECT_FALSE(form.E2->isEnabled());
        form.E3->setText(QStringLiteral("1234567"));
        Leave(form.E3);
        // Completed only on leaving the field: seven digits padded to ten.
        EXPECT_EQ(form.E3->text(), QStringLiteral("0001234567"));
        EXPECT_EQ(form.E4->text(), TBankRef::RIBKey("000", "00000", "0001234567"));
        EXPECT_EQ(form.L12->text(), QStringLiteral("RIP (Relevé d'identité Postal)"));
        EXPECT_TRUE(form.BtnOk->isEnabled());
        form.BtnOk->click();
    };
    QString rib;
    ASSERT_TRUE(EditRIB(rib, true));
    EXPECT_EQ(rib, "000000000001234567" + Key("000", "00000", "0001234567"));

    // A treasury account comes back as it was given, agency and key cleared and locked.
    rib = QStringLiteral("TRS123456789012");
    TFRIB::ShowModal = [](TFRIB& form) {
        EXPECT_EQ(form.E1->text(), QStringLiteral("TRS"));
        EXPECT_EQ(form.E3->text(), QStringLiteral("123456789012"));
        EXPECT_FALSE(form.E2->isEnabled() || form.E4->isEnabled() || form.CB1->isEnabled() || form.CB1->isChecked());
        EXPECT_TRUE(form.BtnOk->isEnabled());
        EXPECT_EQ(form.LError->text(), QStringLiteral("TRS -> 123456789012"));
        form.BtnOk->click();
    };
    // A treasury account is handed back unchanged, not split into four parts.
    ASSERT_TRUE(EditRIB(rib, true));
    EXPECT_EQ(rib, QStringLiteral("TRS123456789012"));

    // A postal account without its number is refused, however the fields are left.
    {
        TFRIB postal(mRef.get(), QString(), true);
        postal.E1->setText(QStringLiteral("000"));
        // Leaving the empty account field does not pad it; the account error stays and OK stays
        // disabled.
        Leave(postal.E3);
        EXPECT_TRUE(postal.E3->text().isEmpty());
        EXPECT_FALSE(postal.BtnOk->isEnabled());
        EXPECT_EQ(postal.LError->text(), QStringLiteral("Numéro du compte erroné"));
    }

    // Leaving treasury for a bank keeps the long account whole, and the check refuses it.
    TFRIB form(mRef.get(), QStringLiteral("TRS12345678901234567"), false);
    EXPECT_EQ(form.E3->text(), QStringLiteral("12345678901234567"));
    form.E1->setText(QStringLiteral("008"));
    // The 17-digit account survives the change of bank; the check reports the agency first, then,
    // once the agency is typed, the account.
    EXPECT_EQ(form.E3->text(), QStringLiteral("12345678901234567"));
    EXPECT_EQ(form.LError->text(), QStringLiteral("Code Agence erroné"));
    form.E2->setText(QStringLiteral("00801"));
    EXPECT_EQ(form.LError->text(), QStringLiteral("Numéro du compte erroné"));
    form.E3->setText(QStringLiteral("1234567"));
    Leave(form.E3);
    // Bank 008's rule on leaving: 1234567 becomes 123 + 0004567.
    EXPECT_EQ(form.E3->text(), QStringLiteral("1230004567"));
}

TEST_F(RIBTest, AgencyKeysAndBankListMoveWithinTheReference)
{
    // The eight characters give bank 001 and agency 00102, the middle one of the bank's three
    // agencies.
    TFRIB form(mRef.get(), QStringLiteral("00100102"), false);
    form.FirstAgency();
    EXPECT_EQ(form.E2->text(), QStringLiteral("00101"));
    // Navigation stays inside the bank's own agencies: it stops at the first, at the last (00105,
    // since 00201 is another bank's), and does nothing for an agency not in the file.
    form.PriorAgency();  // first agency of the bank: stays
    EXPECT_EQ(form.E2->text(), QStringLiteral("00101"));
    form.NextAgency();
    form.NextAgency();
    EXPECT_EQ(form.E2->text(), QStringLiteral("00105"));
    form.NextAgency();  // the next agency belongs to another bank: stays
    EXPECT_EQ(form.E2->text(), QStringLiteral("00105"));
    form.PriorAgency();
    EXPECT_EQ(form.E2->text(), QStringLiteral("00102"));
    form.E2->setText(QStringLiteral("00999"));
    form.NextAgency();  // unknown agency
    EXPECT_EQ(form.E2->text(), QStringLiteral("00999"));

    // Choosing an entry writes its code into E1; a code with no bank clears the combo's selection.
    form.CB_lib_banque->activated(1);
    EXPECT_EQ(form.E1->text(), QStringLiteral("002"));
    EXPECT_EQ(form.CB_lib_banque->currentIndex(), 1);
    form.E1->setText(QStringLiteral("777"));
    EXPECT_EQ(form.CB_lib_banque->currentIndex(), -1);

    // Without agencies the reference is not used.
    TBankRef empty{QString(), QString()};
    TFRIB bare(&empty, QString(), false);
    EXPECT_EQ(bare.LBankRef->text(), QStringLiteral("With Bank Referential Disabled"));
    EXPECT_EQ(bare.CB_lib_banque->count(), 0);
}

TEST_F(RIBTest, ReferencePageOpensOnlyWithTheAccessCode)
{
    TFRIB form(mRef.get(), QString(), false);
    // The first request is cancelled and the second gets a wrong code; both refuse the page.
    mPasswords.typed = {std::nullopt, QStringLiteral("wrong")};
    EXPECT_FALSE(form.ChangePage(1));
    EXPECT_FALSE(form.ChangePage(1));
    EXPECT_EQ(form.Page(), 0);
    EXPECT_EQ(mPasswords.asked, 2);
    // The tab bar follows the refusal.
    mPasswords.typed = {QStringLiteral("wrong")};
    // Setting the tab directly still asks for the code, and a refusal moves the tab back to the
    // account page.
    form.Pages->setCurrentIndex(1);
    EXPECT_EQ(form.Pages->currentIndex(), 0);
    EXPECT_FALSE(form.BarOk->isHidden());

    // The blanks are dropped before comparing, and the later tests pass ATCI in upper case.
    mPasswords.typed = {QStringLiteral(" atci ")};
    form.Pages->setCurrentIndex(1);
    EXPECT_EQ(form.Page(), 1);
    EXPECT_TRUE(form.BarOk->isHidden());
    EXPECT_FALSE(form.BarRef->isHidden());
    // Only 001 and 002 are listed, the two banks with agencies in the file; bank 001 is selected,
    // so its fields are filled and the agency panel is hidden.
    EXPECT_EQ(TopLevelTexts(form), (QStringList{"001 - BNA", "002 - BEA"}));
    EXPECT_EQ(form.TV->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(form.TV->topLevelItem(0)->child(2)->text(0), QStringLiteral("00105 - Agence Kouba"));
    EXPECT_EQ(form.SelectedNode(), 0);
    EXPECT_EQ(form.EBankName->text(), QStringLiteral("BNA"));
    EXPECT_EQ(form.EBankTel->text(), QStringLiteral("021 11 11 11"));
    EXPECT_TRUE(form.PAgence->isHidden());
    EXPECT_TRUE(form.LRefVersion->text().contains(QStringLiteral("20240101")));

    // Back to the account page: no code asked.
    EXPECT_TRUE(form.ChangePage(0));
    // Two refusals, one more wrong code and the right one make four requests; returning to page 0
    // asks nothing.
    EXPECT_EQ(mPasswords.asked, 4);
    EXPECT_FALSE(form.BarOk->isHidden());
}

TEST_F(RIBTest, ReferenceTextsAreTypedAsTheReferenceFileHoldsThem)
{
    TFRIB form(mRef.get(), QString(), false);
    mPasswords.typed = {QStringLiteral("ATCI")};
    ASSERT_TRUE(form.ChangePage(1));
    form.SelectNode(1);
    form.EAgencyName->clear();
    // Accents are dropped; a character with no such form is refused and told, leaving the trailing
    // blank typed before it.
    TypeKeys(form.EAgencyName, QStringLiteral("CITÉ MÉDEA 中"));
    EXPECT_EQ(form.EAgencyName->text(), QStringLiteral("CITE MEDEA "));
    // Agencies are found by bank code followed by agency code; the edit reaches the reference as
    // it is typed.
    EXPECT_EQ(mRef->FindAgency("00100101")->name, QStringLiteral("CITE MEDEA "));
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].text,
              QStringLiteral("Le caractère « 中 » (U+4E2D) ne peut pas être enregistré dans le référentiel des "
                             "banques : il est refusé."));
}

TEST_F(RIBTest, ReferencePageAddsEditsDeletesAndSaves)
{
    TFRIB form(mRef.get(), QString(), false);
    mPasswords.typed = {QStringLiteral("ATCI")};
    ASSERT_TRUE(form.ChangePage(1));
    std::deque<QString> answers;
    QStringList asked;
    // Records caption and prompt of each request and answers from the queue; an empty queue
    // cancels.
    TFRIB::Dialogs.AskText = [&](const QString& caption, const QString& prompt, QString& answer) {
        asked << caption + "|" + prompt;
        if (answers.empty())
            return false;
        answer = answers.front();
        answers.pop_front();
        return true;
    };

    // An agency selected fills both editors; edits go to the reference at once.
    form.SelectNode(1);
    EXPECT_FALSE(form.PAgence->isHidden());
    EXPECT_EQ(form.EAgencyName->text(), QStringLiteral("Agence Didouche"));
    EXPECT_EQ(form.EBankName->text(), QStringLiteral("BNA"));
    EXPECT_FALSE(mRef->IsModified());
    form.EAgencyName->setText(QStringLiteral("Agence Didouche Centre"));
    form.EBankFax->setText(QStringLiteral("021 33 33 33"));
    EXPECT_TRUE(mRef->IsModified());
    EXPECT_EQ(mRef->FindAgency("00100101")->name, QStringLiteral("Agence Didouche Centre"));
    EXPECT_EQ(mRef->FindBank("001")->telephone, QStringLiteral("021 33 33 33"));
    EXPECT_EQ(form.TV->topLevelItem(0)->child(0)->text(0), QStringLiteral("00101 - Agence Didouche Centre"));

    // New banks: ignored answers, an existing code, a bank without agencies, a new one.
    const int banks = mRef->BankCount();
    // Empty, non-numeric and four-digit answers add nothing in the first three clicks; "2" selects
    // the existing 002; "10" shows 010, a bank without agencies, in the tree without adding a
    // bank; "9" creates 009 with placeholder texts.
    answers = {"", "abcd", "1234", "2", "10", "9"};
    for (int i = 0; i < 3; ++i)
        form.NewBankClick();
    EXPECT_EQ(form.TV->topLevelItemCount(), 2);
    EXPECT_EQ(asked.first(), QStringLiteral("Banque|Tapez le code de la nouvelle Banque :"));
    form.NewBankClick();
    EXPECT_EQ(form.TV->currentItem()->text(0), QStringLiteral("002 - BEA"));
    form.NewBankClick();
    EXPECT_EQ(form.TV->currentItem()->text(0), QStringLiteral("010 - CNMA"));
    EXPECT_EQ(mRef->BankCount(), banks);
    form.NewBankClick();
    EXPECT_EQ(mRef->BankCount(), banks + 1);
    EXPECT_EQ(TopLevelTexts(form), (QStringList{"001 - BNA", "002 - BEA", "010 - CNMA", "009 - Nom de la Banque..."}));
    EXPECT_EQ(form.TV->currentItem()->text(0), QStringLiteral("009 - Nom de la Banque..."));
    EXPECT_EQ(mRef->FindBank("009")->description, QStringLiteral("Description de la Banque..."));

    // New agencies under the selected bank (or the selected agency's bank).
    answers = {"7", "00007", "3"};
    form.NewAgenceClick();
    EXPECT_EQ(asked.last(), QStringLiteral("Agence|Tapez le code de la nouvelle Agence :"));
    const TATCI_Agenceinf* added = mRef->FindAgency("00900007");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name, QStringLiteral("Nom de l'agence..."));
    EXPECT_EQ(added->address, QStringLiteral("Adresse de l'agence..."));
    EXPECT_EQ(form.TV->currentItem()->text(0), QStringLiteral("00007 - Nom de l'agence..."));
    form.NewAgenceClick();  // the same code again: nothing
    EXPECT_EQ(mRef->AgencyCount(), 5);
    form.SelectNode(2);  // 00102 of bank 001
    form.NewAgenceClick();
    EXPECT_EQ(form.TV->topLevelItem(0)->child(3)->text(0), QStringLiteral("00003 - Nom de l'agence..."));
    // Inserted after 00101, 00102 and 00105, the bank's last agency, at index 3.
    EXPECT_EQ(mRef->AgencyKeys().indexOf("00100003"), 3);  // right after the bank's last agency

    // Delete: Cancel keeps; OK removes the bank and its agencies from the reference.
    form.SelectNode(0);
    // The prompter's next answer is Cancel, so the confirmation is asked and the bank stays.
    mPrompts.prompter.Answer(MsgAnswer::Cancel);
    form.DeleteClick();
    ASSERT_NE(mRef->FindBank("001"), nullptr);
    const auto& question = mPrompts.prompter.entries.back();
    EXPECT_EQ(question.title, QStringLiteral("Confirmation"));
    EXPECT_EQ(question.text, QStringLiteral(" Voulez-vous Confirmer la Suppression de la banque 001 - BNA  ? "));
    EXPECT_EQ(question.buttons, MsgButtons::OkCancel);
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    form.DeleteClick();
    EXPECT_EQ(mRef->FindBank("001"), nullptr);
    EXPECT_EQ(mRef->FindAgency("00100101"), nullptr);
    // Bank 001 goes with its four agencies, leaving 00201 and 00900007.
    EXPECT_EQ(mRef->AgencyCount(), 2);
    EXPECT_EQ(form.TV->currentItem()->text(0), QStringLiteral("002 - BEA"));
    // The last node deleted: the selection goes to the node now last.
    form.SelectNode(form.Tree().Count() - 1);
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    form.DeleteClick();
    EXPECT_EQ(mPrompts.prompter.entries.back().text,
              QStringLiteral(" Voulez-vous Confirmer la Suppression de l'agence 00007 - Nom de l'agence...  ? "));
    EXPECT_EQ(form.TV->currentItem()->text(0), QStringLiteral("009 - Nom de la Banque..."));

    // Save where the operator says, then load it again.
    const QString saved = mDir.filePath(QStringLiteral("saved.ref"));
    QString offered;
    TFRIB::Dialogs.AskSavePath = [&](const QString& path) {
        offered = path;
        return saved;
    };
    // The dialog is offered the reference's own path; the chosen file is written there and the
    // modified flag is cleared.
    EXPECT_TRUE(form.SaveClick());
    EXPECT_EQ(offered, mRef->FilePath());
    EXPECT_FALSE(mRef->IsModified());
    TBankRef reloaded(saved, QString());
    // The saved version is the fixed clock's date.
    EXPECT_EQ(reloaded.Version(), QStringLiteral("20240615"));
    EXPECT_EQ(reloaded.BankCodes(), (QStringList{"002", "008", "009", "010"}));
    EXPECT_EQ(reloaded.AgencyKeys(), QStringList{"00200201"});
    EXPECT_EQ(reloaded.FindBank("009")->name, QStringLiteral("Nom de la Banque..."));
    EXPECT_EQ(reloaded.FindBank("002")->description, QStringLiteral("Banque Extérieure"));

    // A file that cannot be written is told.
    TFRIB::Dialogs.AskSavePath = [&](const QString&) { return mDir.filePath(QStringLiteral("missing/x.ref")); };
    EXPECT_FALSE(form.SaveClick());
    EXPECT_TRUE(mPrompts.prompter.Texts().last().startsWith(QStringLiteral("Impossible d'enregistrer")));

    // Back on the account page the bank list follows the edited reference.
    ASSERT_TRUE(form.ChangePage(0));
    // The combo is rebuilt from the edited reference: 001 is gone, so BEA is first.
    EXPECT_EQ(form.CB_lib_banque->count(), mRef->BankCount());
    EXPECT_EQ(form.CB_lib_banque->itemText(0), QStringLiteral("BEA"));
    // The last entry is bank 009, the bank added in this test.
    form.CB_lib_banque->activated(mRef->BankCount() - 1);
    EXPECT_EQ(form.E1->text(), QStringLiteral("009"));
}

} // namespace
