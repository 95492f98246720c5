#include "SyntheticPayroll.h"

#include "platform/db/Database.h"

#include <QDate>
#include <QFile>
#include <random>
#include <vector>

bool GenerateSyntheticPayroll(const QString& templatePath, const QString& target, int employees,
                              unsigned seed, QString* error)
{
    QFile::remove(target);
    if (!QFile::copy(templatePath, target)) {
        if (error)
            *error = QStringLiteral("Copie impossible de %1 vers %2").arg(templatePath, target);
        return false;
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    Database db;
    if (!db.Open(target, error))
        return false;
    try {
        std::vector<int> grades;
        if (auto q = db.OpenQuery(QStringLiteral("select code_grade from bv_grades where visible=1 order by code_grade"))) {
            for (; !q->Eof(); q->Next())
                grades.push_back(q->Int(QStringLiteral("code_grade")));
        }
        if (grades.empty()) {
            if (error)
                *error = QStringLiteral("Aucun grade dans la base modèle");
            return false;
        }

        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const QDate reference(2024, 1, 1);

        Transaction tr(db);
        const QString insertEmployee = QStringLiteral(
            "insert into bv_personne (MATRICULE, code_structure, nom_fr, sexe, nom_ar, date_n, num_situation, "
            "DATE_RECRU, Etat, RIB_BANQUE, RIB_AGENCE, RIB_COMPTE, RIB_CLE, SITUATION_QUALIFICATION, "
            "SITUATION_SF, SITUATION_CT, SITUATION_NEA, SITUATION_NE10, SITUATION_NESCOL, SITUATION_ICAF, "
            "SITUATION_IPSU7000, SITUATION_TAUXIEPAS, SITUATION_TAUXMUNA, SITUATION_TAUX_ISP, "
            "SITUATION_TAUXEXONIRG, SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL, "
            "SITUATION_GRADE_FONCTION, SITUATION_ECHELON, SITUATION_NPBONI, matricule_cp, paye_trait, "
            "paye_rappel, paye_prime, paye_hs) values (?1, 0, ?2, ?3, ?4, ?5, 0, ?6, 0, '001', '00101', ?7, "
            "'00', 0, ?8, 0, ?9, ?10, ?11, ?12, 0, 0, 1, 0, 0, ?13, ?13, ?13, ?14, 0, '', 0, 0, 0, 0)");
        const QString insertChild =
            QStringLiteral("insert into bv_enfants (matricule, num_enfant, date_naissance) values (?1, ?2, ?3)");
        for (int m = 1; m <= employees; ++m) {
            const int grade = grades[size_t(pick(0, int(grades.size()) - 1))];
            const int sf = pick(0, 3);
            const int children = sf == 0 ? 0 : pick(0, 6);
            int over10 = 0;
            std::vector<QDate> births;
            for (int c = 0; c < children; ++c) {
                const QDate birth = reference.addDays(-pick(30, 20 * 365));
                if (birth.addYears(10) <= reference)
                    ++over10;
                births.push_back(birth);
            }
            db.Execute(insertEmployee,
                       {m, QStringLiteral("EMPLOYE %1").arg(m), pick(1, 2), QStringLiteral("موظف %1").arg(m),
                        reference.addDays(-pick(22 * 365, 60 * 365)), reference.addDays(-pick(0, 30 * 365)),
                        QStringLiteral("%1").arg(m, 10, 10, QLatin1Char('0')), children > 0 ? 1 : sf,
                        children, over10, std::min(children, over10 + 1), pick(0, 1), grade, pick(1, 12)});
            for (int c = 0; c < children; ++c)
                db.Execute(insertChild, {m, c + 1, births[size_t(c)]});
        }
        tr.Commit();
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}
