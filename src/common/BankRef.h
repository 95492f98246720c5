#pragma once
// Reference of the banks and agencies of the interbank clearing system, and the control key
// of bank (RIB) and postal (RIP) account numbers.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/// One bank of the reference.
struct TATCI_bankinf {
    QString code;  ///< bank code, at most 3 characters
    QString name;
    QString description;
    QString headOffice;
    QString fax;
    QString telephone;
};

/// One agency of a bank.
struct TATCI_Agenceinf {
    TATCI_bankinf* bank = nullptr;  ///< its bank (owned by the reference)
    QString code;                   ///< agency code, at most 5 characters
    QString name;
    QString address;
    QString postalCode;
};

/// The bank reference, read from `bv.atci.bank.ref` (CP-1256 text).
///
/// Two copies are looked for: the user's copy (in the per-user data folder) and the
/// program's copy (beside the executable). When the program's copy carries a greater
/// VERSION than an existing user's copy, it is copied over it, the user's copy being kept
/// first as a numbered backup beside it ("bv.atci.bank.ref.bak.1", ...). The user's copy is
/// loaded when present (copy 0), otherwise the program's copy (copy 1); a missing reference
/// is no error: look-ups find nothing and the key check still works.
///
/// After loading, banks are sorted by code and agencies by bank code then agency code.
/// Look-ups by code ignore case and take the first match in list order.
class TBankRef {
public:
    static constexpr const char* FileName = "bv.atci.bank.ref";

    /// Loads the reference from the default user and program copies.
    TBankRef();
    /// Loads the reference from the two given copies (either may be missing).
    TBankRef(const QString& userCopy, const QString& programCopy);
    ~TBankRef();
    TBankRef(const TBankRef&) = delete;
    TBankRef& operator=(const TBankRef&) = delete;

    /// Path of the user's copy: the per-user data folder + "/bv.atci.bank.ref".
    static QString DefaultUserCopy();
    /// Path of the program's copy: the executable's folder + "/bv.atci.bank.ref".
    static QString DefaultProgramCopy();

    /// VERSION of a reference file: the text after "=" of the line that follows the line
    /// "[#BV.ATCI.BANK.REF.INFO]" when it begins with "VERSION"; empty otherwise or when the
    /// file is missing.
    static QString ReadVersion(const QString& path);

    /// Writes the whole reference (VERSION = today as yyyymmdd), banks and agencies in list
    /// order; the file is replaced atomically. A ";" inside a field is written as "," and a
    /// line break as a blank; a letter the code page lacks is written as its plain letter
    /// (FoldToCodePage1256). Clears the modified flag on success; false with a French
    /// message in `error` when the file cannot be written (the former file is kept).
    bool SaveToFile(const QString& path, QString* error = nullptr);

    /// Bank by code, case ignored: the code as written, else trimmed; nullptr when unknown.
    TATCI_bankinf* FindBank(const QString& code) const;
    /// Bank by position in the bank list; nullptr when out of range.
    TATCI_bankinf* FindBank(int index) const;
    /// Agency by key (bank code + agency code, 8 characters); nullptr when unknown.
    TATCI_Agenceinf* FindAgency(const QString& key) const;
    /// The first 8 characters of `rib` are a known agency.
    bool AgencyExists(const QString& rib) const;
    /// Trimmed name of the agency of the first 8 characters of `rib`; empty when unknown.
    QString AgencyName(const QString& rib) const;
    /// A reference with agencies is loaded.
    bool HasAgencies() const { return !mAgencies.empty(); }
    /// First agency in list order of the bank given by the first 3 characters of `rib`.
    TATCI_Agenceinf* FirstAgency(const QString& rib) const;
    /// Agency just before the one of `key` when it belongs to the same bank; else nullptr.
    TATCI_Agenceinf* PriorAgency(const QString& key) const;
    /// Agency just after the one of `key` when it belongs to the same bank; else nullptr.
    TATCI_Agenceinf* NextAgency(const QString& key) const;

    /// Two-digit control key. Bank "000" (postal account): the account's digits weighted
    /// from 4 (last digit) upwards, sum modulo 100. Other banks: 97 minus the remainder
    /// modulo 97 of agency + account + "00" ("97" for a remainder of 0); empty when agency
    /// and account are not all digits.
    static QString RIBKey(const QString& bank, const QString& agency, const QString& account);
    /// Empty when the account is valid, otherwise the first failing check: "Code Banque
    /// erroné" (bank not 3 characters), "Code Agence erroné" (agency not 5), "Numéro du
    /// compte erroné" (account not 10), "Clé de Contrôle erronée" (key differs from RIBKey,
    /// or no key can be computed).
    static QString CheckRIB(const QString& bank, const QString& agency, const QString& account,
                            const QString& key);

    QString FilePath() const { return mFilePath; }
    QString Version() const { return mVersion; }
    /// 0 when the user's copy was loaded, 1 when the program's copy was.
    int Copy() const { return mCopy; }
    bool IsModified() const { return mModified; }
    void SetModified(bool modified) { mModified = modified; }

    /// Bank codes, parallel to the bank list.
    const QStringList& BankCodes() const { return mBankCodes; }
    /// Agency keys (bank code + agency code), parallel to the agency list.
    const QStringList& AgencyKeys() const { return mAgencyKeys; }
    int BankCount() const { return int(mBanks.size()); }
    TATCI_bankinf* Bank(int index) const { return FindBank(index); }
    int AgencyCount() const { return int(mAgencies.size()); }
    TATCI_Agenceinf* Agency(int index) const;

    /// Editing (the codes of existing records are fixed; the other fields are edited in
    /// place through the returned records). Each sets the modified flag.
    /// Appends a bank with this code and empty fields.
    TATCI_bankinf* AddBank(const QString& code);
    /// Adds an agency of `bank` right after that bank's last agency (at the end when it has
    /// none).
    TATCI_Agenceinf* AddAgency(TATCI_bankinf* bank, const QString& code);
    /// Removes a bank with all its agencies.
    void DeleteBank(TATCI_bankinf* bank);
    void DeleteAgency(TATCI_Agenceinf* agency);

private:
    void Load(const QString& userCopy, const QString& programCopy);
    void LoadLines(const QStringList& lines);
    TATCI_bankinf* AppendBank(const QString& line);
    void Sort();
    int AgencyIndex(const QString& key) const;

    QString mFilePath;
    QString mVersion;
    int mCopy = 0;
    bool mModified = false;
    QStringList mBankCodes;
    QStringList mAgencyKeys;
    std::vector<std::unique_ptr<TATCI_bankinf>> mBanks;
    std::vector<std::unique_ptr<TATCI_Agenceinf>> mAgencies;
};

/// The reference of the run, created by the library's start-up and freed at its finish.
extern TBankRef* BankRef;
