#pragma once
// "Saisi et contrôle du RIB/RIP": typing or correcting an employee's bank (RIB), postal
// (RIP) or treasury (TRS) account, checked live against its control key and the bank
// reference; a second page, behind an access code, edits the bank reference and saves it.
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TBankRef;
struct TATCI_Agenceinf;
struct TATCI_bankinf;

/// The four parts of an account as they stand in the fields: bank (3), agency (5),
/// account (10; a treasury account up to 17) and key (2).
struct TRIBFields {
    QString bank;
    QString agency;
    QString account;
    QString key;
    bool operator==(const TRIBFields&) const = default;
};

/// Parts of an account text, each without the blanks around it: characters 1-3, 4-8, 9-18
/// and 19-20; a treasury account ("TRS", case ignored) keeps its text from character 4 on
/// as the account, with no agency and no key.
TRIBFields SplitRIB(const QString& rib);
/// The account text: the four parts end to end.
QString JoinRIB(const TRIBFields& fields);

/// What the live check makes of the typed parts, for the window to show.
struct TRIBCheck {
    /// The parts after the check: agency "00000" for a postal account ("000"), agency and
    /// key emptied for a treasury account, key computed when it is automatic.
    TRIBFields fields;
    bool autoKey = false;         ///< the automatic-key box after the check (never for TRS)
    bool agencyEnabled = true;
    bool keyEnabled = true;
    bool autoKeyEnabled = true;
    QString kind;                 ///< "RIP (...)", "TRS (...)" or "RIB (...)"
    int bankIndex = -1;           ///< the bank's position in the reference's bank list
    bool agencyFound = false;
    QString agencyName;           ///< the agency's name, or "Coordonnée Bancaire Invalide"
    QString message;              ///< the key check's message; empty when accepted
    QString result;               ///< the message, or the accepted account's summary
    QStringList info;             ///< the six rows of the information panel; empty: hidden
};

/// The live check of the four typed parts with the automatic key on or off, against
/// `ref` (null: no reference).
TRIBCheck CheckRIBFields(const TRIBFields& typed, bool autoKey, const TBankRef* ref);

/// Completion of a bank (width 3) or agency (width 5) code on leaving its field: a code of
/// another length is padded with "0" on the left; an empty code stays empty.
QString CompleteCode(const QString& code, int width);
/// Completion of the account on leaving its field: a postal account ("000") with a number is padded with
/// "0" on the left to 10; a treasury-central account ("008") of 4 to 9 characters gets the
/// zeros after its third character (1234567 → 1230004567); others stay as typed.
QString CompleteAccount(const QString& bank, const QString& account);

/// Code of a new bank (width 3) or agency (width 5) from the operator's answer: trimmed,
/// 1 to `width` characters padded with "0" on the left. Empty (ignored) when the answer is
/// empty, longer than `width` or not a whole number.
QString NewReferenceCode(const QString& answer, int width);

/// Access code of the bank reference page. The installation keeps only its scrambled form
/// (8 characters) in the setting BANKREF_ACCESS of Profile.txt; without that setting the
/// code is "ATCI". The typed text is compared trimmed and upper-cased.
QString ScrambleAccessCode(const QString& typed);
bool CheckAccessCode(const QString& typed);

/// A node of the bank reference tree: a bank (no agency) or one of its agencies.
struct TBankRefNode {
    TATCI_bankinf* bank = nullptr;
    TATCI_Agenceinf* agency = nullptr;
    bool IsBank() const { return agency == nullptr; }
};

/// The bank reference as a tree of banks and their agencies, kept as its nodes in display
/// order (each bank followed by its agencies). Every change goes to the reference at once.
class TBankRefTree {
public:
    explicit TBankRefTree(TBankRef& ref) : mRef(ref) {}

    /// Rebuilds the nodes from the agency list in order: a bank node whenever an agency's
    /// bank differs from the one before (banks without agencies do not appear).
    void Rebuild();
    int Count() const { return int(mNodes.size()); }
    const TBankRefNode& Node(int index) const { return mNodes.at(size_t(index)); }
    /// Node text: code, " - ", name.
    QString Text(int index) const;
    /// Index of the bank node of `bank`; -1 when it has none.
    int BankNode(const TATCI_bankinf* bank) const;

    /// "New Bank" with the operator's answer: an existing code gives its node; a new one
    /// appends a bank "Nom de la Banque..." to the reference and a node at the end. The
    /// node to select; -1 when the answer is ignored.
    int NewBank(const QString& answer);
    /// "New Agence" under the bank of node `selected` with the operator's answer: an agency
    /// "Nom de l'agence..." added after that bank's last agency in the reference and as the
    /// bank node's last child. The new node; -1 when ignored or when the agency exists.
    int NewAgency(int selected, const QString& answer);
    /// The confirmation question of deleting node `index`.
    QString DeleteQuestion(int index) const;
    /// Deletes node `index` with its children, and their records from the reference. The
    /// node to select afterwards (the one now at that position, else the last; -1 when
    /// none is left).
    int Delete(int index);

private:
    int ChildCount(int bankNode) const;
    TBankRef& mRef;
    std::vector<TBankRefNode> mNodes;
};

/// The dialogs that the reference page opens, replaced by tests.
struct TRIBDialogs {
    /// Asks a text (caption, prompt); false when cancelled. Null: an input dialog.
    std::function<bool(const QString& caption, const QString& prompt, QString& answer)> AskText;
    /// Asks where to save the reference, starting from `path`; empty when cancelled.
    /// Null: a save dialog.
    std::function<QString(const QString& path)> AskSavePath;
};

/// The window. `ref` is the bank reference checked and edited (null: none).
class TFRIB : public QDialog {
    Q_OBJECT
public:
    TFRIB(TBankRef* ref, const QString& rib, bool autoKey, QWidget* parent = nullptr);
    ~TFRIB() override;

    /// The account as the fields hold it (E1 + E2 + E3 + E4).
    QString Rib() const;
    /// The live check of the fields, shown.
    void RunCheck();
    /// Completion of a field that the operator leaves (E1, E2, E3).
    void FieldExit(QLineEdit* field);
    /// A bank chosen in the bank-name list: its code goes into E1.
    void BankChosen(int index);
    /// F3, F4, F5: the bank's first agency, the agency before, the agency after.
    void FirstAgency();
    void PriorAgency();
    void NextAgency();
    /// Page change (0 account, 1 reference). Leaving the account page asks the access code;
    /// false when refused.
    bool ChangePage(int page);
    int Page() const;

    /// Reference page: the selected node (-1 for none) and its selection.
    int SelectedNode() const;
    void SelectNode(int index);
    void NewBankClick();
    void NewAgenceClick();
    void DeleteClick();
    /// "Save": asks the file (the loaded reference's path first) and writes the reference;
    /// a failure is told to the operator. True when saved.
    bool SaveClick();
    TBankRefTree& Tree() { return mTree; }

    /// Shows the window modally; tests replace it to drive the window without blocking.
    /// Null: QDialog::exec.
    static std::function<void(TFRIB&)> ShowModal;
    /// The input and save dialogs of the reference page.
    static TRIBDialogs Dialogs;

    QTabWidget* Pages = nullptr;
    // Account page.
    QLineEdit* E1 = nullptr;  ///< bank code
    QLineEdit* E2 = nullptr;  ///< agency code
    QLineEdit* E3 = nullptr;  ///< account number
    QLineEdit* E4 = nullptr;  ///< key
    QCheckBox* CB1 = nullptr;  ///< automatic key
    QComboBox* CB_lib_banque = nullptr;
    QLabel* L12 = nullptr;      ///< account kind
    QLabel* LBankRef = nullptr; ///< state of the reference
    QLabel* LError = nullptr;
    QLabel* LBanque = nullptr;
    QLabel* Image_v = nullptr;
    QLabel* Image_e = nullptr;
    QGroupBox* Panel2 = nullptr;
    QList<QLabel*> Panel2Values;  ///< "Banque mère", "Siège", "Tél", "Fax", agency name, address
    QWidget* BarOk = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnAnnuler = nullptr;
    // Reference page.
    QTreeWidget* TV = nullptr;
    QLabel* LRefPath = nullptr;
    QLabel* LRefVersion = nullptr;
    QGroupBox* PBank = nullptr;
    QLineEdit* EBankCode = nullptr;
    QLineEdit* EBankName = nullptr;
    QLineEdit* EBankDescription = nullptr;
    QLineEdit* EBankSiege = nullptr;
    QLineEdit* EBankTel = nullptr;  ///< the bank's fourth field
    QLineEdit* EBankFax = nullptr;  ///< the bank's fifth field
    QGroupBox* PAgence = nullptr;
    QLineEdit* EAgencyCode = nullptr;
    QLineEdit* EAgencyName = nullptr;
    QLineEdit* EAgencyAddress = nullptr;
    QLineEdit* EAgencyPostal = nullptr;
    QWidget* BarRef = nullptr;
    QPushButton* BtnQuit = nullptr;
    QPushButton* BtnNewBank = nullptr;
    QPushButton* BtnNewAgence = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnSave = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildAccountPage();
    QWidget* BuildReferencePage();
    void FillBankList();
    void SetAgency(const TATCI_Agenceinf* agency);
    void EnterReferencePage();
    void FillTree(int select);
    void NodeSelected();
    void BankEdited();
    void AgencyEdited();
    void RenameNode(int index);

    std::unique_ptr<TBankRef> mNoRef;  // an empty reference when the run has none
    TBankRef* mRef;
    TBankRefTree mTree;
    int mPage = 0;
    bool mChecking = false;
    bool mFilling = false;
    std::vector<QTreeWidgetItem*> mItems;  // tree items, parallel to the tree's nodes
    QList<QWidget*> mAccountNav;
    QList<QWidget*> mBankNav;
    QList<QWidget*> mAgencyNav;
};

/// Opens the window on `rib` (bank 3, agency 5, account 10, key 2) with the automatic key
/// on or off. On "Ok" `rib` takes the account typed and the answer is true; otherwise `rib`
/// is unchanged. Works on the bank reference of the run (BankRef).
bool EditRIB(QString& rib, bool autoKey = false);
