#include "reports/UFPrn1.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "platform/db/Database.h"
#include "reports/BankTransferLayout.h"
#include "reports/BonusSheetLayout.h"
#include "reports/PaySlipLayout.h"
#include "reports/UQRPreview.h"

TFPrn1* FPrn1 = nullptr;

namespace
{

// The page of a slip: one detail band as high as the printable page.
constexpr int kSlipBandHeight = 1043;

TDocumentPdfOutput* gPdfOutput = nullptr;

} // namespace

TFPrn1::TFPrn1()
{
    QRep_Fiche_paye_fr.ReportTitle = QStringLiteral("FICHE DE PAIE");
    TitleBand1 = QRep_Fiche_paye_fr.AddBand(TQRBandType::rbDetail, kSlipBandHeight);
    TitleBand1->Name = QStringLiteral("TitleBand1");
    TitleBand1->ForceNewPage = true;
    TitleBand1->BeforePrint = [this](TQRBand& band, bool& printBand) {
        TitleBand1BeforePrint(band, printBand);
    };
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

    mDecompte = std::make_unique<TBonusSheetLayout>(QRep_decompte_prime);
    mVirement = std::make_unique<TBankTransferLayout>(Qrep_Etat_virement);
    DetailBand4 = mVirement->DetailBand4;
    DetailBand4->BeforePrint = [this](TQRBand& band, bool& printBand) { DetailBand4BeforePrint(band, printBand); };
    mDeclaration = std::make_unique<TWorkDeclarationLayout>(QRep_declaration_travail);

    FormCreate();
}

TFPrn1::~TFPrn1()
{
    QRep_Fiche_paye_fr.SetDataSet(nullptr);
    Qrep_Etat_virement.SetDataSet(nullptr);
    if (FPrn1 == this)
        FPrn1 = nullptr;
}

void TFPrn1::FormCreate()
{
    const QString second =
        Profile ? Profile->ReadString(QString::fromLatin1(ProfileKey::ENTETE_FR_2)) : QString();
    if (second.length() >= 50)
        for (TQRLabel* label : {QRLabel4, QRLabel202})
            label->Font.setPointSize(10);
}

bool ShowDocument(TQuickRep& report)
{
    TDocumentPdfOutput* out = gPdfOutput;
    if (!out)
        return ShowPreview(report);
    if (!report.PrintDateTime.isValid())
        report.PrintDateTime = Now();
    // Preparing and writing fail with a French reason that names what went wrong.
    QString error;
    if (!report.Prepare(&error) || !WriteReportPdf(report, out->mFileName, &error, false)) {
        out->mError = error;
        ShowMessageBox(QStringLiteral("Impression"), error, MsgIcon::Error);
        return false;
    }
    out->mError.clear();
    out->mPageCount = report.Pages().PageCount();
    ++out->mCount;
    return true;
}

TDocumentPdfOutput::TDocumentPdfOutput(const QString& fileName) : mFileName(fileName), mPrevious(gPdfOutput)
{
    gPdfOutput = this;
}

TDocumentPdfOutput::~TDocumentPdfOutput()
{
    gPdfOutput = mPrevious;
}
