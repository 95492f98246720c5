/*
 * Edits and checks one bank account number (RIB, postal RIP or treasury TRS) and, behind an access
 * code, the bank and agency reference it is checked against. Free functions split a 20-character
 * account into bank, agency, account and key, complete the codes and run CheckRIBFields, which the
 * dialog's RunCheck calls on every edit to refresh the key, the enabled fields, the messages and
 * the Ok button. TBankRefTree flattens the reference into bank nodes, each followed by its agency
 * nodes, and the reference page's tree mirrors that list index for index through mItems. EditRIB
 * shows the dialog on the program's BankRef and writes the joined fields back only when it is
 * accepted.
 */
#include "workbench/UFRIB.h"

#include "common/BVLibFormat.h"
#include "common/BVLibEnv.h"
#include "common/BVLibProfile.h"
#include "common/BankRef.h"
#include "common/Prompter.h"
#include "common/ui/BVLibUi.h"
#include "core/UUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFocusEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// When set, EditRIB hands the dialog to this instead of calling exec(); Dialogs likewise replaces
// the text prompt and the save-path dialog when its members are set.
std::function<void(TFRIB&)> TFRIB::ShowModal;
TRIBDialogs TFRIB::Dialogs;

namespace {

// Bank code of postal accounts: CheckRIBFields always forces their agency to "00000" and disables
// it.
const QString kPostal = QStringLiteral("000");
// Pseudo-bank code of treasury accounts, compared through IsTreasury, which ignores case and
// surrounding blanks.
const QString kTreasury = QStringLiteral("TRS");
// Bank code whose accounts CompleteAccount fills with zeros after the third digit.
const QString kTreasuryCentral = QStringLiteral("008");
// A treasury account is stored over the agency, account and key columns of the employee
// (3 + 17 characters), so it may not be longer than 17.
constexpr int kTreasuryAccountWidth = 17;
// Width of an ordinary account number: E3's limit and the width postal and "008" accounts are
// filled to.
constexpr int kAccountWidth = 10;

/// Scrambled form of the default access code of the reference page.
const QString kDefaultAccess = QStringLiteral("A98E9B4C");
// Profile key that holds the scrambled access code; when it is missing or empty, CheckAccessCode
// compares with kDefaultAccess.
const QString kAccessKey = QStringLiteral("BANKREF_ACCESS");

bool IsTreasury(const QString& bank) { return Trimmed(bank).toUpper() == kTreasury; }

bool AllDigits(const QString& s)
{
    // An empty string is not all digits, so NewReferenceCode refuses an empty answer; only ASCII
    // digits count.
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Case is ignored; -1 when the value is absent, which RunCheck turns into no selection in the bank
// list.
int IndexOfNoCase(const QStringList& list, const QString& value)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(value, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A maxLength of 0 leaves the field's default limit.
QLineEdit* Edit(QWidget* parent, int maxLength = 0, bool readOnly = false)
{
    auto* edit = new QLineEdit(parent);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setReadOnly(readOnly);
    return edit;
}

/// Sets a field's text only when it differs, so that the cursor of the field being typed
/// in stays where it is.
void SetText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TRIBFields SplitRIB(const QString& rib)
{
    // A part shorter than its place comes filled with blanks, which are not part of it.
    TRIBFields f;
    // Example of the ordinary layout 3 + 5 + 10 + 2: "002" "00123" "0000012345" "67" gives bank
    // "002", agency "00123", account "0000012345" and key "67".
    f.bank = Trimmed(rib.left(3));
    if (f.bank.toUpper() == kTreasury) {
        // Everything after the treasury code, up to 20 characters, is the account; agency and key
        // stay empty.
        f.account = Trimmed(rib.mid(3, 20));
        return f;
    }
    f.agency = Trimmed(rib.mid(3, 5));
    f.account = Trimmed(rib.mid(8, 10));
    f.key = Trimmed(rib.mid(18, 2));
    return f;
}

QString JoinRIB(const TRIBFields& fields)
{
    // The parts are joined as they are, without padding, so SplitRIB reads the result back into
    // the same parts only when each has its full width; a treasury account gives bank + account,
    // since its agency and key are empty.
    return fields.bank + fields.agency + fields.account + fields.key;
}

// Normalizes the typed parts by bank kind (postal, treasury or ordinary), computes the key when
// autoKey is set, finds the bank's index and the agency in the reference, and fills the texts the
// dialog shows; ref may be null.
TRIBCheck CheckRIBFields(const TRIBFields& typed, bool autoKey, const TBankRef* ref)
{
    TRIBCheck c;
    c.fields = typed;
    c.autoKey = autoKey;
    const QString bank = Trimmed(typed.bank);
    const bool postal = bank == kPostal;
    const bool treasury = IsTreasury(bank);
    // Whatever agency was typed, a postal account always gets "00000".
    if (postal)
        c.fields.agency = QStringLiteral("00000");
    if (treasury) {
        // A treasury account has neither agency nor key and is not checked.
        c.fields.agency.clear();
        c.fields.key.clear();
        c.autoKey = false;
    }
    const QString agency = Trimmed(c.fields.agency);
    const QString account = Trimmed(c.fields.account);
    // The typed key is replaced by the one TBankRef::RIBKey computes from the trimmed bank, agency
    // and account.
    if (c.autoKey)
        c.fields.key = TBankRef::RIBKey(bank, agency, account);
    const QString key = Trimmed(c.fields.key);

    // Without a reference the bank index keeps TRIBCheck's own default.
    if (ref)
        c.bankIndex = IndexOfNoCase(ref->BankCodes(), bank);

    if (postal) {
        c.agencyEnabled = false;
        c.kind = QStringLiteral("RIP (Relevé d'identité Postal)");
    } else if (treasury) {
        c.agencyEnabled = false;
        c.keyEnabled = false;
        c.autoKeyEnabled = false;
        c.kind = QStringLiteral("TRS (Compte Special)");
    } else {
        c.kind = QStringLiteral("RIB (Relevé d'identité Bancaire)");
    }

    // The agency is looked up by bank and agency codes joined, e.g. "002" + "00123"; when it is
    // not found the agency label reads "Coordonnée Bancaire Invalide" even if the check below
    // passes.
    const TATCI_Agenceinf* found = ref ? ref->FindAgency(bank + agency) : nullptr;
    c.agencyFound = found != nullptr;
    c.agencyName = found ? found->name : QStringLiteral("Coordonnée Bancaire Invalide");

    // An empty message means the account passed; a treasury account is never checked. A message
    // becomes the result and returns at once, so info stays empty and RunCheck hides Panel2.
    c.message = treasury ? QString() : TBankRef::CheckRIB(bank, agency, account, key);
    if (!c.message.isEmpty()) {
        c.result = c.message;
        return c;
    }
    const QString dash = QStringLiteral(" - ");
    // For example postal "000", "00000", "1234567890", "12" gives "RIP -> 000 - 00000 - 1234567890
    // - 12".
    if (postal)
        c.result = QStringLiteral("RIP -> ") + bank + dash + agency + dash + account + dash + key;
    else if (treasury)
        c.result = QStringLiteral("TRS -> ") + agency + account + key;
    else
        c.result = QStringLiteral("RIB -> ") + bank + dash + agency + dash + account + dash + key;
    // The six values are shown by RunCheck in Panel2Values in this order.
    if (found) {
        const TATCI_bankinf* b = found->bank;
        c.info = {b->description, b->headOffice, b->fax, b->telephone, found->name, found->address};
    }
    return c;
}

// A blank code and one already at its width come back unchanged; anything else goes to PadLeft
// with "0" up to the width.
QString CompleteCode(const QString& code, int width)
{
    if (Trimmed(code).isEmpty() || code.size() == width)
        return code;
    return PadLeft(code, width, QStringLiteral("0"));
}

QString CompleteAccount(const QString& bank, const QString& account)
{
    const QString b = Trimmed(bank);
    // A postal account is written without its leading zeros; one without a number stays empty.
    if (b == kPostal)
        return Trimmed(account).isEmpty() ? account : PadLeft(account, kAccountWidth, QStringLiteral("0"));
    // Treasury-central accounts are written short: the zeros belong after the third digit.
    if (b == kTreasuryCentral && account.size() >= 4 && account.size() <= 9)
        return account.left(3) + QString(kAccountWidth - account.size(), u'0') + account.mid(3);
    return account;
}

// The answer is trimmed; an empty answer, one longer than the width or one with anything but
// digits gives an empty string, which NewBank and NewAgency take as a refusal.
QString NewReferenceCode(const QString& answer, int width)
{
    const QString code = Trimmed(answer);
    if (code.size() > width || !AllDigits(code))
        return {};
    return PadLeft(code, width, QStringLiteral("0"));
}

QString ScrambleAccessCode(const QString& typed)
{
    // The trimmed, upper-cased code is prefixed, hashed with SHA-256, and its first 8 hex digits,
    // in capitals, are the form compared with the stored one.
    const QByteArray text = QStringLiteral("BANKREF:%1").arg(Trimmed(typed).toUpper()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(8)).toUpper();
}

bool CheckAccessCode(const QString& typed)
{
    // No profile, or an empty value, falls back to kDefaultAccess; the stored value is trimmed and
    // upper-cased so that lower-case hex digits still match.
    QString stored = Profile ? Trimmed(Profile->ReadString(kAccessKey)).toUpper() : QString();
    if (stored.isEmpty())
        stored = kDefaultAccess;
    return ScrambleAccessCode(typed) == stored;
}

// ---------------------------------------------------------------------------------------------

void TBankRefTree::Rebuild()
{
    // Each agency gets a node, and a bank node is added whenever an agency's bank differs from the
    // previous agency's, so agencies are expected in groups by bank; a bank with no agency gets no
    // node here.
    mNodes.clear();
    const TATCI_bankinf* previous = nullptr;
    for (int i = 0; i < mRef.AgencyCount(); ++i) {
        TATCI_Agenceinf* agency = mRef.Agency(i);
        if (agency->bank != previous)
            mNodes.push_back({agency->bank, nullptr});
        previous = agency->bank;
        mNodes.push_back({agency->bank, agency});
    }
}

QString TBankRefTree::Text(int index) const
{
    const TBankRefNode& node = Node(index);
    // A bank node reads "code - name" of the bank, an agency node the same of the agency.
    return node.IsBank() ? node.bank->code + QStringLiteral(" - ") + node.bank->name
                         : node.agency->code + QStringLiteral(" - ") + node.agency->name;
}

int TBankRefTree::BankNode(const TATCI_bankinf* bank) const
{
    for (int i = 0; i < Count(); ++i)
        if (mNodes[size_t(i)].IsBank() && mNodes[size_t(i)].bank == bank)
            return i;
    return -1;
}

// Counts the agency nodes right after bankNode until the next bank node or the end: a bank at 2
// with agencies at 3 and 4 and a bank at 5 gives 2.
int TBankRefTree::ChildCount(int bankNode) const
{
    int n = 0;
    while (bankNode + 1 + n < Count() && !mNodes[size_t(bankNode + 1 + n)].IsBank())
        ++n;
    return n;
}

// Returns -1 for an invalid code, the existing node when a bank of that code already has one (case
// ignored), and otherwise a new bank node appended at the end.
int TBankRefTree::NewBank(const QString& answer)
{
    const QString code = NewReferenceCode(answer, 3);
    if (code.isEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (mNodes[size_t(i)].IsBank() && mNodes[size_t(i)].bank->code.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    // A bank of the reference that has no agency yet has no node: it gets one, rather than
    // a second bank of the same code.
    TATCI_bankinf* bank = mRef.FindBank(code);
    if (!bank) {
        bank = mRef.AddBank(code);
        bank->name = QStringLiteral("Nom de la Banque...");
        bank->description = QStringLiteral("Description de la Banque...");
    }
    mNodes.push_back({bank, nullptr});
    return Count() - 1;
}

// `selected` may be a bank or an agency node; the new agency goes to that node's bank. A bank +
// agency code already present gives -1.
int TBankRefTree::NewAgency(int selected, const QString& answer)
{
    if (selected < 0 || selected >= Count())
        return -1;
    TATCI_bankinf* bank = Node(selected).bank;
    const QString code = NewReferenceCode(answer, 5);
    if (code.isEmpty())
        return -1;
    const QString key = bank->code + code;
    for (const TBankRefNode& node : mNodes)
        if (!node.IsBank() && (node.bank->code + node.agency->code).compare(key, Qt::CaseInsensitive) == 0)
            return -1;
    TATCI_Agenceinf* agency = mRef.AddAgency(bank, code);
    agency->name = QStringLiteral("Nom de l'agence...");
    agency->address = QStringLiteral("Adresse de l'agence...");
    const int bankNode = BankNode(bank);
    // The agency is inserted after its bank's last agency so the group stays contiguous: bank node
    // 2 with two agencies gives at = 5.
    const int at = bankNode + 1 + ChildCount(bankNode);
    mNodes.insert(mNodes.begin() + at, TBankRefNode{bank, agency});
    return at;
}

QString TBankRefTree::DeleteQuestion(int index) const
{
    return QStringLiteral(" Voulez-vous Confirmer la Suppression de l") +
           (Node(index).IsBank() ? QStringLiteral("a banque") : QStringLiteral("'agence")) + QLatin1Char(' ') +
           Text(index) + QStringLiteral("  ? ");
}

// Deleting a bank also deletes each of its agencies from the reference. Returns the node to select
// next: the same index, now holding the following node, or the last node, or -1 when none are
// left.
int TBankRefTree::Delete(int index)
{
    if (index < 0 || index >= Count())
        return -1;
    const TBankRefNode node = Node(index);
    int removed = 1;
    if (node.IsBank()) {
        removed += ChildCount(index);
        for (int i = index + 1; i < index + removed; ++i)
            mRef.DeleteAgency(mNodes[size_t(i)].agency);
        mRef.DeleteBank(node.bank);
    } else {
        mRef.DeleteAgency(node.agency);
    }
    // The nodes are erased only after the loop above has read their agencies.
    mNodes.erase(mNodes.begin() + index, mNodes.begin() + index + removed);
    return index < Count() ? index : Count() - 1;
}

// ---------------------------------------------------------------------------------------------

TFRIB::TFRIB(TBankRef* ref, const QString& rib, bool autoKey, QWidget* parent)
    : QDialog(parent),
      mNoRef(ref ? nullptr : std::make_unique<TBankRef>(QString(), QString())),
      mRef(ref ? ref : mNoRef.get()),
      mTree(*mRef)
{
    // mRef points to the given reference or to the empty one mNoRef owns, so the methods below use
    // mRef without a null test.
    setWindowTitle(QStringLiteral("Saisi et contrôle du RIB/RIP"));

    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->addTab(BuildAccountPage(), QStringLiteral("RIB/RIP"));
    Pages->addTab(BuildReferencePage(), QStringLiteral("Référentiel Banques/Agences (Système ATCI)"));
    layout->addWidget(Pages, 1);

    // Two button bars share the bottom of the dialog; ChangePage shows BarOk on page 0 and BarRef
    // on page 1.
    BarOk = new QWidget(this);
    auto* okBar = new QHBoxLayout(BarOk);
    okBar->setContentsMargins(0, 0, 0, 0);
    okBar->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("Ok"), BarOk);
    BtnAnnuler = new QPushButton(QStringLiteral("Annuler"), BarOk);
    BtnOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BtnAnnuler->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    okBar->addWidget(BtnOk);
    okBar->addWidget(BtnAnnuler);
    layout->addWidget(BarOk);

    BarRef = new QWidget(this);
    auto* refBar = new QHBoxLayout(BarRef);
    refBar->setContentsMargins(0, 0, 0, 0);
    BtnQuit = new QPushButton(QStringLiteral("Quit"), BarRef);
    BtnNewBank = new QPushButton(QStringLiteral("New Bank"), BarRef);
    BtnNewAgence = new QPushButton(QStringLiteral("New Agence"), BarRef);
    BtnDelete = new QPushButton(QStringLiteral("Delete"), BarRef);
    BtnSave = new QPushButton(QStringLiteral("Save"), BarRef);
    for (QPushButton* b : {BtnQuit, BtnNewBank, BtnNewAgence, BtnDelete, BtnSave}) {
        // Without auto-default, Enter in a reference field does not press one of these buttons;
        // the event filter moves the focus instead.
        b->setAutoDefault(false);
        refBar->addWidget(b);
    }
    refBar->addStretch(1);
    BarRef->hide();
    layout->addWidget(BarRef);

    // The fields, from the account given.
    const TRIBFields f = SplitRIB(rib);
    E1->setText(f.bank);
    E2->setText(f.agency);
    // A treasury account may be up to 17 characters, or longer when loaded so, and is not cut.
    if (IsTreasury(f.bank))
        E3->setMaxLength(std::max(kTreasuryAccountWidth, int(f.account.size())));
    E3->setText(f.account);
    E4->setText(f.key);
    CB1->setChecked(autoKey);
    LBankRef->setText(QStringLiteral("With Bank Referential ") +
                      (mRef->HasAgencies() ? QStringLiteral("Enabled - Version ATCI.") + mRef->Version() +
                                                 (mRef->Copy() == 1 ? QStringLiteral(" /Local") : QStringLiteral(" /System"))
                                           : QStringLiteral("Disabled")));
    // The fields are filled before the textChanged connections below exist, so no check runs yet;
    // the single RunCheck at the end does it.
    FillBankList();

    for (QLineEdit* e : {E1, E2, E3, E4})
        connect(e, &QLineEdit::textChanged, this, &TFRIB::RunCheck);
    connect(CB1, &QCheckBox::toggled, this, &TFRIB::RunCheck);
    connect(CB_lib_banque, &QComboBox::activated, this, &TFRIB::BankChosen);
    // Ok runs the check again so that it acts on the current text, and accepts only when the check
    // passed.
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        RunCheck();
        if (BtnOk->isEnabled())
            accept();
    });
    connect(BtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnQuit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnNewBank, &QPushButton::clicked, this, &TFRIB::NewBankClick);
    connect(BtnNewAgence, &QPushButton::clicked, this, &TFRIB::NewAgenceClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TFRIB::DeleteClick);
    connect(BtnSave, &QPushButton::clicked, this, &TFRIB::SaveClick);
    // A refused change (wrong access code) puts the previous tab back; the blocker keeps that
    // restore from calling ChangePage again.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (!ChangePage(page)) {
            const QSignalBlocker quiet(Pages);
            Pages->setCurrentIndex(mPage);
        }
    });
    connect(TV, &QTreeWidget::currentItemChanged, this, &TFRIB::NodeSelected);
    for (QLineEdit* e : {EBankName, EBankDescription, EBankSiege, EBankTel, EBankFax})
        connect(e, &QLineEdit::textChanged, this, &TFRIB::BankEdited);
    for (QLineEdit* e : {EAgencyName, EAgencyAddress, EAgencyPostal})
        connect(e, &QLineEdit::textChanged, this, &TFRIB::AgencyEdited);
    // The reference is written in code page 1256.
    for (QLineEdit* e : {EBankName, EBankDescription, EBankSiege, EBankTel, EBankFax, EAgencyName, EAgencyAddress,
                         EAgencyPostal})
        KeepCodePage1256(e, QStringLiteral("le référentiel des banques"));

    // F3, F4 and F5 step through the agencies of the typed bank; they act only on the account
    // page.
    auto shortcut = [this](Qt::Key key, void (TFRIB::*slot)()) {
        auto* s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(Qt::Key_F3, &TFRIB::FirstAgency);
    shortcut(Qt::Key_F4, &TFRIB::PriorAgency);
    shortcut(Qt::Key_F5, &TFRIB::NextAgency);

    // The focus groups the event filter moves within on Enter, Down and Up.
    mAccountNav = {E1, E2, E3, E4, BtnOk};
    mBankNav = {EBankCode, EBankName, EBankDescription, EBankSiege, EBankTel, EBankFax};
    mAgencyNav = {EAgencyCode, EAgencyName, EAgencyAddress, EAgencyPostal};
    for (QWidget* w : mAccountNav + mBankNav + mAgencyNav)
        w->installEventFilter(this);
    // The bank list is watched only for its bold font, which the filter drops while it has the
    // focus.
    CB_lib_banque->installEventFilter(this);

    // The first check fills the key, labels, panels and the Ok state for the account given.
    RunCheck();
    E1->setFocus();
}

TFRIB::~TFRIB() = default;

QWidget* TFRIB::BuildAccountPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* fields = new QGridLayout;
    const QStringList captions = {QStringLiteral("Banque"), QStringLiteral("Agence"), QStringLiteral("Numéro Compte"),
                                  QStringLiteral("Clé")};
    // Field widths follow the RIB layout 3 + 5 + 10 + 2; RunCheck widens E3 for treasury accounts.
    E1 = Edit(page, 3);
    E2 = Edit(page, 5);
    E3 = Edit(page, kAccountWidth);
    E4 = Edit(page, 2);
    const QList<QLineEdit*> edits = {E1, E2, E3, E4};
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSizeF(fixed.pointSizeF() * 1.2);
    const QFontMetrics metrics(fixed);
    // Minimum widths, in zero digits, are one more than each field's length, and the account field
    // is sized for a treasury account.
    const int widths[] = {4, 6, kTreasuryAccountWidth + 1, 3};
    for (int i = 0; i < 4; ++i) {
        fields->addWidget(new QLabel(captions.at(i), page), 0, i);
        edits.at(i)->setFont(fixed);
        edits.at(i)->setMinimumWidth(metrics.horizontalAdvance(QString(widths[i], u'0')) + 12);
        fields->addWidget(edits.at(i), 1, i);
    }
    fields->setColumnStretch(4, 1);
    layout->addLayout(fields);

    CB1 = new QCheckBox(QStringLiteral("Activer le calcule automatique de la clé de contrôle"), page);
    layout->addWidget(CB1);

    auto* bankRow = new QHBoxLayout;
    bankRow->addWidget(new QLabel(QStringLiteral("Banque :"), page));
    CB_lib_banque = new QComboBox(page);
    CB_lib_banque->setMinimumContentsLength(40);
    CB_lib_banque->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QFont bold = CB_lib_banque->font();
    bold.setBold(true);
    CB_lib_banque->setFont(bold);
    bankRow->addWidget(CB_lib_banque, 1);
    layout->addLayout(bankRow);

    L12 = new QLabel(page);
    QFont kindFont = L12->font();
    kindFont.setBold(true);
    L12->setFont(kindFont);
    layout->addWidget(L12);

    // Image_v and Image_e alternate: RunCheck shows the first when the agency is found and the
    // second otherwise.
    auto* message = new QFrame(page);
    message->setFrameShape(QFrame::StyledPanel);
    auto* messageLayout = new QHBoxLayout(message);
    Image_v = new QLabel(message);
    Image_v->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    Image_e = new QLabel(message);
    Image_e->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    messageLayout->addWidget(Image_v);
    messageLayout->addWidget(Image_e);
    auto* texts = new QVBoxLayout;
    LError = new QLabel(message);
    QFont errorFont = LError->font();
    errorFont.setBold(true);
    LError->setFont(errorFont);
    LBanque = new QLabel(message);
    texts->addWidget(LError);
    texts->addWidget(LBanque);
    messageLayout->addLayout(texts, 1);
    layout->addWidget(message);

    // Six value labels, filled by index from TRIBCheck::info and hidden while it is empty.
    Panel2 = new QGroupBox(page);
    auto* info = new QFormLayout(Panel2);
    for (const QString& caption : {QStringLiteral("Banque mère"), QStringLiteral("Siège"), QStringLiteral("Tél"),
                                   QStringLiteral("Fax"), QStringLiteral("Nom de l'Agence"), QStringLiteral("Adresse")}) {
        auto* value = new QLabel(Panel2);
        value->setWordWrap(true);
        info->addRow(caption + QStringLiteral(" :"), value);
        Panel2Values << value;
    }
    Panel2->hide();
    layout->addWidget(Panel2);
    layout->addStretch(1);

    LBankRef = new QLabel(page);
    layout->addWidget(LBankRef);
    return page;
}

QWidget* TFRIB::BuildReferencePage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    auto* left = new QVBoxLayout;
    TV = new QTreeWidget(page);
    TV->setHeaderHidden(true);
    TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV->setMinimumWidth(320);
    left->addWidget(TV, 1);
    LRefPath = new QLabel(page);
    LRefPath->setWordWrap(true);
    LRefVersion = new QLabel(page);
    left->addWidget(LRefPath);
    left->addWidget(LRefVersion);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    PBank = new QGroupBox(QStringLiteral("Banque"), page);
    auto* bank = new QFormLayout(PBank);
    // Code fields are read-only: codes are given only through the New Bank and New Agence prompts.
    EBankCode = Edit(PBank, 3, true);
    EBankName = Edit(PBank);
    EBankDescription = Edit(PBank);
    EBankSiege = Edit(PBank);
    EBankTel = Edit(PBank);
    EBankFax = Edit(PBank);
    bank->addRow(QStringLiteral("Code Banque"), EBankCode);
    bank->addRow(QStringLiteral("Nom de la Banque"), EBankName);
    bank->addRow(QStringLiteral("Description"), EBankDescription);
    bank->addRow(QStringLiteral("Siège"), EBankSiege);
    bank->addRow(QStringLiteral("Tél"), EBankTel);
    bank->addRow(QStringLiteral("Fax"), EBankFax);
    right->addWidget(PBank);

    PAgence = new QGroupBox(QStringLiteral("Agence"), page);
    auto* agency = new QFormLayout(PAgence);
    EAgencyCode = Edit(PAgence, 5, true);
    EAgencyName = Edit(PAgence);
    EAgencyAddress = Edit(PAgence);
    EAgencyPostal = Edit(PAgence);
    agency->addRow(QStringLiteral("Code Agence"), EAgencyCode);
    agency->addRow(QStringLiteral("Nom de l'Agence"), EAgencyName);
    agency->addRow(QStringLiteral("Adresse"), EAgencyAddress);
    agency->addRow(QStringLiteral("Code Postal"), EAgencyPostal);
    right->addWidget(PAgence);
    right->addStretch(1);
    for (QLineEdit* e : {EBankCode, EBankName, EBankDescription, EBankSiege, EBankTel, EBankFax, EAgencyCode,
                         EAgencyName, EAgencyAddress, EAgencyPostal})
        e->setMinimumWidth(280);
    layout->addLayout(right, 1);
    // Both panels stay hidden until NodeSelected has a node to show.
    PBank->hide();
    PAgence->hide();
    return page;
}

void TFRIB::FillBankList()
{
    // The list is refilled with signals blocked; its indexes are the reference's bank indexes,
    // which BankChosen relies on, and it stays empty when the reference has no agencies.
    const QSignalBlocker quiet(CB_lib_banque);
    CB_lib_banque->clear();
    if (!mRef->HasAgencies())
        return;
    for (int i = 0; i < mRef->BankCount(); ++i)
        CB_lib_banque->addItem(mRef->Bank(i)->name);
}

QString TFRIB::Rib() const
{
    // The field texts are joined untrimmed, as typed or as completed on leaving them.
    return JoinRIB({E1->text(), E2->text(), E3->text(), E4->text()});
}

void TFRIB::RunCheck()
{
    // SetText on E2 and E4 below fires textChanged, which calls RunCheck again; the flag makes
    // those nested calls return at once.
    if (mChecking)
        return;
    QScopedValueRollback guard(mChecking, true);
    setUpdatesEnabled(false);
    const TRIBCheck c = CheckRIBFields({E1->text(), E2->text(), E3->text(), E4->text()}, CB1->isChecked(), mRef);
    SetText(E2, c.fields.agency);
    SetText(E4, c.fields.key);
    {
        const QSignalBlocker quiet(CB1);
        CB1->setChecked(c.autoKey);
    }
    E2->setEnabled(c.agencyEnabled);
    E4->setEnabled(c.keyEnabled);
    CB1->setEnabled(c.autoKeyEnabled);
    // A longer account than its field allows is never cut: the check tells it instead.
    const bool treasury = IsTreasury(E1->text());
    // The limit never drops below the text already there: 10 or 17 by kind, or the current length
    // when longer.
    E3->setMaxLength(treasury ? std::max(kTreasuryAccountWidth, int(E3->text().size()))
                              : std::max(kAccountWidth, int(E3->text().size())));
    L12->setText(c.kind);
    {
        const QSignalBlocker quiet(CB_lib_banque);
        // An index beyond the list, as when the list is empty without agencies, clears the
        // selection.
        CB_lib_banque->setCurrentIndex(c.bankIndex < CB_lib_banque->count() ? c.bankIndex : -1);
    }
    LBanque->setText(c.agencyName);
    Image_v->setVisible(c.agencyFound);
    Image_e->setVisible(!c.agencyFound);
    LError->setText(c.result);
    LError->setStyleSheet(c.message.isEmpty() ? QStringLiteral("color: black") : QStringLiteral("color: red"));
    // Ok is enabled only when the check gave no message, which is always the case for a treasury
    // account.
    BtnOk->setEnabled(c.message.isEmpty());
    for (int i = 0; i < Panel2Values.size(); ++i)
        Panel2Values.at(i)->setText(c.info.value(i));
    Panel2->setVisible(!c.info.isEmpty());
    setUpdatesEnabled(true);
}

// Completion on leaving a field: bank and agency codes get their widths, the account is completed
// by the typed bank; the key is left as it is.
void TFRIB::FieldExit(QLineEdit* field)
{
    if (field == E1)
        SetText(E1, CompleteCode(E1->text(), 3));
    else if (field == E2)
        SetText(E2, CompleteCode(E2->text(), 5));
    else if (field == E3)
        SetText(E3, CompleteAccount(E1->text(), E3->text()));
}

void TFRIB::BankChosen(int index)
{
    // The combo's index is the reference's bank index, since FillBankList added the banks in that
    // order.
    if (const TATCI_bankinf* bank = mRef->Bank(index))
        E1->setText(bank->code);
}

void TFRIB::SetAgency(const TATCI_Agenceinf* agency)
{
    if (agency)
        E2->setText(agency->code);
}

// Steps by the bank code alone; Prior and Next step from the bank + agency code typed. A null
// agency leaves E2 unchanged.
void TFRIB::FirstAgency()
{
    if (mPage == 0)
        SetAgency(mRef->FirstAgency(Trimmed(E1->text())));
}

void TFRIB::PriorAgency()
{
    if (mPage == 0)
        SetAgency(mRef->PriorAgency(Trimmed(E1->text()) + Trimmed(E2->text())));
}

void TFRIB::NextAgency()
{
    if (mPage == 0)
        SetAgency(mRef->NextAgency(Trimmed(E1->text()) + Trimmed(E2->text())));
}

int TFRIB::Page() const
{
    return mPage;
}

// Returns whether `page` is the current page afterwards; pages other than 0 and 1 are refused.
// Leaving the account page asks for the access code, returning to it does not.
bool TFRIB::ChangePage(int page)
{
    if (page == mPage || page < 0 || page > 1)
        return page == mPage;
    if (mPage == 0) {
        QString typed;
        if (!AppUserDialogs().AskPasswordDialog(typed) || !CheckAccessCode(typed))
            return false;
    }
    mPage = page;
    {
        const QSignalBlocker quiet(Pages);
        Pages->setCurrentIndex(page);
    }
    BarOk->setVisible(page == 0);
    BarRef->setVisible(page == 1);
    if (page == 1) {
        // The tree is rebuilt from the reference each time the page is entered and opens on its
        // first node.
        mTree.Rebuild();
        FillTree(0);
        LRefPath->setText(QStringLiteral("Fichier : ") + QDir::toNativeSeparators(mRef->FilePath()));
        LRefVersion->setText(QStringLiteral("VERSION : ") + mRef->Version());
    } else {
        // The reference may have changed: the bank list follows it.
        FillBankList();
        RunCheck();
    }
    return true;
}

void TFRIB::FillTree(int select)
{
    {
        // mItems holds the tree's items in the order of mTree's nodes, so an item's position is
        // its node index; signals are blocked while building, and SelectNode then calls
        // NodeSelected itself.
        const QSignalBlocker quiet(TV);
        TV->clear();
        mItems.clear();
        QTreeWidgetItem* bankItem = nullptr;
        for (int i = 0; i < mTree.Count(); ++i) {
            QTreeWidgetItem* item = nullptr;
            if (mTree.Node(i).IsBank() || !bankItem) {
                item = new QTreeWidgetItem(TV);
                bankItem = item;
            } else {
                item = new QTreeWidgetItem(bankItem);
            }
            item->setText(0, mTree.Text(i));
            mItems.push_back(item);
        }
    }
    SelectNode(select);
}

int TFRIB::SelectedNode() const
{
    // The position of the current item in mItems is its node index; -1 when nothing is selected.
    const auto it = std::find(mItems.begin(), mItems.end(), TV->currentItem());
    return it == mItems.end() ? -1 : int(it - mItems.begin());
}

void TFRIB::SelectNode(int index)
{
    if (index >= 0 && index < int(mItems.size())) {
        TV->setCurrentItem(mItems[size_t(index)]);
        TV->scrollToItem(mItems[size_t(index)]);
    } else {
        TV->setCurrentItem(nullptr);
    }
    NodeSelected();
}

void TFRIB::NodeSelected()
{
    const int index = SelectedNode();
    // The flag keeps the setText calls below from reaching BankEdited and AgencyEdited, which
    // would write the same values back and mark the reference modified.
    QScopedValueRollback guard(mFilling, true);
    PBank->setVisible(index >= 0);
    PAgence->setVisible(index >= 0 && !mTree.Node(index).IsBank());
    if (index < 0)
        return;
    const TBankRefNode& node = mTree.Node(index);
    EBankCode->setText(node.bank->code);
    EBankName->setText(node.bank->name);
    EBankDescription->setText(node.bank->description);
    EBankSiege->setText(node.bank->headOffice);
    EBankTel->setText(node.bank->fax);
    EBankFax->setText(node.bank->telephone);
    // On a bank node the agency fields keep their previous text, but their panel is hidden.
    if (node.agency) {
        EAgencyCode->setText(node.agency->code);
        EAgencyName->setText(node.agency->name);
        EAgencyAddress->setText(node.agency->address);
        EAgencyPostal->setText(node.agency->postalCode);
    }
}

void TFRIB::RenameNode(int index)
{
    if (index >= 0 && index < int(mItems.size()))
        mItems[size_t(index)]->setText(0, mTree.Text(index));
}

void TFRIB::BankEdited()
{
    // Every bank field is written back on any change; the selected node may be an agency, so its
    // bank's own node is renamed.
    const int index = SelectedNode();
    if (mFilling || index < 0)
        return;
    TATCI_bankinf* bank = mTree.Node(index).bank;
    bank->name = EBankName->text();
    bank->description = EBankDescription->text();
    bank->headOffice = EBankSiege->text();
    bank->fax = EBankTel->text();
    bank->telephone = EBankFax->text();
    RenameNode(mTree.BankNode(bank));
    mRef->SetModified(true);
}

void TFRIB::AgencyEdited()
{
    const int index = SelectedNode();
    if (mFilling || index < 0 || mTree.Node(index).IsBank())
        return;
    TATCI_Agenceinf* agency = mTree.Node(index).agency;
    agency->name = EAgencyName->text();
    agency->address = EAgencyAddress->text();
    agency->postalCode = EAgencyPostal->text();
    RenameNode(index);
    mRef->SetModified(true);
}

namespace {

bool AskText(QWidget* parent, const QString& caption, const QString& prompt, QString& answer)
{
    // The prompt goes through Dialogs.AskText when set, otherwise through a QInputDialog; false
    // when cancelled.
    if (TFRIB::Dialogs.AskText)
        return TFRIB::Dialogs.AskText(caption, prompt, answer);
    bool ok = false;
    answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, QString(), &ok);
    return ok;
}

} // namespace

void TFRIB::NewBankClick()
{
    QString answer;
    if (!AskText(this, QStringLiteral("Banque"), QStringLiteral("Tapez le code de la nouvelle Banque :"), answer))
        return;
    const int index = mTree.NewBank(answer);
    if (index < 0)
        return;
    // The tree is rebuilt on the new or existing bank node, and the name field is ready for typing
    // over the placeholder.
    FillTree(index);
    EBankName->setFocus();
    EBankName->selectAll();
}

void TFRIB::NewAgenceClick()
{
    // An agency needs a selected node; it joins that node's bank.
    const int selected = SelectedNode();
    if (selected < 0)
        return;
    QString answer;
    if (!AskText(this, QStringLiteral("Agence"), QStringLiteral("Tapez le code de la nouvelle Agence :"), answer))
        return;
    const int index = mTree.NewAgency(selected, answer);
    if (index < 0)
        return;
    FillTree(index);
    EAgencyName->setFocus();
    EAgencyName->selectAll();
}

void TFRIB::DeleteClick()
{
    const int selected = SelectedNode();
    if (selected < 0)
        return;
    // Cancel is the default answer; FillTree then selects the node Delete returns.
    if (!AskOkCancel(QStringLiteral("Confirmation"), mTree.DeleteQuestion(selected), MsgAnswer::Cancel))
        return;
    FillTree(mTree.Delete(selected));
}

bool TFRIB::SaveClick()
{
    // The save dialog opens on the reference's own file, or on the default user copy when it has
    // none; an empty path means cancelled and returns false.
    const QString start = mRef->FilePath().isEmpty() ? TBankRef::DefaultUserCopy() : mRef->FilePath();
    const QString path =
        Dialogs.AskSavePath ? Dialogs.AskSavePath(start)
                            : QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer le référentiel"), start);
    if (path.isEmpty())
        return false;
    QString error;
    // A failed save shows the error and returns false.
    if (!mRef->SaveToFile(path, &error)) {
        ShowMessageBox(QStringLiteral("Référentiel Banques"), error, MsgIcon::Error);
        return false;
    }
    return true;
}

bool TFRIB::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on "Ok" presses it; elsewhere Enter, Down and Up move within the group.
        if (watched == BtnOk && (key == Qt::Key_Return || key == Qt::Key_Enter))
            break;
        // A key that EditNavKeyDown handles within its group is consumed here.
        for (const QList<QWidget*>* group : {&mAccountNav, &mBankNav, &mAgencyNav})
            if (group->contains(qobject_cast<QWidget*>(watched)) && EditNavKeyDown(watched, key, *group))
                return true;
        break;
    }
    case QEvent::FocusIn:
        // The bank list loses its bold font while it has the focus and gets it back when it loses
        // it.
        if (watched == CB_lib_banque) {
            QFont font = CB_lib_banque->font();
            font.setBold(false);
            CB_lib_banque->setFont(font);
        }
        break;
    case QEvent::FocusOut:
        if (watched == CB_lib_banque) {
            QFont font = CB_lib_banque->font();
            font.setBold(true);
            CB_lib_banque->setFont(font);
        } else if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // Completion when the operator leaves the field, not when another window
            // (a message, the password dialog) takes the focus for a while.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                FieldExit(edit);
        }
        break;
    default:
        break;
    }
    // Events not consumed above go on to the default handling.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

bool EditRIB(QString& rib, bool autoKey)
{
    // BankRef may be null, in which case the dialog works on an empty reference of its own.
    TFRIB form(BankRef, rib, autoKey);
    if (TFRIB::ShowModal)
        TFRIB::ShowModal(form);
    else
        form.exec();
    // Unless the dialog is accepted, rib is left unchanged and false is returned.
    if (form.result() != QDialog::Accepted)
        return false;
    rib = form.Rib();
    return true;
}
