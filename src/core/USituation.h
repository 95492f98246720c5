#pragma once
// Situations (the administrative and family facts the pay formulas read) and the parameters
// of one pay run, each a plain block with a saved copy for change detection.
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <limits>
#include <optional>

class KeyedTable;
struct TGradeinfo;

/// One situation of an employee, copied and compared whole, field for field.
/// A value-initialised block is all zero (the object sets `icaf` to 1 itself).
struct TSituationData {
    qint32 qualification = 0;   ///< qualification code (stored only)
    qint32 sf = 0;              ///< family situation (0 single: no children counted)
    qint32 ct = 0;              ///< spouse works
    qint32 nea = 0;             ///< dependent children
    qint32 ne10 = 0;            ///< children counted for the school-age allowance (<= nea)
    qint32 nescol = 0;          ///< schooled children (<= nea)
    qint32 icaf = 0;            ///< family-allowance mode: 0 full rate, other values half rate
    qint32 ipsu7000 = 0;        ///< 0: the single-income supplement may apply
    double tauxiepas = 0;       ///< percentage replacing the looked-up IEP when > 0
    double tauxmuna = 0;        ///< mutual-insurance percentage
    double taux_isp = 0;        ///< stored only
    qint32 grade_origine = 0;   ///< code_grade of the grade of origin
    qint32 grade_actuel = 0;    ///< code_grade of the present grade
    qint32 grade_fonction = 0;  ///< code_grade of the function grade
    qint32 echelon = 0;         ///< echelon 0..12 (not bounded here)
    qint32 tauxexonirg = 0;     ///< count used by the tax-exemption line
    qint32 npboni = 0;          ///< count used by the allowance line 406
    qint32 Etat = 0;            ///< 0 active, 1 blocked except family benefits, 2 maternity, 3 blocked

    bool operator==(const TSituationData&) const = default;
};

/// The parameters of one pay run, copied and compared whole.
struct TParametresData {
    qint32 nj = 0;           ///< days of the run (30 a month, 90 a bonus quarter)
    qint32 nj_absence = 0;   ///< days of absence, never more than nj
    qint32 nj_travail = 0;   ///< worked days = nj - nj_absence (derived)
    QDate periode_du;        ///< first day of the run
    QDate periode_au;        ///< last day: nj days from periode_du in 30-day months (derived;
                             ///< an end given after a 31st that weighs no day is kept)
    qint32 automatic = 0;    ///< 1: manual mode, amounts of lines 10..699 typed by the operator
    double note = 0;         ///< bonus mark, 0..40
    QString obs;             ///< remark, at most 50 characters

    bool operator==(const TParametresData&) const = default;
};

/// One situation of one employee. Number 0 (monthly salary) and 3 (bonus) live in the
/// employee row; 1, 2 (back pay: new, former) and 4, 5 (comparative sheet) in bv_situations.
/// Situation 3 always starts as a copy of situation 0; any other number that has no row of
/// its own is filled from situation 0 and marked FromDefault (so it reports modified and is
/// written at the next save).
class TSituationInf {
public:
    /// `employees` is the data module's employee table (db_bv_personne): situations 0 and 3
    /// are read from and written to its row; the others go through its connection.
    /// Starts from the defaults (icaf 1, every other field 0) and loads. Once loaded, Saved
    /// holds the loaded block; when nothing was found Saved stays all zero.
    TSituationInf(KeyedTable& employees, qint32 matricule, qint32 numSituation);
    virtual ~TSituationInf();
    TSituationInf(const TSituationInf&) = delete;
    TSituationInf& operator=(const TSituationInf&) = delete;

    /// Loads under its own number, else from situation 0 (FromDefault). Numbers other than 0
    /// carry Etat 0 whatever is stored. A failed read keeps the field as it was; nothing
    /// found leaves Data unchanged and Loaded false. Raises OnChange once when a row was read.
    void Load();
    /// Writes the situation when Loaded and IsModified, in one transaction (a savepoint of
    /// the caller's transaction when one is open). Throws DbError on failure; the stored rows
    /// are then as they were. Clears FromDefault on success; does not touch Saved (Commit).
    /// A caller whose own transaction fails after this save should restore FromDefault.
    void Save();
    /// Number 3: Data differs from Saved; other numbers: FromDefault, or Data differs.
    bool IsModified() const;
    /// Takes `data` when it differs from Data, then normalises (one OnChange); an equal
    /// block changes nothing and raises nothing.
    void SetData(const TSituationData& data);
    /// Resolves the grade records; sf 0 clears nea; ne10 and nescol no more than nea.
    /// Raises OnChange.
    void Normalize();
    /// Saved := Data.
    void Commit();

    /// Grade records of the three codes in the pay model's grade list; nullptr when absent.
    const TGradeinfo* GradeOrigine = nullptr;
    const TGradeinfo* GradeActuel = nullptr;
    const TGradeinfo* GradeFonction = nullptr;
    bool Loaded = false;       ///< a row was found and read
    bool FromDefault = false;  ///< not found under its own number: filled from situation 0
    /// Why the stored situation could not be read (in French, with the engine's reason);
    /// empty when it was read, or found missing. A situation that could not be read is not
    /// the stored one and is never saved.
    QString ErreurLecture;
    /// Raised after every normalisation, with the situation.
    std::function<void(TSituationInf&)> OnChange;
    qint32 matricule = 0;
    qint32 num_situation = 0;
    TSituationData Data;   ///< current block (change it through SetData)
    TSituationData Saved;  ///< block as loaded or last committed

private:
    bool LoadNum(qint32 n);
    bool PositionEmployeeRow();
    void SaveEmployeeRow();
    void SaveSituationRow();

    KeyedTable& mEmployees;
};

/// The parameters of one pay run.
class TParametresInf {
public:
    /// nj 30, no absence, periode_du the first day of the current month, automatic 0,
    /// note 40, empty remark; normalised. Saved stays all zero until Commit.
    TParametresInf();
    virtual ~TParametresInf();
    TParametresInf(const TParametresInf&) = delete;
    TParametresInf& operator=(const TParametresInf&) = delete;

    /// nj at least 0; nj_absence at most nj; nj_travail; periode_au from periode_du and nj in
    /// 30-day months (an end given after the 31st where that count would fall back, with nj
    /// days up to it, is kept); note within 0..40; remark cut to 50 characters. Raises OnChange.
    void Normalize();
    bool IsModified() const { return !(Data == Saved); }
    /// Takes `data` when it differs from Data, then normalises; an equal block does nothing.
    void SetData(const TParametresData& data);
    /// Saved := Data.
    void Commit() { Saved = Data; }

    /// Raised after every normalisation, with the parameters.
    std::function<void(TParametresInf&)> OnChange;
    TParametresData Data;
    TParametresData Saved;
};

/// How a value typed for a situation or run field is checked: the caption that a refusal
/// names, its bounds, and the decimals the value is stored with (0: a whole number).
struct TRegleSaisie {
    QString Libelle;
    double Min = 0;
    double Max = std::numeric_limits<qint32>::max();
    int Decimales = 0;
    /// What a bound that follows another value stands for ("l'absence"), told with the
    /// refusal; empty for a fixed bound.
    QString MotifMin;
    QString MotifMax;
};

/// The value of `texte` (trimmed) under `regle`: digits, an optional sign and, when the rule
/// allows decimals, "." and at most that many decimals, within Min..Max. Otherwise nothing,
/// with the French reason, naming the field, in `refus`. A text is never read as another
/// number: "1,5" or "1.255" under two decimals is refused, not taken as 15 or 1.26.
std::optional<double> ControleSaisie(const TRegleSaisie& regle, const QString& texte, QString* refus);

/// The numbers typed for a situation or a run, on the pay screens and in the pension
/// statement's period editor.
enum class TChampSaisie { Echelon, Nea, Ne10, Nescol, Tauxmuna, Tauxexonirg, Npboni, Tauxiepas, Jours, Absence, Note };
/// The rule of one of them, with its fixed bounds (a screen narrows those that follow other
/// values, such as the absence within the days).
TRegleSaisie RegleSaisie(TChampSaisie champ);
/// An amount typed to be stored (a pay line, a pay item's value, a per-grade or per-category
/// amount): two decimals, from 0 to 21 767 823.35 (the largest a stored computation holds).
TRegleSaisie RegleMontant(const QString& libelle);
