// Stored computations: loading at construction, saving and deleting, and the base-216
// packing of the detail rows.
#include "core/ucalcul.h"

#include "common/BVLib.h"
#include "common/EngineFailure.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/ucalcul_outils.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <limits>

using ucalcul::Jours;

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

} // namespace

namespace {

// `total` x `poids` / `somme`, rounded to the nearest whole unit (halves away from zero).
qint64 Part(qint64 total, qint64 poids, qint64 somme)
{
    const qint64 n = total * poids;
    const qint64 q = (2 * (n < 0 ? -n : n) + somme) / (2 * somme);
    return n < 0 ? -q : q;
}

// Shares `total` among parts by their weights: each part but the last its share rounded to the
// unit, the last what remains, so that the shares add up to the total exactly.
std::vector<qint64> Repartir(qint64 total, const std::vector<std::pair<size_t, int>>& poids)
{
    qint64 somme = 0;
    for (const auto& p : poids)
        somme += p.second;
    std::vector<qint64> parts(poids.size(), 0);
    qint64 reste = total;
    for (size_t k = 0; k + 1 < poids.size(); ++k) {
        parts[k] = somme > 0 ? Part(total, poids[k].second, somme) : 0;
        reste -= parts[k];
    }
    if (!parts.empty())
        parts.back() = reste;
    return parts;
}

// A line whose amount the operator types: an item computed by hand, or any item of a run in
// manual mode (the pay items 10 to 699).
bool MontantSaisi(const TLigneRubrique& l, bool manuel)
{
    const int code = l.Code();
    return l.Rubrique && code >= 10 && (l.Rubrique->mode_calcul == 0 || (manuel && code <= 699));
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

    // The run's days are numbered from 1; part k holds the days after debutPart[k] up to
    // debutPart[k] + its days.
    std::vector<int> debutPart;
    int avant = 0;
    for (const TPartPeriode& p : r.parts) {
        debutPart.push_back(avant);
        avant += p.jours;
    }
    const size_t nLignes = Details.front()->Lignes.size();
    std::vector<std::vector<std::array<qint64, 4>>> montants(r.parts.size(),
                                                             std::vector<std::array<qint64, 4>>(nLignes));
    std::vector<int> absences(r.parts.size(), 0);
    const bool manuel = Parametres->Data.automatic == 1;

    // Each stored detail held the run's days after those of the details before it, in period
    // order. Its absence and its amounts are shared among the parts that now hold those days,
    // by the days each holds: amounts to the centime, absence in whole days, the last part
    // taking what remains so that nothing is lost or added. A detail whose days are no longer
    // in the run gives everything to the part that holds its first day that counts.
    const QDate debut = Parametres->Data.periode_du;
    int cumul = 0;
    for (const auto& d : Details) {
        TDetailStocke s;
        s.periode = d->periode_bareme;
        s.nj = std::max(d->ParametresDetail->Data.nj, 0);
        s.absence = std::max(d->ParametresDetail->Data.nj_absence, 0);
        const QDate premier = JourNumero(debut, cumul + 1);
        // The first detail starts on the run's first day; the next ones on their first day
        // that counts (never on a 31st that counts no day).
        s.du = cumul == 0 ? debut : premier;
        s.au = s.nj > 0 ? JourNumero(debut, cumul + s.nj) : s.du;
        std::vector<std::pair<size_t, int>> recouvre;
        for (size_t k = 0; k < r.parts.size(); ++k) {
            const int jours = std::min(cumul + s.nj, debutPart[k] + r.parts[k].jours) - std::max(cumul, debutPart[k]);
            if (jours > 0)
                recouvre.push_back({k, jours});
        }
        if (recouvre.empty() && !r.parts.empty()) {
            size_t k = 0;
            while (k + 1 < r.parts.size() && premier > r.parts[k].au)
                ++k;
            recouvre.push_back({k, std::max(s.nj, 1)});
        }
        cumul += s.nj;

        const std::vector<qint64> jours = Repartir(s.absence, recouvre);
        for (size_t k = 0; k < recouvre.size(); ++k)
            absences[recouvre[k].first] += int(jours[k]);
        for (size_t j = 0; j < nLignes && j < d->Lignes.size(); ++j) {
            const TLigneRubrique& l = *d->Lignes[j];
            for (int c = 1; c <= NbSituations; ++c) {
                const qint64 centimes = MontantEnCentimes(l.Montant[size_t(c)]);
                if (centimes != 0 && MontantSaisi(l, manuel))
                    s.saisis = true;
                const std::vector<qint64> parts = Repartir(centimes, recouvre);
                for (size_t k = 0; k < recouvre.size(); ++k)
                    montants[recouvre[k].first][j][size_t(c)] += parts[k];
            }
        }
        for (const auto& [k, n] : recouvre)
            s.parts.push_back({r.parts[k].periode, n});
        r.stockes.push_back(s);
    }

    // No part holds more days of absence than days: what one cannot hold goes to the next,
    // and what the last cannot hold back to the parts before it that have room.
    int report = 0;
    for (size_t k = 0; k < absences.size(); ++k) {
        const int v = absences[k] + report;
        absences[k] = std::min(v, std::max(r.parts[k].jours, 0));
        report = v - absences[k];
    }
    for (size_t k = absences.size(); k-- > 0 && report > 0;) {
        const int place = std::min(report, std::max(r.parts[k].jours, 0) - absences[k]);
        absences[k] += place;
        report -= place;
    }
    r.absences = absences;

    // Each part's detail takes its days, its absence and its amounts; the details of periods
    // that the run no longer has go.
    for (size_t k = 0; k < r.parts.size(); ++k) {
        const TPartPeriode& part = r.parts[k];
        TTraitement_detail* detail = FindDetail(part.periode);
        if (!detail)
            detail = NouveauDetail(part.periode);
        TParametresData bloc = detail->ParametresDetail->Data;
        bloc.nj = part.jours;
        bloc.nj_absence = absences[k];
        bloc.periode_du = part.du;
        bloc.periode_au = part.au;
        detail->ParametresDetail->SetData(bloc);
        for (size_t j = 0; j < nLignes && j < detail->Lignes.size(); ++j)
            for (int c = 1; c <= NbSituations; ++c)
                detail->Lignes[j]->Montant[size_t(c)] = double(montants[k][j][size_t(c)]) / 100.0;
    }
    for (int k = DetailCount() - 1; k >= 0; --k) {
        const int periode = Details[size_t(k)]->periode_bareme;
        if (std::none_of(r.parts.begin(), r.parts.end(), [&](const TPartPeriode& p) { return p.periode == periode; }))
            LibererDetail(k);
    }
    TrierDetails();
    return true;
}

QString TTraitement::TexteAvisPeriodes(const TRecalage& r) const
{
    QStringList lignes;
    lignes << QStringLiteral("Les périodes barèmes ont changé depuis l'enregistrement de ce calcul « %1 » "
                             "(une période a été ajoutée ou modifiée).")
                  .arg(NomPaye(TypePaye));
    bool absenceRepartie = false;
    for (const TDetailStocke& s : r.stockes) {
        const QString periode = QStringLiteral("la période barème %1 (du %2 au %3, %4)")
                                    .arg(s.periode)
                                    .arg(ucalcul::DateTexte(s.du), ucalcul::DateTexte(s.au), Jours(s.nj));
        if (s.parts.empty()) {
            lignes << QStringLiteral("– Les montants de %1 ne sont plus repris : la période du calcul n'a plus "
                                     "aucun jour.")
                          .arg(periode);
        } else if (s.parts.size() == 1 && s.parts.front().first != s.periode) {
            lignes << QStringLiteral("– Les montants de %1 sont reportés sur la période barème %2.")
                          .arg(periode)
                          .arg(s.parts.front().first);
        } else if (s.parts.size() == 1) {
            for (const TPartPeriode& p : r.parts)
                if (p.periode == s.periode && p.jours != s.nj)
                    lignes << QStringLiteral("– La période barème %1 compte maintenant %2 au lieu de %3.")
                                  .arg(s.periode)
                                  .arg(Jours(p.jours))
                                  .arg(s.nj);
        } else {
            // Its days now fall in several periods: what they carried is shared among them.
            QString quoi;
            const QString absence = s.absence == 1 ? QStringLiteral("Le jour d'absence")
                                                   : QStringLiteral("Les %1 jours d'absence").arg(s.absence);
            if (s.absence > 0 && s.saisis)
                quoi = absence + QStringLiteral(" et les montants saisis");
            else if (s.absence > 0)
                quoi = absence;
            else if (s.saisis)
                quoi = QStringLiteral("Les montants saisis");
            else
                quoi = QStringLiteral("Les jours");
            absenceRepartie = absenceRepartie || s.absence > 0;
            QStringList parts;
            for (const auto& [p, n] : s.parts)
                parts << QStringLiteral("%1 sur la période %2").arg(Jours(n)).arg(p);
            lignes << QStringLiteral("– %1 de la période barème %2 %3 répartis : %4.")
                          .arg(quoi)
                          .arg(s.periode)
                          .arg(s.absence == 1 && !s.saisis ? QStringLiteral("est") : QStringLiteral("sont"))
                          .arg(parts.join(QStringLiteral(", ")));
        }
    }
    if (absenceRepartie) {
        QStringList parts;
        for (size_t k = 0; k < r.parts.size() && k < r.absences.size(); ++k)
            parts << QStringLiteral("%1 sur la période %2").arg(Jours(r.absences[k])).arg(r.parts[k].periode);
        lignes << QStringLiteral("– Absence après répartition : %1.").arg(parts.join(QStringLiteral(", ")));
    }
    for (const TPartPeriode& p : r.parts) {
        const bool stockee = std::any_of(r.stockes.begin(), r.stockes.end(), [&](const TDetailStocke& s) {
            return std::any_of(s.parts.begin(), s.parts.end(), [&](const auto& sp) { return sp.first == p.periode; });
        });
        if (!stockee)
            lignes << QStringLiteral("– La période barème %1 (du %2 au %3, %4) est nouvelle.")
                          .arg(p.periode)
                          .arg(ucalcul::DateTexte(p.du), ucalcul::DateTexte(p.au), Jours(p.jours));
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
