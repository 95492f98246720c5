#include "common/BankRef.h"
#include "common/BVLibFiles.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "common/CodePage1256.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

TBankRef* BankRef = nullptr;

namespace {

const QString InfoSection = QStringLiteral("[#BV.ATCI.BANK.REF.INFO]");
const QString BankSection = QStringLiteral("[#BANQUE]");
const QString AgencySection = QStringLiteral("[#BANQUE.AGENCE]");

// Remainder modulo 97 of a reference text, as two digits. Letters count as digits
// (A, J, S = 1 ... I, R = 9); other characters are dropped. Empty when no digit is left or
// more than 100 are.
QString Mod97(const QString& text)
{
    static const QString letters = QStringLiteral("AJSBKTCLUDMVENWFOXGPYHQZIR");
    static const char letterDigit[] = "11122233344455566677788899";
    QString digits;
    for (QChar c : Trimmed(text.toUpper())) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        else if (const qsizetype i = letters.indexOf(c); i >= 0)
            digits += QLatin1Char(letterDigit[i]);
    }
    if (digits.isEmpty() || digits.size() > 100)
        return {};
    int r = 0;
    for (QChar c : digits)
        r = (r * 10 + (c.unicode() - '0')) % 97;
    return QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0'));
}

// Position of the first text equal to `s` without regard to case; -1 when none.
int IndexOfNoCase(const QStringList& list, const QString& s)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).compare(s, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool AllDigits(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A field as written to the file: the separator and line breaks would break the record.
QString FileField(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char(';'), QLatin1Char(','));
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

}  // namespace

TBankRef::TBankRef() : TBankRef(DefaultUserCopy(), DefaultProgramCopy()) {}

TBankRef::TBankRef(const QString& userCopy, const QString& programCopy)
{
    Load(userCopy, programCopy);
}

TBankRef::~TBankRef() = default;

QString TBankRef::DefaultUserCopy()
{
    return QDir(GetWindowsDir()).filePath(QLatin1String(FileName));
}

QString TBankRef::DefaultProgramCopy()
{
    return QDir(ExeDir).filePath(QLatin1String(FileName));
}

QString TBankRef::ReadVersion(const QString& path)
{
    const QStringList lines = ReadCp1256Lines(path);
    const int header = IndexOfNoCase(lines, InfoSection);
    if (header < 0 || header + 1 >= lines.size())
        return {};
    const QString line = Trimmed(lines.at(header + 1));
    if (!line.startsWith(QLatin1String("VERSION")))
        return {};
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

void TBankRef::Load(const QString& userCopy, const QString& programCopy)
{
    const QString programVersion = ReadVersion(programCopy);
    QString userVersion = ReadVersion(userCopy);
    if (programVersion.isEmpty() && userVersion.isEmpty())
        return;

    // A newer reference shipped with the program replaces the user's copy, which is kept
    // first as a numbered backup beside it (an office's own reference may be dated earlier
    // than the program's sample and still be the one it relies on); without that backup it is
    // not replaced. A user who has no copy works on the program's one.
    if (programVersion > userVersion && QFileInfo::exists(userCopy)
        && CopyFileOver(userCopy, NumberedBackupName(userCopy))) {
        CopyFileOver(programCopy, userCopy);
        userVersion = ReadVersion(userCopy);
    }

    mModified = false;
    mFilePath = userCopy;
    mVersion = userVersion;
    mCopy = 0;
    if (!QFileInfo::exists(mFilePath)) {
        mFilePath = programCopy;
        mVersion = programVersion;
        mCopy = 1;
        if (!QFileInfo::exists(mFilePath)) {
            mFilePath.clear();
            return;
        }
    }
    LoadLines(ReadCp1256Lines(mFilePath));
    Sort();
}

TATCI_bankinf* TBankRef::AppendBank(const QString& line)
{
    QString rest = line;
    auto bank = std::make_unique<TATCI_bankinf>();
    bank->code = NextToken(rest, QLatin1Char(';')).left(3);
    bank->name = NextToken(rest, QLatin1Char(';'));
    bank->description = NextToken(rest, QLatin1Char(';'));
    bank->headOffice = NextToken(rest, QLatin1Char(';'));
    bank->fax = NextToken(rest, QLatin1Char(';'));
    bank->telephone = NextToken(rest, QLatin1Char(';'));
    mBankCodes << bank->code;
    mBanks.push_back(std::move(bank));
    return mBanks.back().get();
}

void TBankRef::LoadLines(const QStringList& lines)
{
    enum class Section { None, Banks, Agencies } section = Section::None;
    for (const QString& raw : lines) {
        const QString line = Trimmed(raw);
        if (line == BankSection) {
            section = Section::Banks;
            continue;
        }
        if (line == AgencySection) {
            section = Section::Agencies;
            continue;
        }
        // Data lines start with a three-character code; this skips the info lines.
        if (line.indexOf(QLatin1Char(';')) != 3)
            continue;
        if (section == Section::Banks) {
            AppendBank(line);
        } else if (section == Section::Agencies) {
            QString rest = line;
            const QString bankCode = NextToken(rest, QLatin1Char(';'));
            bool isNumber = false;
            const int number = bankCode.toInt(&isNumber);
            if (!isNumber || number == -1)
                continue;
            // The code as written, a trailing blank included, so that every agency of a
            // code finds the one bank of that code.
            TATCI_bankinf* bank = FindBank(IndexOfNoCase(mBankCodes, bankCode));
            if (!bank)  // an agency of a bank missing from the bank list
                bank = AppendBank(bankCode + QStringLiteral(";???;????;????;????"));
            auto agency = std::make_unique<TATCI_Agenceinf>();
            agency->bank = bank;
            agency->code = NextToken(rest, QLatin1Char(';')).left(5);
            agency->name = NextToken(rest, QLatin1Char(';'));
            agency->address = NextToken(rest, QLatin1Char(';'));
            agency->postalCode = NextToken(rest, QLatin1Char(';'));
            mAgencyKeys << agency->bank->code + agency->code;
            mAgencies.push_back(std::move(agency));
        }
    }
}

void TBankRef::Sort()
{
    std::stable_sort(mBanks.begin(), mBanks.end(),
                     [](const auto& a, const auto& b) { return a->code < b->code; });
    auto agencyOrder = [](const TATCI_Agenceinf& a) { return a.bank->code + QLatin1Char('.') + a.code; };
    std::stable_sort(mAgencies.begin(), mAgencies.end(), [&](const auto& a, const auto& b) {
        return agencyOrder(*a) < agencyOrder(*b);
    });
    mBankCodes.clear();
    for (const auto& b : mBanks)
        mBankCodes << b->code;
    mAgencyKeys.clear();
    for (const auto& a : mAgencies)
        mAgencyKeys << a->bank->code + a->code;
}

bool TBankRef::SaveToFile(const QString& path, QString* error)
{
    auto record = [](const QStringList& fields) {
        QStringList out;
        for (const QString& f : fields)
            out << FileField(f);
        return out.join(QLatin1Char(';'));
    };
    QStringList lines;
    lines << InfoSection << QStringLiteral("VERSION=") + Today().toString(QStringLiteral("yyyyMMdd"))
          << QStringLiteral("AUTHOR=Velmora");
    lines << BankSection;
    for (const auto& b : mBanks)
        lines << record({b->code, b->name, b->description, b->headOffice, b->fax, b->telephone});
    lines << AgencySection;
    for (const auto& a : mAgencies)
        lines << record({a->bank->code, a->code, a->name, a->address, a->postalCode});

    const QByteArray bytes = EncodeCodePage1256(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Impossible d'enregistrer le référentiel des banques dans %1 : %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    mModified = false;
    return true;
}

TATCI_bankinf* TBankRef::FindBank(const QString& code) const
{
    // The code as written first: a code of the file may end in a blank, and its agencies
    // belong to it; a typed code with blanks around it is then looked for trimmed.
    const int index = IndexOfNoCase(mBankCodes, code);
    return FindBank(index >= 0 ? index : IndexOfNoCase(mBankCodes, Trimmed(code)));
}

TATCI_bankinf* TBankRef::FindBank(int index) const
{
    return index >= 0 && index < int(mBanks.size()) ? mBanks[size_t(index)].get() : nullptr;
}

TATCI_Agenceinf* TBankRef::Agency(int index) const
{
    return index >= 0 && index < int(mAgencies.size()) ? mAgencies[size_t(index)].get() : nullptr;
}

int TBankRef::AgencyIndex(const QString& key) const
{
    return IndexOfNoCase(mAgencyKeys, key);
}

TATCI_Agenceinf* TBankRef::FindAgency(const QString& key) const
{
    return Agency(AgencyIndex(key));
}

bool TBankRef::AgencyExists(const QString& rib) const
{
    return AgencyIndex(rib.left(8)) >= 0;
}

QString TBankRef::AgencyName(const QString& rib) const
{
    const TATCI_Agenceinf* agency = FindAgency(rib.left(8));
    return agency ? Trimmed(agency->name) : QString();
}

TATCI_Agenceinf* TBankRef::FirstAgency(const QString& rib) const
{
    const QString bank = rib.left(3);
    for (const auto& a : mAgencies)
        if (a->bank->code.compare(bank, Qt::CaseInsensitive) == 0)
            return a.get();
    return nullptr;
}

TATCI_Agenceinf* TBankRef::PriorAgency(const QString& key) const
{
    const int i = AgencyIndex(key);
    TATCI_Agenceinf* prior = i >= 0 ? Agency(i - 1) : nullptr;
    return prior && prior->bank->code.compare(key.left(3), Qt::CaseInsensitive) == 0 ? prior : nullptr;
}

TATCI_Agenceinf* TBankRef::NextAgency(const QString& key) const
{
    const int i = AgencyIndex(key);
    TATCI_Agenceinf* next = i >= 0 ? Agency(i + 1) : nullptr;
    return next && next->bank->code.compare(key.left(3), Qt::CaseInsensitive) == 0 ? next : nullptr;
}

QString TBankRef::RIBKey(const QString& bank, const QString& agency, const QString& account)
{
    if (bank == QLatin1String("000")) {
        // Postal current account: the digits weighted 4 for the last, 5 for the one before...
        QString digits;
        for (QChar c : Trimmed(account))
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        qint64 sum = 0;
        const qsizetype n = digits.size();
        for (qsizetype i = 0; i < n; ++i)
            sum += (digits.at(i).unicode() - '0') * (n - i + 3);
        return QStringLiteral("%1").arg(sum % 100, 2, 10, QLatin1Char('0'));
    }
    // Bank account: 97 - ((agency, account) x 100 mod 97); the bank code takes no part.
    const QString number = agency + account;
    if (!AllDigits(number))
        return {};
    const QString r = Mod97(number + QLatin1String("00"));
    if (r.isEmpty())
        return {};
    return QStringLiteral("%1").arg(97 - r.toInt(), 2, 10, QLatin1Char('0'));
}

QString TBankRef::CheckRIB(const QString& bank, const QString& agency, const QString& account,
                           const QString& key)
{
    if (bank.size() != 3)
        return QStringLiteral("Code Banque erroné");
    if (agency.size() != 5)
        return QStringLiteral("Code Agence erroné");
    if (account.size() != 10)
        return QStringLiteral("Numéro du compte erroné");
    // An account that yields no key (a letter in it) never passes, even with an empty key.
    const QString expected = RIBKey(bank, agency, account);
    if (expected.isEmpty() || expected != key)
        return QStringLiteral("Clé de Contrôle erronée");
    return {};
}

TATCI_bankinf* TBankRef::AddBank(const QString& code)
{
    auto bank = std::make_unique<TATCI_bankinf>();
    bank->code = code.left(3);
    mBankCodes << bank->code;
    mBanks.push_back(std::move(bank));
    mModified = true;
    return mBanks.back().get();
}

TATCI_Agenceinf* TBankRef::AddAgency(TATCI_bankinf* bank, const QString& code)
{
    auto agency = std::make_unique<TATCI_Agenceinf>();
    agency->bank = bank;
    agency->code = code.left(5);
    size_t at = mAgencies.size();
    for (size_t i = 0; i < mAgencies.size(); ++i)
        if (mAgencies[i]->bank == bank)
            at = i + 1;
    mAgencyKeys.insert(qsizetype(at), bank->code + agency->code);
    TATCI_Agenceinf* added = agency.get();
    mAgencies.insert(mAgencies.begin() + qsizetype(at), std::move(agency));
    mModified = true;
    return added;
}

void TBankRef::DeleteAgency(TATCI_Agenceinf* agency)
{
    for (size_t i = 0; i < mAgencies.size(); ++i) {
        if (mAgencies[i].get() == agency) {
            mAgencyKeys.removeAt(qsizetype(i));
            mAgencies.erase(mAgencies.begin() + qsizetype(i));
            mModified = true;
            return;
        }
    }
}

void TBankRef::DeleteBank(TATCI_bankinf* bank)
{
    // Its agencies go first: they point to it.
    for (size_t i = mAgencies.size(); i-- > 0;)
        if (mAgencies[i]->bank == bank)
            DeleteAgency(mAgencies[i].get());
    for (size_t i = 0; i < mBanks.size(); ++i) {
        if (mBanks[i].get() == bank) {
            mBankCodes.removeAt(qsizetype(i));
            mBanks.erase(mBanks.begin() + qsizetype(i));
            mModified = true;
            return;
        }
    }
}
