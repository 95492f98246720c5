/*
 * Prints the children's age control list. ControleAgeChoix picks one of three fixed choices, and
 * ControleAgeCutOff turns its age into a birth date counted back from today. ControleAgeSQL wraps
 * that date in a filter on e.date_naissance, joining employees to their children and counting them
 * per employee. PrintControleAge runs the query and hands it to the form's report with the
 * choice's subtitle and count heading.
 */
#include "reports/ChildrenList.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "reports/ChildrenListLayout.h"
#include "reports/PaySlip.h"
#include "reports/ScaleReportsKit.h"
#include "reports/UFPrn1.h"

const TControleAgeChoix* ControleAgeChoix(int index)
{
    static const TControleAgeChoix kChoix[3] = {
        {6, QStringLiteral(">"), QStringLiteral("Liste des Personnes ayant des Enfants Moins de 6 Ans"),
         QStringLiteral("MOINS DE 6 ANS")},
        {17, QStringLiteral("<"), QStringLiteral("Liste des Personnes ayant des Enfants Plus de 17 Ans"),
         QStringLiteral("PLUS DE 17 ANS")},
        {21, QStringLiteral("<"), QStringLiteral("Liste des Personnes ayant des Enfants Plus de 21 Ans"),
         QStringLiteral("PLUS DE 21 ANS")},
    };
    // An index outside 0..2 gives nullptr, which both callers below take as nothing to build or
    // print.
    return index >= 0 && index < 3 ? &kChoix[index] : nullptr;
}

QDate ControleAgeCutOff(int age, bool older)
{
    const QDate today = Today();
    // From well before the date, one day at a time, up to the first date that is exactly
    // `age` years, 0 months and 0 days old today.
    QDate d = today.addDays(-qint64(age + 2) * 366);
    // Starting (age + 2) * 366 days back, 2928 days for age 6, puts the first date about two years
    // too old, so the walk forward crosses the exact date before today.
    for (; d < today; d = d.addDays(1)) {
        const TElapsedYMD e = ElapsedYMD(d);
        if (e.years == age && e.months == 0 && e.days == 0)
            return d;
        // Once a date is younger than `age` whole years no later date can match, so the walk stops
        // there.
        if (e.years < age)
            break;
    }
    // No date is exactly that old (29 February): `d` is the first younger birth date.
    return older ? d : d.addDays(-1);
}

QString ControleAgeSQL(int index)
{
    const TControleAgeChoix* choix = ControleAgeChoix(index);
    if (!choix)
        return {};
    // "<" marks the older children, so the 17 and 21 choices take the older form of the cut-off
    // and the under-6 choice the younger one.
    const QDate cutOff = ControleAgeCutOff(choix->Age, choix->Operator == QLatin1String("<"));
    const QString condition = DateRangeFilter(choix->Operator, QStringLiteral("e.date_naissance"), cutOff);
    return QStringLiteral(
               "select p.matricule, p.nom_fr, count(*) AS nbr from bv_personne AS p, bv_enfants AS e "
               "where p.matricule=e.matricule and ") +
           condition + QStringLiteral(" group by p.matricule, p.nom_fr") +
           QStringLiteral(" order by p.matricule, p.nom_fr;");
}

void PrintControleAge(int index)
{
    const TControleAgeChoix* choix = ControleAgeChoix(index);
    // No choice, no database object or a closed database prints nothing and tells the operator
    // nothing.
    if (!choix || !fdb || !fdb->Db().IsOpen())
        return;
    QString error;
    std::unique_ptr<Query> query = fdb->Db().OpenQuery(ControleAgeSQL(index), &error);
    if (!query) {
        // An empty list would read as "no child to review".
        ShowMessageBox(QStringLiteral("Impression"),
                       QStringLiteral("La liste des enfants ne peut pas être lue : ") + error,
                       MsgIcon::Error);
        return;
    }

    TFPrn1 form;
    TPrintFormScope scope(form);
    form.SetPrintQuery(std::move(query), form.QRep_Controle_Age);
    reportkit::SetHeaderLines(form.QRLabel96, form.QRLabel97, form.QRLabel98, QStringLiteral("FR"));
    form.QRLabel100->Caption = choix->SousTitre;
    form.QRLabel92->Caption = choix->Colonne;
    ShowDocument(form.QRep_Controle_Age);
}
