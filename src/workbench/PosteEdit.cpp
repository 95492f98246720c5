/*
 * Edits one employee row of the employee table and its children rows inside one database
 * transaction. Begin finds the row by matricule, opens the transaction, puts the row in edit and
 * filters the children table on the employee's matricule, remembering that table's earlier filter
 * and open state. SetText turns typed text into a column value by the column's kind and records
 * which children counts and dates were typed; CheckPoste checks only those when the row is posted
 * (PostPoste, EnterChildren, CanFinish). Children are added, posted or deleted only after the
 * employee's pending changes pass those checks. Finish, or the destructor when Finish was never
 * called, saves or cancels, commits or rolls back, and restores the children table.
 */
#include "workbench/PosteEdit.h"

#include "common/BVLibFormat.h"
#include "common/BankRef.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "core/USituation.h"
#include "workbench/PosteErrors.h"

#include <QRegularExpression>

using poste::IgnoreErrors;
using poste::ShowErrors;

namespace {

// True while the row holds pending changes; PostPoste and PostChild return at once otherwise,
// since there is nothing to post.
bool Editing(const KeyedTable& t)
{
    return t.GetState() == KeyedTable::State::Edit || t.GetState() == KeyedTable::State::Insert;
}

// Case-insensitive, because the same columns are named in mixed case here ("Etat", "etat",
// "DATE_RECRU").
bool Is(const QString& column, const char* name) { return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

// The columns that SetText reads as dates and that CheckPoste checks when they were typed.
const char* const kDateColumns[] = {"date_n", "DATE_RECRU"};
const char* const kChildrenCounts[] = {"situation_nea", "situation_ne10"};

bool IsChildrenCount(const QString& column) { return Is(column, kChildrenCounts[0]) || Is(column, kChildrenCounts[1]); }

void Refuse(const QString& text) { ShowMessageBox(QStringLiteral("Poste"), text, MsgIcon::Warning); }

// The matricule of the employee row as the database holds it (a new employee's typed
// matricule is not stored before the row is posted).
int StoredMatricule(const KeyedTable& personne) { return personne.CurrentKey().value(0).toInt(); }

const QString kPosteNotSaved = QStringLiteral("Le poste n'a pas pu être enregistré.");

} // namespace

const QStringList TPosteEdit::EtatItems{QStringLiteral("ACTIVE"), QStringLiteral("BLOQUE SAUF PF"),
                                        QStringLiteral("MATERNITE"), QStringLiteral("BLOQUE")};

// Nothing is read or locked here; the editor does nothing until Begin succeeds.
TPosteEdit::TPosteEdit(Tfdb& db, int matricule, bool isNew) : mDb(db), mMatricule(matricule), mIsNew(isNew) {}

// An editor that was begun but never finished is closed without saving: Finish(false) passes false
// to SaveDataSet.
TPosteEdit::~TPosteEdit()
{
    if (mBegun && !mFinished)
        Finish(false);
}

KeyedTable& TPosteEdit::Personne() const { return mDb.db_bv_personne; }
KeyedTable& TPosteEdit::Enfants() const { return mDb.db_bv_enfants; }
bool TPosteEdit::IsReadOnly() const { return mDb.Database1().IsReadOnly(); }

// The current row is kept when it already holds the matricule; otherwise FindKey moves the table
// to it, and Begin fails when no row has it. If reading or seeking throws, Begin goes on with the
// current row.
bool TPosteEdit::Begin()
{
    KeyedTable& p = Personne();
    try {
        if (p.Int(QStringLiteral("matricule")) != mMatricule && !p.FindKey({mMatricule}))
            return false;
    } catch (const std::exception&) {
    }
    // The transaction must exist before anything is written, because Finish commits or rolls back
    // through it. mBegun is set only after it exists, so a failed Begin leaves nothing for the
    // destructor to finish.
    if (!ShowErrors(QStringLiteral("Le poste n'a pas pu être ouvert en modification."),
                    [&] { mTransaction = std::make_unique<Transaction>(mDb.Database1()); }))
        return false;
    mBegun = true;
    IgnoreErrors([&] { p.Edit(); });
    // Saved so that UnlinkChildren can give the children table back as it was before Begin.
    mChildFilter = Enfants().Filter();
    mChildrenWereOpen = Enfants().IsOpen();
    LinkChildren();
    return true;
}

// The filter is applied again only when it differs or the table is closed, so a later call after
// the matricule changed shows that matricule's children. For example, matricule 1234 gives
// "matricule=1234". The first row is selected in either case.
void TPosteEdit::LinkChildren()
{
    // Only the children of the employee, as the employee's matricule now stands.
    KeyedTable& e = Enfants();
    const QString filter = QStringLiteral("matricule=") + QString::number(Personne().Int(QStringLiteral("matricule")));
    IgnoreErrors([&] {
        if (e.Filter() != filter || !e.IsOpen()) {
            e.SetFilter(filter);
            if (!e.IsOpen())
                e.Open();
        }
        e.First();
    });
}

// A pending child edit is cancelled before the old filter returns. The table is closed again if it
// was closed before Begin.
void TPosteEdit::UnlinkChildren()
{
    KeyedTable& e = Enfants();
    IgnoreErrors([&] { e.Cancel(); });
    IgnoreErrors([&] { e.SetFilter(mChildFilter); });
    if (!mChildrenWereOpen)
        e.Close();
    else
        IgnoreErrors([&] { e.First(); });
}

// Runs once; later calls return false. A save that CanFinish refuses becomes a cancel, and the
// editor is not kept open.
bool TPosteEdit::Finish(bool saved)
{
    if (!mBegun || mFinished)
        return false;
    if (saved && !CanFinish())
        saved = false;
    KeyedTable& p = Personne();
    // Child edits that CanFinish did not post are dropped.
    IgnoreErrors([&] { Enfants().Cancel(); });
    // What was written while the editor was open is kept only while the employee is still
    // in the database.
    if (saved && !IsReadOnly())
        saved = ShowErrors(kPosteNotSaved, [&] { mDb.CheckEmployeeExists(StoredMatricule(p)); });
    // The commit is tried only when SaveDataSet succeeds; if either fails, everything done since
    // Begin is rolled back.
    bool result = mDb.SaveDataSet(p, saved);
    if (result)
        result = ShowErrors(kPosteNotSaved, [&] { mTransaction->Commit(); });
    if (!result) {
        // Whatever was posted while the editor was open (the employee, its children and
        // their counters) is taken back; the rows read meanwhile are stale.
        mTransaction->Rollback();
        IgnoreErrors([&] { p.Cancel(); });
        IgnoreErrors([&] { p.Refresh(); });
    }
    // The transaction is freed and the children table restored whatever the outcome, and mFinished
    // keeps the destructor from running Finish again.
    mTransaction.reset();
    mFinished = true;
    UnlinkChildren();
    return result;
}

// Any column not listed is text. "Etat" matches "etat" here, so SetEtat goes through the integer
// path.
TPosteEdit::Kind TPosteEdit::ColumnKind(const QString& column)
{
    for (const char* c : kDateColumns)
        if (Is(column, c))
            return Kind::Date;
    for (const char* c : {"matricule", "situation_nea", "situation_ne10", "sexe", "etat"})
        if (Is(column, c))
            return Kind::Integer;
    return Kind::Text;
}

// A column without a caption is shown by its own name.
QString TPosteEdit::ColumnCaption(const QString& column)
{
    static const struct { const char* column; const char* caption; } captions[] = {
        {"matricule", "Matricule"},        {"date_n", "Date de naissance"},
        {"DATE_RECRU", "Date Recrutement"}, {"situation_nea", "Nombre d'enfant allocataire"},
        {"situation_ne10", "Nombre d'enfant plus de 10 ans"},
    };
    for (const auto& c : captions)
        if (Is(column, c.column))
            return QString::fromUtf8(c.caption);
    return column;
}

// A missing or null value gives an empty text. A double is written with up to 15 significant
// digits and no locale, so 2.5 gives "2.5" and 1234.0 gives "1234".
QString TPosteEdit::Text(const QString& column) const
{
    const QVariant v = Personne().Value(column);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);  // C locale
    return v.toString();
}

// Returns false when the value is refused: the matricule cannot be changed, the text is not a
// whole number, or the table rejects the value. The operator is told why, except when the
// matricule cannot be changed. The row is put in edit first when needed.
bool TPosteEdit::SetText(const QString& column, const QString& text)
{
    if (Is(column, "matricule") && MatriculeReadOnly())
        return false;
    QVariant value;
    switch (ColumnKind(column)) {
    case Kind::Integer: {
        const QString t = Trimmed(text);
        bool ok = true;
        // An empty text stores 0, and " 7 " stores 7. "abc" is refused for the matricule or the
        // state, but a children count keeps "abc" as text and is marked as typed.
        value = t.isEmpty() ? 0 : t.toInt(&ok);  // QString::toInt reads the C locale
        if (IsChildrenCount(column)) {
            // Kept as typed when it is not a whole number: checked when the row is posted.
            mTypedCounts.insert(column.toLower());
            if (!ok)
                value = text;
            break;
        }
        if (!ok) {
            Refuse(QStringLiteral("%1 : « %2 » n'est pas un nombre entier.").arg(ColumnCaption(column), text));
            return false;
        }
        break;
    }
    // An empty text clears the column. A text that is not a real dd/mm/yyyy date, such as a day
    // that does not exist in its month, is stored as typed and marked for CheckPoste.
    case Kind::Date: {
        QDate d;
        if (Trimmed(text).isEmpty())
            value = QVariant();
        else if (ParseDate(text, d))
            value = d;
        else
            value = text;  // checked when the row is posted
        mTypedDates.insert(column.toLower());
        break;
    }
    case Kind::Text:
        value = text;
        break;
    }
    KeyedTable& p = Personne();
    try {
        if (!Editing(p))
            p.Edit();
        p.SetValue(column, value);
        // A postal account has no agency: its place holds zeros.
        if (Is(column, "RIB_BANQUE") && PostalAccount())
            p.SetValue(QStringLiteral("RIB_AGENCE"), QStringLiteral("00000"));
    } catch (const DbError& e) {
        // The table's error text is shown with the caption, and the value is not taken.
        Refuse(EngineFailureText(QStringLiteral("La valeur de « %1 » n'a pas été prise.").arg(ColumnCaption(column)),
                                 e.message()));
        return false;
    }
    return true;
}

int TPosteEdit::Etat() const { return Personne().Int(QStringLiteral("Etat"), 0); }

// Does nothing on a read-only database; otherwise the state is stored as an integer through
// SetText.
void TPosteEdit::SetEtat(int etat)
{
    if (IsReadOnly())
        return;
    SetText(QStringLiteral("Etat"), QString::number(etat));
}

namespace {
// The four parts of an account and their places in its 20 characters.
const struct { const char* column; int start; int size; } kRibParts[] = {
    {"RIB_BANQUE", 0, 3}, {"RIB_AGENCE", 3, 5}, {"RIB_COMPTE", 8, 10}, {"RIB_CLE", 18, 2}};
} // namespace

// The bank part "000", once trimmed, marks a postal account.
bool TPosteEdit::PostalAccount() const { return Trimmed(Text(QStringLiteral("RIB_BANQUE"))) == QLatin1String("000"); }

// Each part is cut or padded to its place, giving 20 characters. For example, bank "12" becomes
// "12 ".
QString TPosteEdit::RIB() const
{
    // A part shorter than its place is filled with blanks so that the next keeps its place.
    QString rib;
    for (const auto& part : kRibParts)
        rib += Text(QLatin1String(part.column)).leftJustified(part.size, u' ', true);
    return rib;
}

// The reverse of RIB: each slice is trimmed and typed through SetText. Setting bank "000" fills
// the agency with zeros, but the agency slice written next replaces them. A rib shorter than 20
// characters empties the parts it does not reach.
void TPosteEdit::SetRIB(const QString& rib)
{
    for (const auto& part : kRibParts)
        SetText(QLatin1String(part.column), Trimmed(rib.mid(part.start, part.size)));
}

QString TPosteEdit::RIBMessage() const
{
    // Empty when the four stored parts are accepted.
    return CheckAccount(Text(QStringLiteral("RIB_BANQUE")), Text(QStringLiteral("RIB_AGENCE")),
                        Text(QStringLiteral("RIB_COMPTE")), Text(QStringLiteral("RIB_CLE")));
}

// For a postal account, "12345" is checked as "0000012345". The agency is looked up only when
// BankRef is loaded and has agencies, and only after CheckRIB found nothing.
QString TPosteEdit::CheckAccount(const QString& bank, const QString& agency, const QString& account,
                                 const QString& key)
{
    QString number = account;
    // A postal current account is often written without its leading zeros (but not without
    // its number).
    if (bank == QLatin1String("000") && number.size() < 10 && !Trimmed(number).isEmpty())
        number = PadLeft(number, 10, QStringLiteral("0"));
    QString message = TBankRef::CheckRIB(bank, agency, number, key);
    if (message.isEmpty() && BankRef && BankRef->HasAgencies() && !BankRef->AgencyExists(bank + agency))
        message = QStringLiteral("Coordonnée Bancaire Invalide");
    return message;
}

// Exactly two, two and four digits are accepted, so "1/2/" followed by a year is refused. `date`
// is left unchanged on failure.
bool TPosteEdit::ParseDate(const QString& text, QDate& date)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const auto m = form.match(Trimmed(text));
    if (!m.hasMatch())
        return false;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return false;
    date = d;
    return true;
}

// An empty text is accepted as a null date; a refused text is told to the operator with the
// expected form.
bool TPosteEdit::DateValue(const QString& text, const QString& caption, QVariant& value)
{
    QDate d;
    if (Trimmed(text).isEmpty()) {
        value = QVariant();
        return true;
    }
    if (ParseDate(text, d)) {
        value = d;
        return true;
    }
    Refuse(QStringLiteral("%1 invalide : « %2 ».\nSaisissez la date sous la forme jj/mm/aaaa.").arg(caption, Trimmed(text)));
    return false;
}

// Returns the first refusal, or empty when there is none, and names its column in `column` when
// asked. The matricule is checked only while it may change: it must be above 0, and a matricule
// that differs from the stored key must be free. A failed query counts as taken.
QString TPosteEdit::CheckPoste(QString* column) const
{
    auto fault = [column](const char* c, const QString& message) {
        if (column)
            *column = QLatin1String(c);
        return message;
    };
    const KeyedTable& p = Personne();
    if (!MatriculeReadOnly()) {
        int m = 0;
        if (!p.Read(QStringLiteral("matricule"), m) || m <= 0)
            return fault("matricule", QStringLiteral("Le matricule doit être un nombre supérieur à 0."));
        const QVariantList key = p.CurrentKey();
        if (key.isEmpty() || key.first().toLongLong() != m) {
            auto q = mDb.GetQuery(QStringLiteral("select count(*) as n from bv_personne where matricule=") +
                                  QString::number(m));
            if (!q || q->Int(QStringLiteral("n"), 1) > 0)
                return fault("matricule",
                             QStringLiteral("Le matricule %1 est déjà attribué à un autre poste.").arg(m));
        }
    }
    // Children counts typed now: whole numbers, no more children over 10 than children
    // counted (counts stored earlier are left as they are).
    if (mTypedCounts.contains(QStringLiteral("situation_nea")) || mTypedCounts.contains(QStringLiteral("situation_ne10"))) {
        // Both counts are checked once either was typed. The first count becomes the upper bound
        // of the second, so 2 children and 3 over 10 years is refused.
        std::optional<double> nea;
        for (const char* c : kChildrenCounts) {
            TRegleSaisie rule;
            rule.Libelle = ColumnCaption(QLatin1String(c));
            if (nea && Is(QLatin1String(c), "situation_ne10")) {
                rule.Max = *nea;
                rule.MotifMax = QStringLiteral("le nombre d'enfants allocataires");
            }
            QString reason;
            const std::optional<double> n = ControleSaisie(rule, Text(QLatin1String(c)), &reason);
            if (!n)
                return fault(c, reason);
            if (!nea)
                nea = n;
        }
    }
    for (const char* c : kDateColumns) {
        // Dates stored earlier are left as they are; only the ones typed now are checked.
        if (!mTypedDates.contains(QString::fromLatin1(c).toLower()))
            continue;
        // A typed date that SetText stored as text fails here and is reported with that text.
        const QVariant v = p.Value(QLatin1String(c));
        QDate d;
        if (v.isValid() && !v.isNull() && !ParseDate(v.toString(), d))
            return fault(c, QStringLiteral("%1 invalide : « %2 ».\nSaisissez la date sous la forme jj/mm/aaaa.")
                                .arg(ColumnCaption(QLatin1String(c)), v.toString()));
    }
    return {};
}

// With nothing pending, or on a read-only database, nothing is posted and the call succeeds.
bool TPosteEdit::PostPoste(QString* column)
{
    KeyedTable& p = Personne();
    if (!Editing(p) || IsReadOnly())
        return true;
    const QString message = CheckPoste(column);
    if (!message.isEmpty()) {
        Refuse(message);
        return false;
    }
    return ShowErrors(kPosteNotSaved, [&] { p.Post(); });
}

// Once the employee is posted, the matricule is locked and the children are filtered again on it.
bool TPosteEdit::EnterChildren(QString* column)
{
    if (!PostPoste(column))
        return false;
    mMatriculeLocked = true;
    LinkChildren();
    return true;
}

bool TPosteEdit::AppendChild()
{
    if (!EnterChildren())
        return false;
    return ShowErrors(QStringLiteral("L'enfant n'a pas pu être ajouté."), [&] { Enfants().Append(); });
}

// With no child pending there is nothing to post.
bool TPosteEdit::PostChild()
{
    KeyedTable& e = Enfants();
    if (!Editing(e))
        return true;
    // Posting a child rewrites the employee's children counters and re-reads the employee,
    // which posts the employee's pending changes: they are checked first.
    if (!PostPoste())
        return false;
    // A child counts for the family allowances from its birth date: none, none valid.
    QDate birth;
    if (!e.Read(QStringLiteral("date_naissance"), birth)) {
        Refuse(QStringLiteral("L'enfant n'est pas enregistré sans une date de naissance valide.\n"
                              "Saisissez sa date de naissance sous la forme jj/mm/aaaa, ou annulez la ligne."));
        return false;
    }
    // The employee's existence is checked inside the same guarded call, so a failure there posts
    // no child.
    return ShowErrors(QStringLiteral("L'enfant n'a pas pu être enregistré."), [&] {
        mDb.CheckEmployeeExists(StoredMatricule(Personne()));
        e.Post();
    });
}

void TPosteEdit::CancelChild() { IgnoreErrors([&] { Enfants().Cancel(); }); }

// A child not yet posted is dropped without asking. A stored child needs an open, non-empty table,
// an employee that posts, and the operator's confirmation.
bool TPosteEdit::DeleteChild()
{
    KeyedTable& e = Enfants();
    if (e.GetState() == KeyedTable::State::Insert) {
        e.Cancel();
        return true;
    }
    if (!e.IsOpen() || e.IsEmpty() || !PostPoste())
        return false;
    if (!AskOkCancel(QStringLiteral("Confirmation"), QStringLiteral("Supprimer l'enregistrement ?")))
        return false;
    return ShowErrors(QStringLiteral("L'enfant n'a pas pu être supprimé."), [&] { e.Delete(); });
}

// A read-only database skips every check. Otherwise the employee's values are checked, then any
// pending child is posted; the employee row itself is saved later by Finish.
bool TPosteEdit::CanFinish(QString* column)
{
    if (IsReadOnly())
        return true;
    const QString message = CheckPoste(column);
    if (!message.isEmpty()) {
        Refuse(message);
        return false;
    }
    return PostChild();
}
