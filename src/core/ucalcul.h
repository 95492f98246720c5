#pragma once
// The pay calculation of one employee for one nature of pay: run parameters, situations,
// one detail per pay-scale period with its pay lines, the totals over all details, and the
// formula engine that computes each pay line.
#include "core/USituation.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct TRubrique_Def;
struct TGradeinfo;
class TRubriqueDefs;
class TTraitement;

/// Natures of pay (TTraitement::TypePaye).
enum TTypePaye : qint32 {
    TypePayeTraitement = 0,  ///< monthly salary: situation 0, definition set 0
    TypePayeRappel = 1,      ///< back pay: situations 1 (new) and 2 (former), set 0
    TypePayePrime = 2,       ///< performance bonus: situation 3, definition set 1
    TypePayeCompare = 3,     ///< comparative sheet: situations 4 and 5, set 0, never stored
};

/// One pay line: its definition and its amounts. Amount arrays are indexed by column
/// 1..3 (index 0 is unused): column 1 from situation 1, column 2 from situation 2,
/// column 3 = column 1 - column 2.
struct TLigneRubrique {
    explicit TLigneRubrique(TRubrique_Def* def = nullptr) : Rubrique(def) {}

    TRubrique_Def* Rubrique = nullptr;   ///< definition of the pay model (not owned)
    std::array<double, 4> Montant{};      ///< amounts of columns 1..3
    std::array<double, 4> MontantTemp{};  ///< scratch copies (what-if computation, grid edit)
    std::array<double, 4> MontantSauve{}; ///< amounts at the last load or save
    std::array<double, 4> MontantPlein{}; ///< full-month base of the absence deduction (line 750)

    /// The definition's code_rub; 0 without a definition.
    int Code() const;
};

/// Packed detail strings: numbers in base 216, one byte per digit (byte = digit + 40, so
/// "(" is 0), most significant first, left-padded with "(" to the field's width; codes take
/// 2 digits, amounts in whole centimes 4.
/// Largest amount in centimes that four digits hold (21 767 823.35).
constexpr qint64 Base216MaxCentimes = 2176782335;
/// `value` in `width` base-216 digits; empty when value is negative or needs more digits.
QByteArray EncodeBase216(qint64 value, int width);
/// The value of a packed field, after removing the bytes up to 0x20 at both ends. False in
/// `ok` (and 0) for an empty field, a byte below "(" or a value beyond 64 bits.
qint64 DecodeBase216(const QByteArray& field, bool* ok = nullptr);
/// Packed bytes as the text stored in the database: each byte's code-page 1256 character,
/// so that every digit survives the round trip.
QString PackedBytesToText(const QByteArray& bytes);
/// The packed bytes of a stored text (its code-page 1256 bytes).
QByteArray PackedTextToBytes(const QString& text);
/// An amount in whole centimes, rounded to the nearest (halves to the even centime).
qint64 MontantEnCentimes(double montant);

/// A list of pay lines in the fixed line order; the list owns its lines.
using TLignes = std::vector<std::unique_ptr<TLigneRubrique>>;

/// Builds the lines of a definition set in the fixed order 401-499, 4, 501-599, 5, 3,
/// 601-699, 6, 2, 701-799, 7, 1 (within a range, in the set's order). A null or empty set
/// gives no lines. `lignes` is cleared first.
void BuildLignes(TLignes& lignes, const TRubriqueDefs* defs);

/// The part of a calculation that falls in one pay-scale period: its own run parameters,
/// the grid amounts of each situation's grades, and its pay lines.
/// Created and freed by its owner (TTraitement::NouveauDetail / LibererDetail).
class TTraitement_detail {
public:
    /// Builds the parameters and the lines; does not join the owner's list (see
    /// TTraitement::NouveauDetail, which does and then copies the run's parameters).
    TTraitement_detail(TTraitement& owner, qint32 periode);
    virtual ~TTraitement_detail();
    TTraitement_detail(const TTraitement_detail&) = delete;
    TTraitement_detail& operator=(const TTraitement_detail&) = delete;

    TTraitement* Traitement;  ///< owner (not owned)
    qint32 periode_bareme;    ///< pay-scale period number
    bool Utilise = false;     ///< used by the owner's period split

    // Grid amounts per situation column (index 1 and 2; 0 unused), looked up by Calculer.
    std::array<double, 3> TB_O{}, TB_A{}, TB_F{}, IEP_O{};
    std::array<double, 3> TB_O_anc{}, TB_A_anc{}, TB_F_anc{}, IEP_O_anc{};
    std::array<double, 3> ICR_A{};

    std::unique_ptr<TParametresInf> ParametresDetail;  ///< the period's own parameters
    TLignes Lignes;                                    ///< the period's lines (fixed order)

    /// The line at `index`; nullptr outside 0..LigneCount()-1.
    TLigneRubrique* GetLigne(int index) const;
    int LigneCount() const { return int(Lignes.size()); }
    /// The first line of that code; nullptr when none.
    TLigneRubrique* FindLigne(int code) const;

    /// Commits the parameters and copies every line's amounts into MontantSauve.
    void MarkSaved();
    /// The parameters changed, or a line's amount differs from its saved amount.
    bool Modified() const;

    /// Looks up the grid amounts, builds the absence base, computes line 1 (and so every
    /// line that contributes to the net), then asks the owner to re-add its totals.
    /// Nothing while the owner is suspended.
    void Calculer();
    /// Computes one line's amounts (and, recursively, those of the lines it depends on).
    void CalculerLigne(TLigneRubrique* ligne);
    /// Whether the line applies to this run and period.
    bool RubriqueApplicable(const TLigneRubrique* ligne) const;
    /// Line 410's complement for columns 1 and 2: the guaranteed amount less the
    /// social-security base and items 407-409, on a full month without absence.
    void CalculerComplement(double& c1, double& c2);
    /// Line 750 is present and applies to this detail.
    bool HasLigne750() const;
    /// The months of the run that this detail holds: the run counts its days / 30 months, at
    /// least one, shared among the details by their days (one detail: max(1, days / 30)).
    double MoisDuDetail() const;

    // Grid look-ups (0 for a null grade or a missing cell).
    double GetTB(const TGradeinfo* grade) const;
    double GetIEP(const TGradeinfo* grade, const TSituationInf* sit) const;
    int GetIndice(const TGradeinfo* grade) const;
    int GetIndiceEchelon(const TGradeinfo* grade, const TSituationInf* sit) const;
    double GetTBAncien(const TGradeinfo* grade) const;
    double GetIEPAncien(const TGradeinfo* grade, const TSituationInf* sit) const;
    double GetICR(const TGradeinfo* grade) const;

    /// Writes the detail's rows, one per situation (its days and the non-zero amounts of that
    /// situation's column, packed), replacing those of its period, in one transaction.
    /// Throws DbError on failure (the text of a failed insert starts with "8888888888888 ").
    void Enregistrer();
    /// True when every non-zero amount of the stored columns can be packed; otherwise false
    /// with the operator's message (naming the pay item) in `message`.
    bool VerifierStockage(QString* message) const;

    /// Installed as the parameters' change event: recomputes the detail.
    void ParametresChanged(TParametresInf& sender);
    /// The line index by code is rebuilt from Lignes (after the lines are replaced).
    void IndexerLignes();

private:
    struct Bases;
    void CalculerAgregat(int code, TLigneRubrique& ligne);
    void CalculerColonne(int i, TLigneRubrique& ligne, const Bases& b, double rate, double p,
                         int days, int firstColumn, int lastColumn);
    double Amount(int code, int column) const;
    void ZeroLignes();

    std::map<int, TLigneRubrique*> mParCode;  // first line of each code, ascending codes
};

/// The share of a back pay or bonus that falls in one pay-scale period: the period, the
/// first and last day of the run in it, and the run's days that it holds (at least 1).
struct TPartPeriode {
    int periode = 0;
    QDate du;
    QDate au;
    int jours = 0;
};

/// Absence days that a new interval took from a pay-scale period: the period and its span,
/// the days it now holds, and its absence before and after.
struct TAbsenceCoupee {
    int periode = 0;
    QDate du;
    QDate au;
    int jours = 0;
    int avant = 0;
    int apres = 0;
};

/// The operator's message for absence days that an interval took, one line per period, in
/// French; empty when there are none.
QString TexteAbsencesCoupees(const std::vector<TAbsenceCoupee>& coupes);

/// The pay calculation of one employee (matricule) for one nature of pay.
class TTraitement {
public:
    /// Loads the employee's situations and the stored computation (when there is one), then
    /// computes. Found tells whether the employee exists; a calculation not found stays
    /// suspended and must be discarded.
    TTraitement(qint32 matricule, qint32 typePaye);
    virtual ~TTraitement();
    TTraitement(const TTraitement&) = delete;
    TTraitement& operator=(const TTraitement&) = delete;

    bool Found = false;       ///< the employee exists
    qint32 matricule = 0;
    qint32 TypePaye = 0;      ///< TTypePaye
    qint32 NbSituations = 1;  ///< 1 or 2
    bool Locked = false;      ///< recomputation suspended
    bool IsNew = true;        ///< no stored computation row found, or not saved yet
    bool Pending = false;     ///< a recomputation was asked for while suspended

    std::unique_ptr<TParametresInf> Parametres;   ///< the run's parameters
    std::unique_ptr<TSituationInf> Situation1;
    std::unique_ptr<TSituationInf> Situation2;    ///< null with one situation
    std::vector<std::unique_ptr<TTraitement_detail>> Details;  ///< sorted by period
    TLignes Lignes;                                ///< the totals, fixed line order
    /// How a stored back pay or bonus was carried over to pay-scale periods that changed since
    /// it was stored (a period added with an earlier start), in French for the operator: what
    /// moved from which period to which, with the stored and the recomputed net. Empty when
    /// the stored split is the present one; cleared once the calculation is saved.
    QString AvisPeriodes;
    /// Why the stored computation or a stored situation could not be read (in French, with
    /// the engine's reason): the calculation is then not the stored one, and is never saved
    /// (Enregistrer refuses it). Empty when everything stored was read.
    QString ErreurLecture;

    /// Situation 1 or 2; nullptr for any other number or a missing situation.
    TSituationInf* GetSituation(int i) const;
    /// The definition set of the pay type: 1 for the bonus, 0 otherwise.
    int DefinitionSet() const { return TypePaye == TypePayePrime ? 1 : 0; }
    /// The number (num_situation) of situation i of this pay type; -1 when none.
    int NumeroSituation(int i) const;

    /// Recomputes: splits the run into period details, computes each one.
    /// Only marks the computation pending while suspended.
    virtual void Calculer();
    /// Re-adds the totals from the details (and the run's absence days from theirs).
    void Totaliser();
    void BeginUpdate();
    /// Resumes and runs the computation asked for while suspended.
    void EndUpdate();

    int DetailCount() const { return int(Details.size()); }
    /// Detail at a 0-based index; nullptr outside 0..DetailCount()-1.
    TTraitement_detail* GetDetail(int index) const;
    /// The detail of that pay-scale period; nullptr when none.
    TTraitement_detail* FindDetail(int periode) const;
    /// Creates the detail of a period, adds it to Details and gives it a copy of the run's
    /// parameters (which computes it unless the calculation is suspended).
    TTraitement_detail* NouveauDetail(int periode);
    /// Frees the detail at `index`.
    void LibererDetail(int index);

    /// The total line of that code; nullptr when none.
    TLigneRubrique* FindLigne(int code) const;

    /// Not saved yet, or the parameters, a situation or a detail changed.
    bool Modified() const;
    /// Commits the situations, the parameters and every detail.
    void MarkSaved();

    /// Sets the status of definitions 407, 408 and 409 (the shared definitions of the pay
    /// model, found through the total lines) and recomputes, unless all three hold it
    /// already. Returns the previous status of 409 (of 407 or 408 without a line 409; the
    /// given status without any of them), for the caller to restore the mode afterwards.
    /// When the computation fails, the statuses are put back before the error goes on.
    int SetModePrime(int status);

    /// Sets the run's interval (first and last day; its days counted in 30-day months) and
    /// recomputes. A pay-scale period left with fewer days than its absence keeps only as many
    /// days of absence as it holds: what was taken so is returned, for the operator to be told.
    std::vector<TAbsenceCoupee> AppliquerIntervalle(const QDate& du, const QDate& au);

    /// Saves the calculation after the operator's confirmation: situations, computation rows,
    /// detail rows and the employee's pay-kind flag, all in one transaction. Nothing for a
    /// comparative sheet, an employee not found, or an unchanged calculation. An amount that
    /// cannot be stored refuses the whole save with a message. On failure nothing is stored,
    /// the operator is told, and the calculation stays new and modified. True when saved.
    bool Enregistrer();
    /// Deletes the stored calculation (computation, situation and detail rows, pay-kind
    /// flag) after the operator's confirmation, in one transaction. True when deleted.
    bool Supprimer();

    /// Installed as each situation's change event: recomputes.
    void SituationChanged(TSituationInf& sender);
    /// Installed as the run parameters' change event: recomputes with the event detached.
    void ParametresChanged(TParametresInf& sender);

private:
    bool ChercherEmploye();
    void Charger();
    void ChargerLignes();
    void RafraichirTables();
    void TrierDetails();
    std::vector<TPartPeriode> PartagerPeriodes() const;
    void DecouperPeriodes();
    void PeriodeMensuelle();

    /// What loading keeps of the stored split, and what carrying it over changed.
    struct TDetailStocke {
        int periode = 0;
        int nj = 0;
        QDate du, au;       // its span rebuilt from the run's first day and the stored days
        int absence = 0;    // its stored absence days
        bool saisis = false;  // it holds amounts typed by the operator
        /// The parts of the present split that its days now fall in: (period, days). Empty
        /// when none of its days is left in the run.
        std::vector<std::pair<int, int>> parts;
    };
    struct TRecalage {
        std::vector<TDetailStocke> stockes;
        std::vector<TPartPeriode> parts;
        std::vector<int> absences;  // the absence days each part now holds
        double netStocke = 0;
    };
    /// Carries the loaded details of a back pay or bonus over to the present split; true
    /// when the split differs from the stored one.
    bool RecalerPeriodes(TRecalage& recalage);
    QString TexteAvisPeriodes(const TRecalage& recalage) const;
};

/// Builds the calculation of an employee; nullptr when the employee does not exist. Throws
/// DbError (its ErreurLecture) when what is stored for it could not be read: a document is
/// never made from a fresh run in place of the stored one.
std::unique_ptr<TTraitement> CreateTraitement(qint32 matricule, qint32 typePaye);
