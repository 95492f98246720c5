/*
 * Specialises the back-pay screen into a comparison sheet: the base gets the comparison pay type
 * and caption, the state combo is left out of the situation inputs, save and delete are hidden,
 * and a print button is added. The button is enabled only while the PrintFicheModificative hook is
 * set, which is checked at construction and on every display. Printing passes the comparison,
 * today's date and the profile's town in capitals, then refreshes the comparison.
 */
#include "workbench/UFPoste_compare_trait.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "workbench/ucalculex.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace CompareTraitHooks {
// Empty until the program sets it; both the constructor and Affiche test it to enable the print
// button.
std::function<void(TTraitement*, qint32, int, int, const QDate&, const QString&)> PrintFicheModificative;
} // namespace CompareTraitHooks

TFPoste_compare_trait::TFPoste_compare_trait(QWidget* parent)
    : TFPoste_Rappel(TypePayeCompare, QStringLiteral("Fiche Comparative de Traitement"), parent)
{
    LTitre = new QLabel(QStringLiteral("Fiche Comparative de Traitement"), this);
    LTitre->setAlignment(Qt::AlignCenter);
    LTitre->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15pt; color: #0A3D8F;"));
    BitBtn4 = new QPushButton(QStringLiteral("Imprimer la Fiche Modificative de Traitement"), this);
    BitBtn4->setEnabled(bool(CompareTraitHooks::PrintFicheModificative));
    Construit({CB_Etat}, LTitre, {BitBtn4});
    // The comparison is neither saved nor deleted.
    BSave->setVisible(false);
    BSupprimer->setVisible(false);
    connect(BitBtn4, &QPushButton::clicked, this, &TFPoste_compare_trait::ImprimeFiche);
    // The keyboard starts on the situation: entering a date field would leave the period
    // for the recapitulation.
    EEchelon->setFocus();
}

void TFPoste_compare_trait::Affiche(TTraitementEx& t)
{
    TFPoste_Rappel::Affiche(t);
    ETauxiepas->setEnabled(true);
    BitBtn4->setEnabled(bool(CompareTraitHooks::PrintFicheModificative));
}

void TFPoste_compare_trait::ImprimeFiche()
{
    const auto& imprime = CompareTraitHooks::PrintFicheModificative;
    // The sheet shows what the screen computes: not while a typed value is refused.
    if (!mTraitement || !imprime || !SaisiesAcceptees(QStringLiteral("Rien n'est imprimé : corrigez la valeur.")))
        return;
    const QDate aujourdhui = Today();
    // Without a profile the town is passed empty.
    const QString lieu = Profile ? Profile->ReadString(ProfileKey::INSTITUTION_VILLE).toUpper() : QString();
    try {
        imprime(mTraitement.get(), mTraitement->matricule, aujourdhui.year(), aujourdhui.month(), aujourdhui, lieu);
    } catch (const std::exception& e) {
        ShowMessageBox(BitBtn4->text(), QString::fromUtf8(e.what()), MsgIcon::Error);
    }
    // The refresh runs after success and after a caught failure alike, if a comparison is still
    // held.
    if (mTraitement)
        mTraitement->Refresh();
}

void ShowPosteCompareTrait()
{
    ShowPayScreen<TFPoste_compare_trait>();
}
