/*
 * Builds the report definitions for the payroll documents, binds the form's named label and memo
 * fields to the elements each layout creates, and sends a finished report to the preview or to a
 * PDF file. The constructor gives each report a detail band, hands band or report to its layout
 * class, copies the layout's elements into the named fields the printing code fills, then runs
 * FormCreate to adjust header fonts. SetPrintQuery gives a report its query through a data source
 * the form owns. ShowDocument looks at a stack of TDocumentPdfOutput objects: with none active the
 * report is previewed, otherwise it is prepared and written to the innermost output's file.
 */
#include "reports/UFPrn1.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "platform/db/Database.h"
#include "platform/report/QRQuery.h"
#include "reports/AmendmentLayout.h"
#include "reports/BankTransferLayout.h"
#include "reports/BonusSheetLayout.h"
#include "reports/ChildrenListLayout.h"
#include "reports/EmolumentsLayout.h"
#include "reports/PaySlipLayout.h"
#include "reports/UQRPreview.h"

// The destructor clears this only when it still points at the form being destroyed.
TFPrn1* FPrn1 = nullptr;

namespace
{

// The page of a slip: one detail band as high as the printable page.
constexpr int kSlipBandHeight = 1043;

// The innermost active PDF output, or null when documents go to the preview; each
// TDocumentPdfOutput pushes itself here on construction and restores the one before it on
// destruction, so outputs must end in reverse order of creation.
TDocumentPdfOutput* gPdfOutput = nullptr;

} // namespace

TFPrn1::TFPrn1()
{
    // French slip: one page-high detail band with ForceNewPage set and a BeforePrint hook
    // forwarding to TitleBand1BeforePrint.
    QRep_Fiche_paye_fr.ReportTitle = QStringLiteral("FICHE DE PAIE");
    TitleBand1 = QRep_Fiche_paye_fr.AddBand(TQRBandType::rbDetail, kSlipBandHeight);
    TitleBand1->Name = QStringLiteral("TitleBand1");
    TitleBand1->ForceNewPage = true;
    TitleBand1->BeforePrint = [this](TQRBand& band, bool& printBand) {
        TitleBand1BeforePrint(band, printBand);
    };
    // The layout is given a single amount column, "Montant", so only index 0 of each section's
    // amounts and of the totals exists for this report.
    mFr = std::make_unique<TPaySlipLayout>(*TitleBand1, QStringList{QStringLiteral("Montant")});
    TPaySlipLayout& fr = *mFr;
    QRLabel3 = fr.Entete[0];
    QRLabel4 = fr.Entete[1];
    QRLabel5 = fr.Entete[2];
    QRLAvecPrime = fr.AvecPrime;
    QRLabel55 = fr.SousTitre;
    QRLabel28 = fr.Matricule;
    QRLabel29 = fr.Nom;
    QRLabel30 = fr.Adresse;
    QRLabel31 = fr.Rib;
    QRLabel26 = fr.Fonction;
    QRLabel24 = fr.Categorie;
    QRLabel25 = fr.Echelon;
    QRLabel27 = fr.SitFamiliale;
    QRLabel54 = fr.CodeCP;
    QRM400_1 = fr.Sections[0].Libelles;
    QRM400_2 = fr.Sections[0].Montants[0];
    QRM500_1 = fr.Sections[1].Libelles;
    QRM500_2 = fr.Sections[1].Montants[0];
    QRM600_1 = fr.Sections[2].Libelles;
    QRM600_2 = fr.Sections[2].Montants[0];
    QRM700_1 = fr.Sections[3].Libelles;
    QRM700_2 = fr.Sections[3].Montants[0];
    QRM2 = fr.Brut[0];
    QRM1 = fr.Net[0];
    QRLabel33 = fr.FaitA;
    QRLabel101 = fr.FaitLe;
    QRMemo2 = fr.Comptable;

    // Monthly and annual slip: two amount columns, so Montants[0] and Brut/Net[0] are monthly and
    // index 1 is annual; no BeforePrint hook is set on this band.
    QRep_Fiche_paye_ma.ReportTitle = QStringLiteral("FICHE DE PAIE MENSUELLE & ANNUELLE");
    TQRBand* detail = QRep_Fiche_paye_ma.AddBand(TQRBandType::rbDetail, kSlipBandHeight);
    mMa = std::make_unique<TPaySlipLayout>(*detail,
                                           QStringList{QStringLiteral("Mensuel"), QStringLiteral("Annuel")});
    TPaySlipLayout& ma = *mMa;
    QRLabel201 = ma.Entete[0];
    QRLabel202 = ma.Entete[1];
    QRLabel203 = ma.Entete[2];
    QRLabel235 = ma.SousTitre;
    QRLabel236 = ma.AvecPrime;
    QRLabel229 = ma.Matricule;
    QRLabel230 = ma.Nom;
    QRLabel231 = ma.Adresse;
    QRLabel232 = ma.Rib;
    QRLabel225 = ma.Categorie;
    QRLabel226 = ma.Echelon;
    QRLabel227 = ma.Fonction;
    QRLabel228 = ma.SitFamiliale;
    QRLabel234 = ma.CodeCP;
    // A table of field addresses lets one loop fill all four sections; row s is bound to
    // Sections[s], so the row order must match the layout's section order.
    TQRMemo** memos[4][3] = {{&QRMA400_1, &QRMA400_2, &QRMA400_3},
                             {&QRMA500_1, &QRMA500_2, &QRMA500_3},
                             {&QRMA600_1, &QRMA600_2, &QRMA600_3},
                             {&QRMA700_1, &QRMA700_2, &QRMA700_3}};
    for (size_t s = 0; s < 4; ++s) {
        *memos[s][0] = ma.Sections[s].Libelles;
        *memos[s][1] = ma.Sections[s].Montants[0];
        *memos[s][2] = ma.Sections[s].Montants[1];
    }
    QRMA2_1 = ma.Brut[0];
    QRMA2_2 = ma.Brut[1];
    QRMA1_1 = ma.Net[0];
    QRMA1_2 = ma.Net[1];
    QRLabel259 = ma.FaitA;
    QRLabel263 = ma.FaitLe;
    QRMemo3 = ma.Comptable;

    CreateFicheModificative();
    CreateReleves();
    CreateControleAge();
    mDecompte = std::make_unique<TBonusSheetLayout>(QRep_decompte_prime);
    mVirement = std::make_unique<TBankTransferLayout>(Qrep_Etat_virement);
    DetailBand4 = mVirement->DetailBand4;
    DetailBand4->BeforePrint = [this](TQRBand& band, bool& printBand) { DetailBand4BeforePrint(band, printBand); };
    mDeclaration = std::make_unique<TWorkDeclarationLayout>(QRep_declaration_travail);

    FormCreate();
}

void TFPrn1::CreateFicheModificative()
{
    // Amendment sheet: three amount columns per section and three gross and net totals, bound
    // through address tables like the monthly slip.
    QRep_Fiche_modificative.ReportTitle = QStringLiteral("FICHE MODIFICATIVE DE TRAITEMENT");
    TQRBand* detail = QRep_Fiche_modificative.AddBand(TQRBandType::rbDetail, kSlipBandHeight);
    mModificative = std::make_unique<TAmendmentLayout>(*detail);
    TAmendmentLayout& l = *mModificative;
    QRLabel267 = l.Entete[0];
    QRLabel268 = l.Entete[1];
    QRLabel269 = l.Entete[2];
    QRLabel293 = l.Mois;
    QRLabel286 = l.Matricule;
    QRLabel288 = l.Nom;
    QRLabel289 = l.Adresse;
    QRLabel290 = l.Rib;
    QRLabel292 = l.CodeCP;
    // The layout indexes Situations as [row][column] while this table is [column][row], so the
    // loop swaps the indices; the named labels are not in numeric order, so a column can only be
    // moved together with the layout's columns.
    TQRLabel** situations[scColumnCount][2] = {
        {&QRLabel315, &QRLabel316}, {&QRLabel340, &QRLabel341}, {&QRLabel337, &QRLabel338},
        {&QRLabel334, &QRLabel335}, {&QRLabel331, &QRLabel332}, {&QRLabel329, &QRLabel330},
        {&QRLabel327, &QRLabel328}, {&QRLabel324, &QRLabel325}, {&QRLabel322, &QRLabel323}};
    for (size_t c = 0; c < scColumnCount; ++c)
        for (size_t r = 0; r < 2; ++r)
            *situations[c][r] = l.Situations[r][c];
    TQRMemo** memos[4][4] = {{&QRMFMT400_1, &QRMFMT400_2, &QRMFMT400_3, &QRMFMT400_4},
                             {&QRMFMT500_1, &QRMFMT500_2, &QRMFMT500_3, &QRMFMT500_4},
                             {&QRMFMT600_1, &QRMFMT600_2, &QRMFMT600_3, &QRMFMT600_4},
                             {&QRMFMT700_1, &QRMFMT700_2, &QRMFMT700_3, &QRMFMT700_4}};
    for (size_t s = 0; s < 4; ++s) {
        *memos[s][0] = l.Sections[s].Libelles;
        for (size_t c = 0; c < 3; ++c)
            *memos[s][c + 1] = l.Sections[s].Montants[c];
    }
    // Gross and net totals, one label per amount column (three here).
    TQRLabel** brut[3] = {&QRMFMT2_1, &QRMFMT2_2, &QRMFMT2_3};
    TQRLabel** net[3] = {&QRMFMT1_1, &QRMFMT1_2, &QRMFMT1_3};
    for (size_t c = 0; c < 3; ++c) {
        *brut[c] = l.Brut[c];
        *net[c] = l.Net[c];
    }
    QRLabel306 = l.FaitA;
    QRLabel307 = l.FaitLe;
    QRMemo4 = l.Comptable;
}

void TFPrn1::CreateReleves()
{
    // Annual statement: only an annual block with three amounts; the attestation below has both a
    // monthly and an annual block.
    QRep_BOURSES_NATIONALES.ReportTitle = QStringLiteral("RELEVE ANNUEL DES EMOLUMENTS");
    mBourses = std::make_unique<TBoursesLayout>(
        *QRep_BOURSES_NATIONALES.AddBand(TQRBandType::rbDetail, kSlipBandHeight));
    TBoursesLayout& b = *mBourses;
    QRLabel35 = b.Entete[0];
    QRLabel36 = b.Entete[1];
    QRLabel37 = b.Entete[2];
    QRLabel38 = b.Titre;
    QRLabel44 = b.Annuel.Suite;
    QRLabel50 = b.Nom;
    QRLabel51 = b.Profession;
    QRLabel48 = b.Annuel.Enfants;
    QRMt1 = b.Annuel.Montants[0];
    QRMt2 = b.Annuel.Montants[1];
    QRMt3 = b.Annuel.Montants[2];
    QRLabel53 = b.FaitA;
    QRLabel102 = b.FaitLe;

    QRep_releve_emoluments_attestation_emploi.ReportTitle =
        QStringLiteral("RELEVE DES EMOLUMENTS ET ATTESTATION D'EMPLOI");
    mAttestation = std::make_unique<TAttestationLayout>(
        *QRep_releve_emoluments_attestation_emploi.AddBand(TQRBandType::rbDetail, kSlipBandHeight));
    TAttestationLayout& a = *mAttestation;
    QRLabel56 = a.Entete[0];
    QRLabel57 = a.Entete[1];
    QRLabel58 = a.Entete[2];
    QRLabel64 = a.Mensuel.Suite;
    QRLabel69 = a.Nom;
    QRLabel71 = a.Naissance;
    QRLabel70 = a.Qualite;
    QRLabel32 = a.Depuis;
    QRLabel105 = a.ATitre;
    QRLabel76 = a.Mensuel.Enfants;
    QRLabel88 = a.Annuel.Enfants;
    QRMt_M_1 = a.Mensuel.Montants[0];
    QRMt_M_2 = a.Mensuel.Montants[1];
    QRMt_M_3 = a.Mensuel.Montants[2];
    QRMt_A_1 = a.Annuel.Montants[0];
    QRMt_A_2 = a.Annuel.Montants[1];
    QRMt_A_3 = a.Annuel.Montants[2];
    QRLabel75 = a.FaitA;
    QRLabel103 = a.FaitLe;
}

void TFPrn1::CreateControleAge()
{
    // The children list layout gets the whole report rather than one band, so it sets up its own
    // bands.
    QRep_Controle_Age.ReportTitle = QStringLiteral("Contrôle des Ages (Enfants)");
    mControleAge = std::make_unique<TChildrenListLayout>(QRep_Controle_Age);
    TChildrenListLayout& c = *mControleAge;
    QRLabel96 = c.Entete[0];
    QRLabel97 = c.Entete[1];
    QRLabel98 = c.Entete[2];
    QRLabel100 = c.SousTitre;
    QRLabel92 = c.Age;
}

TFPrn1::~TFPrn1()
{
    // Detaches the data source from the reports bound here, so they keep no pointer to it once the
    // form's members are gone.
    QRep_Fiche_paye_fr.SetDataSet(nullptr);
    QRep_Controle_Age.SetDataSet(nullptr);
    Qrep_Etat_virement.SetDataSet(nullptr);
    if (FPrn1 == this)
        FPrn1 = nullptr;
}

void TFPrn1::SetPrintQuery(std::unique_ptr<Query> query, TQuickRep& report)
{
    // The query is moved in before the data source is built on it, and the source is then bound to
    // the report; a later call replaces both the query and the source.
    QPrint = std::move(query);
    QPrintDataSet = std::make_unique<TQRQueryDataSource>(*QPrint);
    report.SetDataSet(QPrintDataSet.get());
}

void TFPrn1::FormCreate()
{
    // With no profile the text is empty and the fonts stay as the layouts set them.
    const QString second =
        Profile ? Profile->ReadString(QString::fromLatin1(ProfileKey::ENTETE_FR_2)) : QString();
    // A second French header line of 50 characters or more drops the second header label of the
    // three slip-style reports to 10 points; 49 characters leave it unchanged.
    if (second.length() >= 50)
        for (TQRLabel* label : {QRLabel4, QRLabel202, QRLabel268})
            label->Font.setPointSize(10);
}

bool ShowDocument(TQuickRep& report)
{
    // With no PDF output active the result is the preview's.
    TDocumentPdfOutput* out = gPdfOutput;
    if (!out)
        return ShowPreview(report);
    // The print time is stamped only when the report has none, so a time set by the caller is
    // kept.
    if (!report.PrintDateTime.isValid())
        report.PrintDateTime = Now();
    // Preparing and writing fail with a French reason that names what went wrong.
    QString error;
    // A failure in preparing or writing keeps the reason in mError, shows it and returns false;
    // writing is not tried when preparing fails.
    if (!report.Prepare(&error) || !WriteReportPdf(report, out->mFileName, &error, false)) {
        out->mError = error;
        ShowMessageBox(QStringLiteral("Impression"), error, MsgIcon::Error);
        return false;
    }
    // On success the error is cleared, mPageCount takes this report's page count (only the last
    // document's count is kept) and mCount counts the documents written.
    out->mError.clear();
    out->mPageCount = report.Pages().PageCount();
    ++out->mCount;
    return true;
}

// Saves the output that was active and becomes the active one.
TDocumentPdfOutput::TDocumentPdfOutput(const QString& fileName) : mFileName(fileName), mPrevious(gPdfOutput)
{
    gPdfOutput = this;
}

// Puts back the output that was active before this one, or null.
TDocumentPdfOutput::~TDocumentPdfOutput()
{
    gPdfOutput = mPrevious;
}
