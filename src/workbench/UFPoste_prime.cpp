#include "workbench/UFPoste_prime.h"

#include "common/BVLib.h"
#include "common/Prompter.h"
#include "core/UPayeType.h"
#include "workbench/PosteHooks.h"
#include "workbench/UFConfigRubrique.h"
#include "workbench/ucalculex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace
{

/// Text typed in capitals, as the remarks are kept.
class Majuscules : public QValidator
{
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QLabel* Libelle(const QString& texte, QWidget* buddy)
{
    auto* l = new QLabel(texte);
    l->setBuddy(buddy);
    return l;
}

void MessagePeriode(const QString& texte)
{
    ShowMessageBox(QStringLiteral("Période"), texte, MsgIcon::Warning);
}

} // namespace

TFPoste_prime::TFPoste_prime(QWidget* parent)
    : TPayScreenBase(TypePayePrime, {QStringLiteral("Rubriques"), QStringLiteral("Montant")}, parent)
{
    setWindowTitle(QStringLiteral("Calcul de la Prime de rendement"));

    LTitre = new QLabel(QStringLiteral("Prime de rendement"), this);
    LTitre->setAlignment(Qt::AlignCenter);
    LTitre->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15pt; color: #0A3D8F;"));
    EPeriode_au = new QLineEdit(this);
    EPeriode_au->setFixedWidth(EPeriode_du->width());
    Button5 = new QPushButton(QStringLiteral("Refresh"), this);
    CBPeriode = new QComboBox(this);
    CBPeriode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CBPeriode->setMinimumContentsLength(44);

    // The bonus has no bank account, no IEP rate, no former categories; the family and
    // rate inputs only carry the situation's values, and the state stays "ACTIVE".
    for (QWidget* w :
         {static_cast<QWidget*>(DBERIB_BANQUE), static_cast<QWidget*>(DBERIB_AGENCE),
          static_cast<QWidget*>(DBERIB_COMPTE), static_cast<QWidget*>(DBERIB_CLE),
          static_cast<QWidget*>(ETauxiepas), static_cast<QWidget*>(Label37), static_cast<QWidget*>(Label36),
          static_cast<QWidget*>(Enea), static_cast<QWidget*>(ene10), static_cast<QWidget*>(Enescol),
          static_cast<QWidget*>(ETauxmuna), static_cast<QWidget*>(Etaux_exonirg),
          static_cast<QWidget*>(Enpboni), static_cast<QWidget*>(CB_Etat)})
        w->setVisible(false);
    ENJ->setReadOnly(true);
    CB_icaf->setEnabled(false);
    // Every line of the bonus is shown: the display options change nothing here.
    CBShow_Hiden->setChecked(true);
    CBShow_Hiden->setEnabled(false);
    CBShow_Disabled->setEnabled(false);
    ENote->setValidator(new Majuscules(ENote));
    EObs->setValidator(new Majuscules(EObs));
    LBlocage->setStyleSheet(QStringLiteral("color: #0A3D8F; font-weight: bold; font-size: 11pt;"));

    // Identity.
    auto* identite = new QWidget(this);
    auto* ligne = new QHBoxLayout(identite);
    ligne->setContentsMargins(0, 0, 0, 0);
    ligne->addWidget(Libelle(QStringLiteral("Matricule"), DBEdit1));
    ligne->addWidget(DBEdit1);
    ligne->addWidget(ENom, 1);

    // Bonus period, days, mark and remark.
    auto* parametres = new QGroupBox(QStringLiteral("Paramètres"), this);
    {
        auto* v = new QVBoxLayout(parametres);
        v->setContentsMargins(6, 4, 6, 4);
        v->setSpacing(3);
        auto* periode = new QHBoxLayout;
        periode->addWidget(Libelle(QStringLiteral("Période du"), EPeriode_du));
        periode->addWidget(EPeriode_du);
        periode->addWidget(Libelle(QStringLiteral("au"), EPeriode_au));
        periode->addWidget(EPeriode_au);
        periode->addWidget(Button5);
        periode->addStretch();
        v->addLayout(periode);
        v->addWidget(CBPeriode);
        auto* jours = new QHBoxLayout;
        const struct {
            const char* texte;
            QLineEdit* saisie;
        } champs[] = {{"Nbr.Jr Brut", ENJ}, {"Absence", ENJ_Absence}, {"Nbr.Jr Net", ENJ_Net}};
        for (const auto& c : champs) {
            jours->addWidget(Libelle(QString::fromUtf8(c.texte), c.saisie));
            jours->addWidget(c.saisie);
            jours->addSpacing(6);
        }
        jours->addStretch();
        v->addLayout(jours);
        auto* note = new QHBoxLayout;
        note->addWidget(Libelle(QStringLiteral("Note -->"), ENote));
        note->addWidget(ENote);
        note->addSpacing(10);
        note->addWidget(Libelle(QStringLiteral("Observ."), EObs));
        note->addWidget(EObs, 1);
        v->addLayout(note);
        v->addWidget(RGautomatic);
    }

    DisposeEcran({LTitre, identite},
                 {parametres, CreeGrades(), CreeSituation({EEchelon, CB_qualif, CB_sf, CB_ct, CB_icaf})}, {});
    AjusteHauteur(1200);

    for (QLineEdit* e : {ENJ_Absence, EEchelon, ENote, EObs})
        Surveille(e);
    for (QComboBox* c : {CB_qualif, CB_sf, CB_ct})
        Surveille(c);
    for (QLineEdit* e : {EPeriode_du, EPeriode_au})
        connect(e, &QLineEdit::textEdited, this, &TFPoste_prime::PeriodeChange);
    connect(Button5, &QPushButton::clicked, this, [this] { Rafraichir(); });
    connect(CBPeriode, &QComboBox::activated, this, &TFPoste_prime::PeriodeChoisie);
    SetOrdreSaisie({EPeriode_du, EPeriode_au, EObs, ENJ, ENJ_Absence, ENJ_Net, ENote, EEchelon, Enea, ene10,
                    Enescol, ETauxmuna, Etaux_exonirg, Enpboni});
    // The screen opens on the mark, with the first pay-scale period shown (the date fields
    // would switch to the totals).
    ENote->setFocus();
}

void TFPoste_prime::RemplitPeriodes(TTraitementEx& t)
{
    QStringList items{QStringLiteral("Récapitulation des Périodes Barèmes")};
    for (int i = 0; i < t.DetailCount(); ++i) {
        const TParametresData& d = t.GetDetail(i)->ParametresDetail->Data;
        items << QStringLiteral("Période barème du ") + DateCourte(d.periode_du) + QStringLiteral(" au ") +
                     DateCourte(d.periode_au);
    }
    const QSignalBlocker bloque(CBPeriode);
    QStringList actuels;
    for (int i = 0; i < CBPeriode->count(); ++i)
        actuels << CBPeriode->itemText(i);
    if (actuels != items) {
        CBPeriode->clear();
        CBPeriode->addItems(items);
    }
    // A period that the bonus no longer touches gives way to the first one.
    if (t.DetailIndex >= t.DetailCount() && t.DetailIndex != 0) {
        t.DetailIndex = 0;
        t.ClearTree();
        t.BuildRows();
    }
    CBPeriode->setCurrentIndex(std::min(t.DetailIndex + 1, int(CBPeriode->count()) - 1));
}

void TFPoste_prime::Affiche(TTraitementEx& t)
{
    LNet->setText(QStringLiteral("0.00"));
    RemplitPeriodes(t);
    const TParametresData& run = t.Parametres->Data;
    MontreTexte(EPeriode_du, DateCourte(run.periode_du));
    MontreTexte(EPeriode_au, DateCourte(run.periode_au));
    MontreTexte(ENote, FormatReal2(run.note));
    MontreTexte(EObs, run.obs);

    // Days and absence: of the shown period, or of the whole bonus on the totals, where the
    // absence is the sum of the periods' and is not typed.
    const TTraitement_detail* detail = t.DetailAffiche();
    const TParametresData& p = detail ? detail->ParametresDetail->Data : run;
    ENJ_Absence->setReadOnly(!detail);
    MontreTexte(ENJ, QString::number(p.nj));
    MontreTexte(ENJ_Absence, QString::number(p.nj_absence));
    if (QAbstractButton* mode = RGautomaticItems->button(run.automatic)) {
        const QSignalBlocker bloque(RGautomaticItems);
        mode->setChecked(true);
    }
    ENJ_Net->setText(QString::number(p.nj_travail));

    AfficheSituation(*t.Situation1, detail);
    LBlocage->setText(CBPeriode->currentText());
    LBlocage->setVisible(true);
}

void TFPoste_prime::Lit(TTraitementEx& t)
{
    // The mode is the whole bonus's (the pay and the grid read the run's), whichever view
    // it was chosen on.
    const int mode = RGautomaticItems->checkedId();
    TParametresData run = t.Parametres->Data;
    if (t.DetailIndex < 0) {
        QDate du, au;
        if (PeriodeSaisie(du, au)) {
            run.periode_du = du;
            run.nj = Days360(du, au);
        }
    }
    if (mode >= 0)
        run.automatic = mode;
    t.Parametres->SetData(run);
    if (TTraitement_detail* detail = t.DetailAffiche()) {
        TParametresData p = detail->ParametresDetail->Data;
        // Absence within the period's days.
        p.nj_absence = std::clamp(LitEntier(ENJ_Absence), 0, std::max(p.nj, 0));
        if (mode >= 0)
            p.automatic = mode;
        detail->ParametresDetail->SetData(p);
    }
    run = t.Parametres->Data;
    // A mark that is not a number counts as 0; the parameters keep it within 0..40.
    run.note = LitReel(ENote, 0.0);
    run.obs = EObs->text().left(50);
    t.Parametres->SetData(run);

    TSituationData s = t.Situation1->Data;
    const TSituationData avant = s;
    LitSituation(s);
    // What has no input on this screen keeps the situation's own values.
    s.nea = avant.nea;
    s.ne10 = avant.ne10;
    s.nescol = avant.nescol;
    s.tauxmuna = avant.tauxmuna;
    s.tauxexonirg = avant.tauxexonirg;
    s.npboni = avant.npboni;
    s.tauxiepas = avant.tauxiepas;
    s.Etat = avant.Etat;
    if (s.sf == 0)
        s.ct = 0;
    t.Situation1->SetData(s);
}

void TFPoste_prime::GradeChange()
{
    // The pay lowers the full mark to the highest the new grade allows.
    ENote->setText(QStringLiteral("40.00"));
}

bool TFPoste_prime::PeriodeSaisie(QDate& du, QDate& au) const
{
    du = LitDate(EPeriode_du, QDate());
    au = LitDate(EPeriode_au, QDate());
    const TPeriode_bareme* periodes = PayeInf ? PayeInf->Periodes.get() : nullptr;
    return du.isValid() && au.isValid() && periodes && periodes->Covers(du, au);
}

bool TFPoste_prime::Rafraichir()
{
    if (!mTraitement)
        return false;
    const QDate du = LitDate(EPeriode_du, QDate());
    const QDate au = LitDate(EPeriode_au, QDate());
    for (const QLineEdit* e : {EPeriode_du, EPeriode_au}) {
        if (!LitDate(e, QDate()).isValid()) {
            MessagePeriode(QStringLiteral("« %1 » n'est pas une date : tapez-la sous la forme jj/mm/aaaa. "
                                          "La période n'est pas modifiée.")
                               .arg(Trimmed(e->text())));
            return false;
        }
    }
    if (au < du) {
        MessagePeriode(QStringLiteral("La période se termine le %1, avant son début le %2 : elle n'est pas "
                                      "modifiée.")
                           .arg(DateCourte(au), DateCourte(du)));
        return false;
    }
    QDate d1, d2;
    if (!PeriodeSaisie(d1, d2)) {
        MessagePeriode(QStringLiteral("La période du %1 au %2 sort des périodes barèmes : elle n'est pas "
                                      "modifiée.")
                           .arg(DateCourte(du), DateCourte(au)));
        return false;
    }
    mTraitement->Recalculer();
    TParametresData p = mTraitement->Parametres->Data;
    p.nj = Days360(du, au);
    p.periode_du = du;
    p.periode_au = au;
    mTraitement->Parametres->SetData(p);
    mTraitement->Refresh();
    return true;
}

void TFPoste_prime::PeriodeChange()
{
    QDate du, au;
    if (mTraitement && PeriodeSaisie(du, au))
        Rafraichir();
}

void TFPoste_prime::PeriodeChoisie(int index)
{
    if (!mTraitement || index < 0)
        return;
    try {
        mTraitement->Recalculer();
        mTraitement->ClearTree();
        mTraitement->DetailIndex = index - 1;
        mTraitement->Refresh();
    } catch (const std::exception&) {
        // The view stays as it is.
    }
}

bool TFPoste_prime::eventFilter(QObject* object, QEvent* event)
{
    // The period is edited on the totals.
    if (event->type() == QEvent::FocusIn && (object == EPeriode_du || object == EPeriode_au) && mTraitement &&
        mTraitement->DetailIndex != -1)
        PeriodeChoisie(0);
    return TPayScreenBase::eventFilter(object, event);
}

void ShowPostePrime()
{
    {
        TFPoste_prime form(QApplication::activeWindow());
        form.Demarrer();
        form.exec();
    }
    QCoreApplication::processEvents();
}

void RegisterPostePrime()
{
    PosteHooks.ShowPostePrime = [](int) { ShowPostePrime(); };
    PayScreenHooks::ShowConfigRubrique = [](TRubrique_Def& def, int set) {
        return ShowConfigRubrique(def, set);
    };
}
