/*
 * Reads and writes the options window's ten settings in the settings store. One table pairs nine
 * text keys with their TOptionsValues members, and both Read and Write loop over it. The IEP
 * increase is stored on its own as "10" or "12". TFOptions fills its controls from Read when it is
 * built; Accept collects the controls into TOptionsValues and writes them. The dialog closes only
 * when the file is saved; otherwise the store gets its earlier values back and the dialog stays
 * open. ShowOptions runs the dialog modally over the global Profile.
 */
#include "workbench/UFOptions.h"

#include "common/BVLib.h"
#include "common/Prompter.h"
#include "common/ui/BVLibUi.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <utility>

// Index 0 is "10" and index 1 is "12", the same numbering as MajorationItem.
const QStringList TOptionsValues::MajorationItems{QStringLiteral("10"), QStringLiteral("12")};

namespace {

/// Each setting with the member that holds it, in the order of the window.
using TextMember = QString TOptionsValues::*;
// Read and Write loop over this table, but the constructor and Values name each member themselves,
// so a new text setting must be added in all three places, and the array's count must grow with
// it.
const std::array<std::pair<const char*, TextMember>, 9> kTextSettings{{
    {ProfileKey::COMPTABLE_ASSIGNATAIRE, &TOptionsValues::ComptableAssignataire},
    {ProfileKey::USER_FAIT_A, &TOptionsValues::FaitA},
    {ProfileKey::SS_AGENCE, &TOptionsValues::SSAgence},
    {ProfileKey::SS_CENTRE_PAIEMENT, &TOptionsValues::SSCentrePaiement},
    {ProfileKey::EMPLOYEUR_NOM, &TOptionsValues::EmployeurNom},
    {ProfileKey::EMPLOYEUR_N_ADHERENT, &TOptionsValues::EmployeurNAdherent},
    {ProfileKey::EMPLOYEUR_RAISON_SOCIALE, &TOptionsValues::EmployeurRaisonSociale},
    {ProfileKey::EMPLOYEUR_ADRESSE, &TOptionsValues::EmployeurAdresse},
    {ProfileKey::EMPLOYEUR_NOM_AR, &TOptionsValues::EmployeurNomAr},
}};

/// Shows a stored value whole, even when it is longer than what may be typed.
void ShowText(QLineEdit* edit, const QString& text)
{
    // The limit is raised only when needed: a stored "Fait a" of 25 characters in a field limited
    // to 20 gets a limit of 25, so setText does not cut it short.
    if (edit->maxLength() < text.size())
        edit->setMaxLength(text.size());
    edit->setText(text);
}

} // namespace

TOptionsValues TOptionsValues::Read(const TBVProfile& profile)
{
    TOptionsValues v;
    for (const auto& [key, member] : kTextSettings)
        v.*member = profile.ReadString(QLatin1String(key));
    // Any stored value other than exactly "10", including an empty or missing one, selects item 1
    // ("12").
    v.MajorationItem = profile.ReadString(QLatin1String(ProfileKey::MAJORATION_IEP_MAX_ECHELON)) == QLatin1String("10") ? 0 : 1;
    return v;
}

bool TOptionsValues::Write(TBVProfile& profile) const
{
    // The current values are captured before they are overwritten so that a failed save can
    // restore them. The increase is also kept as raw text because Read turns any unknown value
    // into item 1, and restoring that would change what was stored.
    const TOptionsValues previous = Read(profile);
    const QString majorationKey = QLatin1String(ProfileKey::MAJORATION_IEP_MAX_ECHELON);
    const QString previousMajoration = profile.ReadString(majorationKey);
    auto put = [&profile, &majorationKey](const TOptionsValues& v, const QString& majoration) {
        for (const auto& [key, member] : kTextSettings)
            profile.WriteString(QLatin1String(key), v.*member);
        profile.WriteString(majorationKey, majoration);
    };
    // Item 1 writes "12"; any other item writes "10".
    put(*this, MajorationItem == 1 ? QStringLiteral("12") : QStringLiteral("10"));
    if (profile.Save())
        return true;
    // The save failed, so the store gets back exactly what it held before this call, the increase
    // text included, and then the operator is told.
    put(previous, previousMajoration);
    ShowMessageBox(QStringLiteral("Options"),
                   QStringLiteral("Les options n'ont pas pu être enregistrées dans le fichier %1.")
                       .arg(QDir::toNativeSeparators(profile.FilePath())),
                   MsgIcon::Error);
    return false;
}

TFOptions::TFOptions(TBVProfile& profile, QWidget* parent) : QDialog(parent), mProfile(profile)
{
    setWindowTitle(QStringLiteral("Options"));

    MemoComptable = new QPlainTextEdit;
    MemoComptable->setTabChangesFocus(true);
    // Tall enough for four lines of text plus a margin.
    MemoComptable->setFixedHeight(MemoComptable->fontMetrics().lineSpacing() * 4 + 12);
    EditFaitA = new QLineEdit;
    EditFaitA->setMaxLength(20);
    EditSSAgence = new QLineEdit;
    EditSSCentre = new QLineEdit;
    EditEmployeur = new QLineEdit;
    EditAdherent = new QLineEdit;
    EditRaisonSociale = new QLineEdit;
    EditAdresse = new QLineEdit;
    EditNomAr = new QLineEdit;
    EditNomAr->setLayoutDirection(Qt::RightToLeft);
    // The filter switches the keyboard language while this field has focus.
    EditNomAr->installEventFilter(this);
    CBMajoration = new QComboBox;
    CBMajoration->addItems(TOptionsValues::MajorationItems);
    // Every text goes to the settings file, in code page 1256.
    KeepCodePage1256(MemoComptable, ProfileFileCaption());
    for (QLineEdit* edit : {EditFaitA, EditSSAgence, EditSSCentre, EditEmployeur, EditAdherent, EditRaisonSociale,
                            EditAdresse, EditNomAr})
        KeepCodePage1256(edit, ProfileFileCaption());

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Comptable assignataire"), MemoComptable);
    top->addRow(QStringLiteral("Fait a   "), EditFaitA);

    auto* ss = new QGroupBox(QStringLiteral("Sécurité sociale - الضمان الاجتمـاعي"));
    auto* ssForm = new QFormLayout(ss);
    ssForm->addRow(QStringLiteral("Agence :"), EditSSAgence);
    ssForm->addRow(QStringLiteral("Centre de paiement :"), EditSSCentre);

    auto* employer = new QGroupBox(QStringLiteral("Identification de l'Employeur - هويـة رب العمـل"));
    auto* employerForm = new QFormLayout(employer);
    employerForm->addRow(QStringLiteral("Employeur"), EditEmployeur);
    employerForm->addRow(QStringLiteral("N° de l'adhérent :"), EditAdherent);
    employerForm->addRow(QStringLiteral("Raison sociale :"), EditRaisonSociale);
    employerForm->addRow(QStringLiteral("Adresse :"), EditAdresse);
    employerForm->addRow(QStringLiteral("اســم المستخـــــدم"), EditNomAr);

    auto* majoration = new QFormLayout;
    majoration->addRow(QStringLiteral("Majoration IEP Echelon MAX = "), CBMajoration);

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(top);
    pageLayout->addWidget(ss);
    pageLayout->addWidget(employer);
    pageLayout->addLayout(majoration);
    pageLayout->addStretch(1);
    auto* tabs = new QTabWidget;
    tabs->addTab(page, QStringLiteral("Options"));

    BtnAccepter = new QPushButton(QStringLiteral("Accepter"));
    BtnAnnuler = new QPushButton(QStringLiteral("Annuler"));
    BtnAccepter->setDefault(true);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(BtnAccepter, QDialogButtonBox::AcceptRole);
    buttons->addButton(BtnAnnuler, QDialogButtonBox::RejectRole);
    connect(BtnAccepter, &QPushButton::clicked, this, &TFOptions::Accept);
    connect(BtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // The width is fixed at 560; the height comes from the layout's size hint.
    resize(560, sizeHint().height());

    // The values are loaded after the length limits are set, so ShowText can widen a limit that a
    // stored value exceeds.
    const TOptionsValues v = TOptionsValues::Read(profile);
    MemoComptable->setPlainText(v.ComptableAssignataire);
    ShowText(EditFaitA, v.FaitA);
    ShowText(EditSSAgence, v.SSAgence);
    ShowText(EditSSCentre, v.SSCentrePaiement);
    ShowText(EditEmployeur, v.EmployeurNom);
    ShowText(EditAdherent, v.EmployeurNAdherent);
    ShowText(EditRaisonSociale, v.EmployeurRaisonSociale);
    ShowText(EditAdresse, v.EmployeurAdresse);
    ShowText(EditNomAr, v.EmployeurNomAr);
    CBMajoration->setCurrentIndex(v.MajorationItem);
}

TOptionsValues TFOptions::Values() const
{
    TOptionsValues v;
    v.ComptableAssignataire = MemoComptable->toPlainText();
    v.FaitA = EditFaitA->text();
    v.SSAgence = EditSSAgence->text();
    v.SSCentrePaiement = EditSSCentre->text();
    v.EmployeurNom = EditEmployeur->text();
    v.EmployeurNAdherent = EditAdherent->text();
    v.EmployeurRaisonSociale = EditRaisonSociale->text();
    v.EmployeurAdresse = EditAdresse->text();
    v.EmployeurNomAr = EditNomAr->text();
    // Every index other than 1, including -1 when nothing is selected, maps to item 0 ("10").
    v.MajorationItem = CBMajoration->currentIndex() == 1 ? 1 : 0;
    return v;
}

void TFOptions::Accept()
{
    // On failure Write has already restored the store and told the operator; the dialog stays open
    // with the operator's entries.
    if (!Values().Write(mProfile))
        return;
    // Accepted() reports success only after a save that went through; ShowOptions returns it
    // instead of the result of exec.
    mAccepted = true;
    accept();
}

bool TFOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Focus into the Arabic name switches to the Arabic keyboard, and leaving it switches back to
    // French. Every event is still passed on to QDialog.
    if (watched == EditNomAr && event->type() == QEvent::FocusIn)
        SetKeyboardLanguage(QStringLiteral("AR"));
    else if (watched == EditNomAr && event->type() == QEvent::FocusOut)
        SetKeyboardLanguage(QStringLiteral("FR"));
    return QDialog::eventFilter(watched, event);
}

bool ShowOptions()
{
    // With no global settings store, no window is shown and false is returned.
    if (!Profile)
        return false;
    TFOptions form(*Profile);
    form.exec();
    return form.Accepted();
}
