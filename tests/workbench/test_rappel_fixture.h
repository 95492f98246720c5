#pragma once
// The two-situation pay screens (back pay, comparative sheet) over a copy of the template
// database: a few employees, item 406 typed by the operator, helpers that type into the
// inputs and the grid as the operator does.
#include "test_pay_screen_fixture.h"

#include "common/BVLib.h"

#include <QDir>

class EcranDeuxSituations : public PayScreenTest {
protected:
    /// Item typed by the operator in these tests.
    static constexpr int kSaisie = 406;

    void SetUp() override
    {
        PayScreenTest::SetUp();
        Exec(QStringLiteral("update bv_rubriques set mode_calcul=0 where code_rub=%1").arg(kSaisie));
        Exec(QString::fromUtf8(
            "insert into bv_personne (MATRICULE, nom_fr, nom_ar, sexe, Etat, SITUATION_QUALIFICATION, "
            "SITUATION_SF, SITUATION_CT, SITUATION_NEA, SITUATION_NE10, SITUATION_NESCOL, SITUATION_ICAF, "
            "SITUATION_TAUXMUNA, SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION, "
            "SITUATION_ECHELON, paye_rappel) values "
            "(21, 'BENALI KARIM', 'بن علي كريم', 1, 0, 0, 1, 0, 2, 1, 2, 0, 1.5, 1101, 1101, 1101, 3, 0), "
            "(22, 'HADDAD SAMIA', '', 2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1201, 1201, 1201, 12, 0)"));
        ChargeModele();
    }

    /// Whether the input shows its field in red (the two situations differ).
    static bool Rouge(const QWidget* w) { return w->palette().color(QPalette::Active, QPalette::Text) == QColor(Qt::red); }

    /// The screen fits a large and a small screen without squeezing; pictures of it are
    /// written only on request (VELMORA_SCREENSHOTS=<folder>), named after `nom`.
    static void VerifieTaille(QWidget& f, const QString& nom)
    {
        const QString dossier = qEnvironmentVariable("VELMORA_SCREENSHOTS");
        for (const QSize taille : {QSize(1280, 800), QSize(1024, 604)}) {
            SCOPED_TRACE(taille.height());
            f.resize(taille);
            QApplication::processEvents();
            if (!dossier.isEmpty()) {
                EXPECT_TRUE(f.grab().save(QDir(dossier).filePath(
                    QStringLiteral("velmora_%1_%2x%3.png").arg(nom).arg(taille.width()).arg(taille.height()))));
            }
            EXPECT_LE(f.minimumSizeHint().height(), taille.height());
            EXPECT_LE(f.minimumSizeHint().width(), taille.width());
        }
    }
};
