// Stored computations: loading at construction, saving and deleting, and the base-216
// packing of the detail rows.
#include "core/ucalcul.h"

#include "common/BVLib.h"
#include "common/EngineFailure.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "core/UPayeType.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kLargeurCode = 2;
constexpr int kLargeurMontant = 4;
constexpr int kBase = 216;
constexpr int kZero = 40;  // the byte of digit 0, "("

// Pay-kind flag of the employee row, and the word for the pay kind in messages.
QString ColonneIndicateur(int typePaye)
{
    switch (typePaye) {
    case TypePayeTraitement: return QStringLiteral("paye_trait");
    case TypePayeRappel: return QStringLiteral("paye_rappel");
    default: return QStringLiteral("paye_prime");
    }
}

QString NomPaye(int typePaye)
{
    switch (typePaye) {
    case TypePayeTraitement: return QStringLiteral("Traitement");
    case TypePayeRappel: return QStringLiteral("Rappel");
    default: return QStringLiteral("Prime");
    }
}

QString CleSituation(int matricule, int numero)
{
    return QStringLiteral(" matricule=%1 and num_situation=%2").arg(matricule).arg(numero);
}

QString DateSQL(const QDate& d)
{
    return d.isValid() ? SQLQuote(StoredDateText(d)) : QStringLiteral("NULL");
}

} // namespace

// ---------------------------------------------------------------------------------------
// Packing

QByteArray EncodeBase216(qint64 value, int width)
{
    if (value < 0 || width <= 0)
        return {};
    QByteArray out(width, char(kZero));
    for (int k = width - 1; k >= 0; --k) {
        out[k] = char(kZero + value % kBase);
        value /= kBase;
    }
    if (value != 0)
        return {};  // needs more digits than the field has
    return out;
}

qint64 DecodeBase216(const QByteArray& field, bool* ok)
{
    if (ok)
        *ok = false;
    // Blanks and control characters around the digits are not part of the number; byte
    // 0xA0 (no-break space in the stored code page) is the digit 120.
    qsizetype debut = 0;
    qsizetype fin = field.size();
    while (debut < fin && quint8(field[debut]) <= 0x20)
        ++debut;
    while (fin > debut && quint8(field[fin - 1]) <= 0x20)
        --fin;
    if (debut == fin)
        return 0;
    qint64 value = 0;
    for (qsizetype k = debut; k < fin; ++k) {
        const int digit = int(quint8(field[k])) - kZero;
        if (digit < 0 || value > (std::numeric_limits<qint64>::max() - digit) / kBase)
            return 0;
        value = value * kBase + digit;
    }
    if (ok)
        *ok = true;
    return value;
}

QString PackedBytesToText(const QByteArray& bytes)
{
    QStringDecoder decode("windows-1256");
    return decode(bytes);
}

QByteArray PackedTextToBytes(const QString& text)
{
    QStringEncoder encode("windows-1256");
    return encode(text);
}

qint64 MontantEnCentimes(double montant)
{
    // Exact product in extended precision, rounded to nearest with halves to even.
    return qint64(std::nearbyintl(static_cast<long double>(montant) * 100.0L));
}

// ---------------------------------------------------------------------------------------
// Loading

void TTraitement::Charger()
{
    if (!fdb)
        return;
    try {
        ChargerLignes();
    } catch (const DbError& e) {
        // What was read so far is not the stored computation either.
        if (ErreurLecture.isEmpty())
            ErreurLecture = e.message();
    }
}

void TTraitement::ChargerLignes()
{
    const int numero1 = NumeroSituation(1);
    const QString stocke = QStringLiteral("le calcul « %1 » enregistré du poste %2").arg(NomPaye(TypePaye)).arg(matricule);
    if (auto q = fdb->ReadQuery(QStringLiteral("select * from bv_personne_traitement where") +
                                    CleSituation(matricule, numero1),
                                stocke);
        !q->IsEmpty()) {
        q->First();
        IsNew = false;
        TParametresData d = Parametres->Data;
        q->Read(QStringLiteral("nj"), d.nj);
        q->Read(QStringLiteral("nj_absence"), d.nj_absence);
        q->Read(QStringLiteral("periode_du"), d.periode_du);
        q->Read(QStringLiteral("periode_au"), d.periode_au);
        q->Read(QStringLiteral("automatic"), d.automatic);
        q->Read(QStringLiteral("note"), d.note);
        q->Read(QStringLiteral("obs"), d.obs);
        Parametres->SetData(d);
    }

    // Detail rows are read whether or not the computation row exists.
    for (int k = 1; k <= NbSituations; ++k) {
        auto q = fdb->ReadQuery(QStringLiteral(" select * from bv_personne_traitement_detail where") +
                                    CleSituation(matricule, NumeroSituation(k)) +
                                    QStringLiteral(" order by matricule,num_situation,periode_bareme"),
                                stocke);
        for (q->First(); !q->Eof(); q->Next()) {
            int periode = 0;
            if (!q->Read(QStringLiteral("periode_bareme"), periode))
                continue;
            TTraitement_detail* detail = FindDetail(periode);
            if (!detail)
                detail = NouveauDetail(periode);
            if (k == 1) {
                // The rows of the second situation carry the same days.
                TParametresData d = detail->ParametresDetail->Data;
                q->Read(QStringLiteral("nj"), d.nj);
                q->Read(QStringLiteral("nj_absence"), d.nj_absence);
                detail->ParametresDetail->SetData(d);
            }
            const QByteArray codes = PackedTextToBytes(q->Str(QStringLiteral("rub1")));
            const QByteArray montants = PackedTextToBytes(q->Str(QStringLiteral("rub2")));
            for (qsizetype j = 0; codes.size() > kLargeurCode * j; ++j) {
                bool ok = false;
                const qint64 code = DecodeBase216(codes.mid(kLargeurCode * j, kLargeurCode), &ok);
                TLigneRubrique* ligne = ok ? detail->FindLigne(int(code)) : nullptr;
                if (!ligne)
                    continue;
                const qint64 centimes =
                    DecodeBase216(montants.mid(kLargeurMontant * j, kLargeurMontant), &ok);
                if (ok)
                    ligne->Montant[size_t(k)] = double(centimes) / 100.0;
            }
        }
    }
}

namespace {

// The date that carries day n (from 1) of a run that starts on `debut`, in 30-day months: a
// 31st carries no day, the last day of February the days up to the 30th.
QDate JourNumero(const QDate& debut, int n)
{
    QDate x = AddDays360(std::max(n, 0), debut);
    while (Days360Additive(debut, x) < n)
        x = x.addDays(1);
    while (x > debut && Days360Additive(debut, x.addDays(-1)) >= n)
        x = x.addDays(-1);
    return x;
}

QString Jours(int n)
{
    return QStringLiteral("%1 jour%2").arg(n).arg(n > 1 ? QStringLiteral("s") : QString());
}

QString Date(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

bool TTraitement::RecalerPeriodes(TRecalage& r)
{
    // Detail rows carry no dates: they were cut by the pay-scale periods of their day. When
    // a period has been added or moved since, the stored details no longer match the split.
    if ((TypePaye != TypePayeRappel && TypePaye != TypePayePrime) || IsNew || Details.empty() ||
        !PayeInf || !PayeInf->Periodes || PayeInf->Periodes->Count() == 0)
        return false;
    TrierDetails();
    r.parts = PartagerPeriodes();
    bool pareil = r.parts.size() == Details.size();
    for (size_t k = 0; pareil && k < Details.size(); ++k)
        pareil = Details[k]->periode_bareme == r.parts[k].periode &&
                 Details[k]->ParametresDetail->Data.nj == r.parts[k].jours;
    if (pareil)
        return false;

    for (const auto& d : Details)
        if (const TLigneRubrique* net = d->FindLigne(1))
            r.netStocke += net->Montant[1] - net->Montant[2];

    // Each stored detail's span, rebuilt from the run's first day and the stored days in
    // period order. A detail whose period still holds days stays there; the amounts of one
    // whose period holds none go to the part that holds its first day that counts.
    const QDate debut = Parametres->Data.periode_du;
    QDate curseur = debut;
    int cumul = 0;
    for (const auto& d : Details) {
        TDetailStocke s;
        s.periode = d->periode_bareme;
        s.nj = std::max(d->ParametresDetail->Data.nj, 0);
        s.du = curseur;
        s.au = s.nj > 0 ? JourNumero(debut, cumul + s.nj) : curseur;
        const QDate premier = JourNumero(debut, cumul + 1);
        cumul += s.nj;
        curseur = std::max(curseur, s.au.addDays(1));
        const bool garde = std::any_of(r.parts.begin(), r.parts.end(),
                                       [&](const TPartPeriode& p) { return p.periode == s.periode; });
        if (!garde) {
            s.vers = -1;  // no day left in the run at all
            for (const TPartPeriode& p : r.parts) {
                s.vers = p.periode;
                if (premier <= p.au)
                    break;
            }
        }
        r.stockes.push_back(s);
    }

    for (const TDetailStocke& s : r.stockes) {
        if (s.vers <= 0)
            continue;
        TTraitement_detail* source = FindDetail(s.periode);
        TTraitement_detail* cible = FindDetail(s.vers);
        const auto part = std::find_if(r.parts.begin(), r.parts.end(),
                                       [&](const TPartPeriode& p) { return p.periode == s.vers; });
        TParametresData bloc = cible ? cible->ParametresDetail->Data : Parametres->Data;
        if (!cible) {
            cible = NouveauDetail(s.vers);
            bloc.nj_absence = 0;
        }
        // The absence days go with the amounts; the split sets the days that the part holds.
        bloc.nj = part->jours;
        bloc.nj_absence += source->ParametresDetail->Data.nj_absence;
        cible->ParametresDetail->SetData(bloc);
        const size_t n = std::min(source->Lignes.size(), cible->Lignes.size());
        for (size_t j = 0; j < n; ++j)
            for (int k = 1; k <= NbSituations; ++k)
                cible->Lignes[j]->Montant[size_t(k)] += source->Lignes[j]->Montant[size_t(k)];
        for (int k = 0; k < DetailCount(); ++k)
            if (Details[size_t(k)].get() == source)
                LibererDetail(k);
    }
    return true;
}

QString TTraitement::TexteAvisPeriodes(const TRecalage& r) const
{
    QStringList lignes;
    lignes << QStringLiteral("Les périodes barèmes ont changé depuis l'enregistrement de ce calcul « %1 » "
                             "(une période a été ajoutée ou modifiée).")
                  .arg(NomPaye(TypePaye));
    for (const TDetailStocke& s : r.stockes) {
        const QString periode = QStringLiteral("la période barème %1 (du %2 au %3, %4)")
                                    .arg(s.periode)
                                    .arg(Date(s.du), Date(s.au), Jours(s.nj));
        if (s.vers > 0) {
            lignes << QStringLiteral("– Les montants de %1 sont reportés sur la période barème %2.")
                          .arg(periode)
                          .arg(s.vers);
        } else if (s.vers < 0) {
            lignes << QStringLiteral("– Les montants de %1 ne sont plus repris : la période du calcul n'a plus "
                                     "aucun jour.")
                          .arg(periode);
        } else {
            for (const TPartPeriode& p : r.parts)
                if (p.periode == s.periode && p.jours != s.nj)
                    lignes << QStringLiteral("– La période barème %1 compte maintenant %2 au lieu de %3.")
                                  .arg(s.periode)
                                  .arg(Jours(p.jours))
                                  .arg(s.nj);
        }
    }
    for (const TPartPeriode& p : r.parts) {
        const bool stockee = std::any_of(r.stockes.begin(), r.stockes.end(), [&](const TDetailStocke& s) {
            return s.periode == p.periode || s.vers == p.periode;
        });
        if (!stockee)
            lignes << QStringLiteral("– La période barème %1 (du %2 au %3, %4) est nouvelle.")
                          .arg(p.periode)
                          .arg(Date(p.du), Date(p.au), Jours(p.jours));
    }
    const TLigneRubrique* net = FindLigne(1);
    lignes << QString();
    lignes << QStringLiteral("Net enregistré : %1 ; net recalculé : %2.")
                  .arg(FormatAmount(r.netStocke), FormatAmount(net ? net->Montant[3] : 0.0));
    lignes << QStringLiteral("Vérifiez le calcul puis enregistrez-le : tant qu'il n'est pas enregistré, la base "
                             "garde l'ancien calcul.");
    return lignes.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------------------
// Saving

bool TTraitement_detail::VerifierStockage(QString* message) const
{
    for (int k = 1; k <= Traitement->NbSituations; ++k) {
        for (const auto& l : Lignes) {
            const double montant = l->Montant[size_t(k)];
            if (montant == 0.0)
                continue;
            const qint64 centimes = std::isfinite(montant) ? MontantEnCentimes(montant) : -1;
            const int code = l->Code();
            if (centimes >= 0 && centimes <= Base216MaxCentimes && code >= 0 &&
                code < kBase * kBase)
                continue;
            if (message) {
                const QString libelle = l->Rubrique ? l->Rubrique->libelle_fr.trimmed() : QString();
                *message = QStringLiteral(
                               "Enregistrement impossible : le montant %1 de la rubrique %2%3 "
                               "ne peut pas être enregistré (il doit être compris entre 0.00 "
                               "et 21767823.35). Rien n'a été enregistré.")
                               .arg(std::isfinite(montant) ? FormatReal2(montant) : QStringLiteral("?"))
                               .arg(code)
                               .arg(libelle.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(libelle));
            }
            return false;
        }
    }
    return true;
}

void TTraitement_detail::Enregistrer()
{
    Database& db = fdb->Db();
    Transaction transaction(db);
    for (int k = 1; k <= Traitement->NbSituations; ++k) {
        const QString cle = CleSituation(Traitement->matricule, Traitement->NumeroSituation(k));
        db.Execute(QStringLiteral(" delete from bv_personne_traitement_detail where ") + cle +
                   QStringLiteral(" and periode_bareme=%1").arg(periode_bareme));
        // The non-zero amounts of this situation's column, in line order.
        QByteArray rub1, rub2;
        for (const auto& l : Lignes) {
            const double montant = l->Montant[size_t(k)];
            if (montant == 0.0)
                continue;
            rub1 += EncodeBase216(l->Code(), kLargeurCode);
            rub2 += EncodeBase216(MontantEnCentimes(montant), kLargeurMontant);
        }
        const TParametresData& d = ParametresDetail->Data;
        const QString sql = QStringLiteral(" insert into bv_personne_traitement_detail values(%1,%2,%3,%4,%5,%6,%7)")
                                .arg(Traitement->matricule)
                                .arg(Traitement->NumeroSituation(k))
                                .arg(periode_bareme)
                                .arg(d.nj)
                                .arg(d.nj_absence)
                                .arg(SQLQuote(PackedBytesToText(rub1)), SQLQuote(PackedBytesToText(rub2)));
        try {
            db.Execute(sql);
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("8888888888888 ") + e.message());
        }
    }
    transaction.Commit();
}

void TTraitement::RafraichirTables()
{
    if (!fdb)
        return;
    // Only this employee's rows changed: its employee row (pay-kind flag, situation columns)
    // and the rows of this pay kind's situations. Re-reading just those keeps a save as
    // quick on a large database as on a small one.
    auto refresh = [](KeyedTable& t, const QVariantList& keys) {
        try {
            t.RefreshRange(keys);
        } catch (const std::exception&) {
            // The stored rows are what counts; a table that cannot be re-read stays as it was.
        }
    };
    refresh(fdb->db_bv_personne, {matricule});
    for (int k = 1; k <= NbSituations; ++k) {
        refresh(fdb->db_bv_personne_traitement, {matricule, NumeroSituation(k)});
        refresh(fdb->db_bv_personne_traitement_detail, {matricule, NumeroSituation(k)});
    }
}

bool TTraitement::Enregistrer()
{
    if (!Found || !fdb || TypePaye == TypePayeCompare || !Modified())
        return false;
    // A calculation that could not read what is stored would replace it with a fresh run.
    if (!ErreurLecture.isEmpty()) {
        ShowMessage(EngineFailureText(QStringLiteral("Le calcul « %1 » du poste %2 n'est pas enregistré : il n'a pas "
                                                     "pu être lu tel qu'il est enregistré.")
                                          .arg(NomPaye(TypePaye))
                                          .arg(matricule),
                                      ErreurLecture));
        return false;
    }
    // Refuse before anything is written when an amount cannot be packed.
    for (const auto& d : Details) {
        QString refus;
        if (!d->VerifierStockage(&refus)) {
            ShowMessage(refus);
            return false;
        }
    }
    if (!AskYesNo(QStringLiteral("Enregistrer"),
                  QStringLiteral(" Voulez-vous confirmer l'enregistrement des modifications    ?     ")))
        return false;

    Database& db = fdb->Db();
    const bool defaut[3] = {false, Situation1 && Situation1->FromDefault,
                            Situation2 && Situation2->FromDefault};
    try {
        Transaction transaction(db);
        // Nothing is written for an employee deleted since the calculation was read.
        fdb->CheckEmployeeExists(matricule);
        for (int k = NbSituations; k >= 1; --k)
            GetSituation(k)->Save();

        const TParametresData& p = Parametres->Data;
        for (int k = 1; k <= NbSituations; ++k) {
            const QString cle = CleSituation(matricule, NumeroSituation(k));
            const QString valeurs =
                QStringLiteral("nj=%1,nj_absence=%2,periode_du=%3,periode_au=%4,automatic=%5,note=%6,obs=%7")
                    .arg(p.nj)
                    .arg(p.nj_absence)
                    .arg(DateSQL(p.periode_du), DateSQL(p.periode_au))
                    .arg(p.automatic)
                    .arg(FormatReal2(p.note), SQLQuote(p.obs));
            if (db.Execute(QStringLiteral("update bv_personne_traitement set ") + valeurs +
                           QStringLiteral(" where") + cle) == 0) {
                db.Execute(QStringLiteral("insert into bv_personne_traitement (matricule,num_situation,nj,"
                                          "nj_absence,periode_du,periode_au,automatic,note,obs) "
                                          "values(%1,%2,%3,%4,%5,%6,%7,%8,%9)")
                               .arg(matricule)
                               .arg(NumeroSituation(k))
                               .arg(p.nj)
                               .arg(p.nj_absence)
                               .arg(DateSQL(p.periode_du), DateSQL(p.periode_au))
                               .arg(p.automatic)
                               .arg(FormatReal2(p.note), SQLQuote(p.obs)));
            }
        }

        // Rows of periods that the calculation no longer covers.
        for (int k = 1; k <= NbSituations; ++k) {
            QString sql = QStringLiteral(" delete from bv_personne_traitement_detail where ") +
                          CleSituation(matricule, NumeroSituation(k));
            for (const auto& d : Details)
                sql += QStringLiteral(" and periode_bareme<>%1").arg(d->periode_bareme);
            db.Execute(sql);
        }
        // Every detail is written: one that did not change may still lie in another period
        // than the rows it was loaded from (a pay-scale period added since), which the
        // delete above has just removed.
        for (const auto& d : Details)
            d->Enregistrer();

        db.Execute(QStringLiteral("update bv_personne set %1=1 where matricule=%2")
                       .arg(ColonneIndicateur(TypePaye))
                       .arg(matricule));
        transaction.Commit();
    } catch (const std::exception& e) {
        // Nothing was stored: the calculation stays as it was, new and modified.
        if (Situation1)
            Situation1->FromDefault = defaut[1];
        if (Situation2)
            Situation2->FromDefault = defaut[2];
        RafraichirTables();
        const auto* dbError = dynamic_cast<const DbError*>(&e);
        ShowMessage(EngineFailureText(QStringLiteral("Le calcul « %1 » du poste %2 n'a pas pu être enregistré.")
                                          .arg(NomPaye(TypePaye))
                                          .arg(matricule),
                                      dbError ? dbError->message() : QString::fromLocal8Bit(e.what())));
        return false;
    }
    IsNew = false;
    MarkSaved();
    RafraichirTables();
    return true;
}

bool TTraitement::Supprimer()
{
    if (!Found || !fdb || TypePaye == TypePayeCompare)
        return false;
    if (!AskYesNo(QStringLiteral("Supprimer"),
                  QStringLiteral(" Voulez-vous confirmer la suppression du ") + NomPaye(TypePaye) +
                      QStringLiteral("      ?     "),
                  MsgAnswer::No))
        return false;

    Database& db = fdb->Db();
    try {
        Transaction transaction(db);
        db.Execute(QStringLiteral("update bv_personne set %1=0 where matricule=%2")
                       .arg(ColonneIndicateur(TypePaye))
                       .arg(matricule));
        for (const char* table : {"bv_situations", "bv_personne_traitement",
                                  "bv_personne_traitement_detail"}) {
            for (int k = 1; k <= NbSituations; ++k)
                db.Execute(QStringLiteral(" delete from %1 where").arg(QLatin1String(table)) +
                           CleSituation(matricule, NumeroSituation(k)));
        }
        transaction.Commit();
    } catch (const DbError& e) {
        RafraichirTables();
        ShowMessage(EngineFailureText(QStringLiteral("Le calcul « %1 » du poste %2 n'a pas pu être supprimé.")
                                          .arg(NomPaye(TypePaye))
                                          .arg(matricule),
                                      e.message()));
        return false;
    }
    IsNew = true;
    RafraichirTables();
    return true;
}
