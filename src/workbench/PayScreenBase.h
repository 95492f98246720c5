#pragma once
// What the four pay screens (monthly salary, back pay, bonus, comparative sheet) share:
// the live calculation of the employee at the current row of the employee table with its
// grid and net label, the situation inputs and their display and gathering, recalculation
// on every input change, stepping between employees, saving and deleting.
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class KeyedTable;
class TSituationInf;
struct TRegleSaisie;
class TTraitement_detail;
class TTraitementEx;
struct TLigneRubrique;
struct TRubrique_Def;
struct TSituationData;

/// Windows of other units that the pay screens open; the program sets them.
namespace PayScreenHooks {
/// Pay-item property dialog on a definition of set `set` (0, or 1 for the bonus); true
/// when it saved the definition.
extern std::function<bool(TRubrique_Def& def, int set)> ShowConfigRubrique;
} // namespace PayScreenHooks

/// Base of the pay screens. It owns the one live calculation (TTraitementEx) of the
/// employee at the current row of the employee table (fdb->db_bv_personne), builds it
/// again whenever that row changes, and frees it (saving first) before any move and when
/// the screen closes. Controls keep the names of the pay screens; a screen lays out those
/// it shows (helpers below build the shared groups) and supplies the display and gather
/// hooks.
class TPayScreenBase : public QDialog {
    Q_OBJECT
public:
    ~TPayScreenBase() override;

    /// The live calculation; nullptr when none (no employee found).
    TTraitementEx* Traitement() const { return mTraitement.get(); }
    int TypePaye() const { return mTypePaye; }

    /// Arms the employee-change handler and builds the calculation of the current employee;
    /// the keyboard starts on the first input (or the one the screen chose).
    void Demarrer();
    /// The first input in the order of the Tab key (the grid when there is none).
    QWidget* PremiereSaisie();

    /// "Enregistrer": saves the live calculation (after the operator's confirmation).
    void Enregistrer();
    /// "Supprimer": deletes the stored calculation after confirmation, then closes the
    /// screen without saving.
    void Supprimer();
    /// Employee navigation: saves and frees the live calculation, moves the employee table
    /// (which builds the next one). Nothing on the first (Premier, Precedent) or the last
    /// (Suivant, Dernier) employee.
    void Premier();
    void Precedent();
    void Suivant();
    void Dernier();
    /// "Editer Fiche de Renseign.": the employee's record; when saved, the situation is read
    /// again and the calculation recomputed.
    void EditerFiche();

    /// Closing the screen, any way, saves (after confirmation) and frees the calculation.
    void done(int result) override;

    /// Screens whose run spans pay-scale periods (back pay, bonus, comparative sheet; see
    /// CreePeriodes). "Refresh": the interval of the two date fields becomes the run's
    /// (periode_du, periode_au, and nj its days counted in 30-day months). A text that is not
    /// a "dd/mm/yyyy" date, an end before the start or an interval outside the pay-scale
    /// periods is refused with its reason and changes nothing: both fields show the interval
    /// in force again. A period that the interval leaves with fewer days than its absence
    /// keeps as many days of absence as it holds, and the operator is told what was taken.
    /// False when not applied.
    bool Rafraichir();
    /// Shows item `item` of CBPeriode: 0 the totals of the periods (read-only), else that
    /// pay-scale period, whose lines can be typed.
    void PeriodeChoisie(int item);

    // Identity (read-only, from the employee table's current row).
    QLineEdit* DBEdit1;  ///< "Matricule"
    QLineEdit* ENom;
    QLineEdit* DBERIB_BANQUE;
    QLineEdit* DBERIB_AGENCE;
    QLineEdit* DBERIB_COMPTE;
    QLineEdit* DBERIB_CLE;
    QLabel* LBlocage;

    // Run parameters shared by every screen.
    QLineEdit* EPeriode_du;
    QLineEdit* ENJ;
    QLineEdit* ENJ_Absence;
    QLineEdit* ENJ_Net;
    QGroupBox* RGautomatic;      ///< "< Mode calcul >": "Automatique", "Manuel"
    QButtonGroup* RGautomaticItems;
    QLineEdit* ENote;
    QLineEdit* EObs;

    // Situation inputs.
    QComboBox* CB_grade_origine;
    QComboBox* CB_grade_actuel;
    QComboBox* CB_grade_fonction;
    QPushButton* BGradeOrigine;   ///< copies its grade into the three lists
    QPushButton* BGradeActuel;
    QPushButton* BGradeFonction;
    QLabel* L17;
    QLabel* L18;
    QLabel* L19;
    QLineEdit* E20;  ///< "Indice de Base :"
    QLineEdit* E21;  ///< "Indice d'Echelon :"
    QLineEdit* E22;  ///< "T o t a l :"
    QLabel* Label37;
    QLabel* Label36;
    QLineEdit* EEchelon;
    QLineEdit* Enea;
    QLineEdit* ene10;
    QLineEdit* Enescol;
    QLineEdit* ETauxmuna;
    QLineEdit* Etaux_exonirg;
    QLineEdit* Enpboni;
    QLineEdit* ETauxiepas;
    QComboBox* CB_qualif;
    QComboBox* CB_sf;
    QComboBox* CB_ct;
    QComboBox* CB_icaf;
    QComboBox* CB_Etat;

    // Grid and net.
    QTreeView* VST2;
    QLabel* LNet;
    QCheckBox* CBShow_Hiden;
    QCheckBox* CBShow_Disabled;

    // Commands.
    QPushButton* BPremier;
    QPushButton* BPrecedent;
    QPushButton* BSuivant;
    QPushButton* BDernier;
    QPushButton* BEditer;
    QPushButton* BSave;
    QPushButton* BSupprimer;
    QPushButton* BRetourner;

    // The interval of the screens whose run spans pay-scale periods; null on the others.
    QLineEdit* EPeriode_au = nullptr;  ///< last day of the run
    QPushButton* Button5 = nullptr;    ///< "Refresh"
    /// "Récapitulation des Périodes Barèmes", then one item per pay-scale period of the run.
    QComboBox* CBPeriode = nullptr;

protected:
    /// Creates every shared control (not laid out) for pay type `typePaye`; `colonnes` are
    /// the grid's captions ("Rubriques" then one per amount column).
    TPayScreenBase(qint32 typePaye, const QStringList& colonnes, QWidget* parent = nullptr);

    /// Display hook: the calculation → the controls.
    virtual void Affiche(TTraitementEx& t) = 0;
    /// Gather hook: the controls → the calculation's parameters and situation.
    virtual void Lit(TTraitementEx& t) = 0;
    /// Set-value hook: an amount typed into a line goes to column Colonne.
    virtual void SetValeur(TLigneRubrique& ligne, const QString& texte);
    /// Settings of a new calculation before it is bound (detail shown, column...).
    virtual void PrepareTraitement(TTraitementEx&) {}
    /// Back pay binds the net label before the grid.
    virtual bool NetAvantGrille() const { return false; }
    /// After a grade list changed, before recomputing (the bonus resets its mark).
    virtual void GradeChange() {}
    /// After the pay-item dialog saved a definition: the calculation is computed again with
    /// it and shown.
    void ConfigRubriqueChange();

    // Layout helpers: the shared groups, ready to be placed by the screen.
    QWidget* CreeIdentite();
    QWidget* CreeGrades();
    /// The situation inputs in two columns: `saisies` only, in the usual order, or all
    /// of them when empty.
    QWidget* CreeSituation(const QList<QWidget*>& saisies = {});
    QWidget* CreeGrille();
    /// Creates the interval controls (EPeriode_au, Button5, CBPeriode) and connects them: a
    /// date typed is applied when its field is left (Enter leaves it too) or on "Refresh",
    /// never key by key; entering a date field shows the totals (the interval is edited
    /// there); the list shows the chosen period.
    void CreePeriodes();
    /// "Période du [EPeriode_du] au [EPeriode_au] [Refresh]", ready to be placed.
    QHBoxLayout* LigneIntervalle();
    /// A row of inputs, each after its label.
    static QHBoxLayout* LigneSaisies(const QList<std::pair<QString, QLineEdit*>>& saisies);
    /// CBPeriode from the run's periods (each "Période barème du " + its first and last
    /// day); a period shown that the run no longer has gives way to the first one; the
    /// item of the period shown is selected.
    void RemplitPeriodes(TTraitementEx& t);
    /// Both date fields as an interval within the pay-scale periods; false otherwise.
    bool IntervalleSaisi(QDate& du, QDate& au) const;
    /// A date field holds another text than the interval in force.
    bool IntervalleModifie() const;
    /// The interval of the date fields is applied as "Refresh" does. With `attendre`, an
    /// interval refused for its order or its pay scales (both texts being dates) is neither
    /// applied nor told, and the fields keep what was typed: the other date is still to come.
    bool AppliqueIntervalle(bool attendre);
    /// A date field is left: its interval is applied, unless the focus goes to the other date
    /// field and the interval, as it stands, is refused.
    void QuitteIntervalle(const QLineEdit* quitte);
    /// Both date fields show the run's interval, even the one being typed.
    void MontreIntervalle();
    /// The command bar; the navigation buttons only when `navigation`.
    QWidget* CreeCommandes(bool navigation);
    /// Lays the screen out: `haut` above; the input groups `gauche` in a column beside the
    /// banner LBlocage and the grid; `bas` under them; then the command bar.
    void DisposeEcran(const QList<QWidget*>& haut, const QList<QWidget*>& gauche, const QList<QWidget*>& bas,
                      bool navigation = true);
    /// The window's height by the screen's: 800, 700, or 604 below 701 pixels; never larger
    /// than the room the screen leaves.
    void AjusteHauteur(int largeur);

    // Display helpers. An input that has the focus is never overwritten (read-only fields
    // are); nothing set here raises the change handling.
    void MontreTexte(QLineEdit* edit, const QString& texte);
    static void MontreIndex(QComboBox* combo, int index);
    static void MontreTexte(QLabel* label, const QString& texte);
    /// Enabling by family situation, grades with categories, index points of the current
    /// grade for `detail` (empty without one), former category labels, the lists and the
    /// edits of `sit`.
    void AfficheSituation(const TSituationInf& sit, const TTraitement_detail* detail);
    /// The situation inputs into `d`: grades (unchanged when none chosen), the typed numbers
    /// that their rules accept (a refused text leaves the field's value from before its
    /// edit), lists; ct 0 when single.
    void LitSituation(TSituationData& d) const;

    // Reading inputs.
    /// The value typed into a checked input (a situation value, a day count, the mark);
    /// `valeur`, the value in force, when the input shows it; the value in force when the
    /// edit began when it holds a refused text.
    template <class T>
    T LitValeur(const QLineEdit* edit, T valeur) const
    {
        const std::optional<double> v = ValeurSaisie(edit);
        return v ? T(*v) : valeur;
    }
    /// The reason why the text typed into a checked input is refused; empty when nothing
    /// was typed there since it was shown, when it shows the value in force, or when its rule
    /// accepts it.
    QString Refus(const QLineEdit* edit) const;
    /// Every checked input holds an accepted value; otherwise the operator is told which
    /// one is refused, followed by `suite` (what is not done), and false is returned. When
    /// accepted, an input still being edited is taken (recomputed) before anything is saved
    /// or printed.
    bool SaisiesAcceptees(const QString& suite);
    /// SaisiesAcceptees before a save ("Rien n'est enregistré"); always for the comparison,
    /// which is never saved.
    bool EnregistrementPossible();
    /// Refused texts give way to the values in force (another situation or employee shown).
    void OublieRefus();
    /// The date of a "dd/mm/yyyy" text; `valeur` when the text is not a date.
    static QDate LitDate(const QLineEdit* edit, const QDate& valeur);
    static QString DateCourte(const QDate& d);

    /// Change handling of the inputs: each user edit recomputes and redisplays; leaving an
    /// edited input does it once more.
    void Surveille(QLineEdit* edit);
    void Surveille(QComboBox* combo);
    /// Enter, Up and Down move through `ordre` (EditNavKeyDown).
    void SetOrdreSaisie(const QList<QWidget*>& ordre);
    /// An input changed: when a calculation is live, recompute and redisplay; `sender`
    /// (may be null) is recomputed once more when left. A refused text counts as the value in
    /// force when its edit began (the operator is told when leaving it); a day count that
    /// leaves no worked day, or any day count in manual mode, is computed only when left.
    void ChangeSaisie(QWidget* sender);
    void QuitteSaisie(QWidget* sender);
    /// Recalculer then Refresh of the live calculation.
    void RecalculeEtAffiche();

    bool eventFilter(QObject* object, QEvent* event) override;

    std::unique_ptr<TTraitementEx> mTraitement;
    qint32 mTypePaye;
    qint32 mPremier = 0;  ///< first matricule of the employee table (0 = not yet read)
    qint32 mDernier = 0;  ///< last matricule (0 = not yet read)

private:
    void ChangeEmploye();
    void EmployeTableChange();
    void MontreLigneEmploye();
    void LibereTraitement(bool enregistrer);
    void LitBornes();
    void Navigue(int sens);
    void GradeListeChange(QComboBox* source);
    void GradeCopie(QComboBox* source);
    void OptionsAffichage();
    void DoubleClicGrille();
    void ChargeFond();
    static KeyedTable* TableEmployes();

    /// The value typed into a checked input when its rule accepts it; when refused, the
    /// value in force when the edit began; nothing when the input shows the value in force.
    std::optional<double> ValeurSaisie(const QLineEdit* edit) const;
    /// The days and absence as typed (or in force) count no worked day.
    bool SansJourTravaille() const;
    /// The rule that checks an input; none when the input is not checked.
    std::optional<TRegleSaisie> RegleDe(const QLineEdit* edit) const;

    bool mArme = false;          ///< the employee-change handler runs
    bool mNavigation = false;    ///< a move of the employee table is under way
    bool mChangeEnCours = false;
    int mEcouteur = 0;           ///< listener id on the employee table
    QSet<QWidget*> mEdites;      ///< inputs edited since they got the focus
    QHash<const QLineEdit*, QString> mAffiches;  ///< text of the value in force, per input
    QSet<const QLineEdit*> mTapees;  ///< inputs whose text the operator typed since it was shown
    QHash<const QLineEdit*, QString> mDebuts;  ///< text in force when an edit under way began
    QList<QWidget*> mOrdreSaisie;
};

/// Shows pay screen `Ecran` (built with `args`, over the active window) modally on the
/// current employee of the employee table; once it is closed and freed, lets the events it
/// left run.
template <class Ecran, class... Args>
void ShowPayScreen(Args&&... args)
{
    {
        Ecran form(std::forward<Args>(args)..., QApplication::activeWindow());
        form.Demarrer();
        form.exec();
    }
    QCoreApplication::processEvents();
}
