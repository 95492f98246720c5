#pragma once
// The settings store: the file Profile.txt beside the executable, name=value lines.
#include <QString>
#include <QStringList>

/// Settings keys of Profile.txt (the value is text in every case).
namespace ProfileKey {
inline constexpr char DATABASENAME[] = "DATABASENAME";
inline constexpr char LAST_USERNAME[] = "LAST_USERNAME";
inline constexpr char COMPTABLE_ASSIGNATAIRE[] = "COMPTABLE_ASSIGNATAIRE";
inline constexpr char USER_FAIT_A[] = "USER_FAIT_A";
inline constexpr char SS_AGENCE[] = "SS_AGENCE";
inline constexpr char SS_CENTRE_PAIEMENT[] = "SS_CENTRE_PAIEMENT";
inline constexpr char EMPLOYEUR_NOM[] = "EMPLOYEUR_NOM";
inline constexpr char EMPLOYEUR_N_ADHERENT[] = "EMPLOYEUR_N_ADHERENT";
inline constexpr char EMPLOYEUR_RAISON_SOCIALE[] = "EMPLOYEUR_RAISON_SOCIALE";
inline constexpr char EMPLOYEUR_ADRESSE[] = "EMPLOYEUR_ADRESSE";
inline constexpr char EMPLOYEUR_NOM_AR[] = "EMPLOYEUR_NOM_AR";
inline constexpr char MAJORATION_IEP_MAX_ECHELON[] = "MAJORATION_IEP_MAX_ECHELON";
inline constexpr char ENTETE_FR_1[] = "ENTETE_FR_1";
inline constexpr char ENTETE_FR_2[] = "ENTETE_FR_2";
inline constexpr char ENTETE_FR_3[] = "ENTETE_FR_3";
inline constexpr char ENTETE_AR_1[] = "ENTETE_AR_1";
inline constexpr char ENTETE_AR_2[] = "ENTETE_AR_2";
inline constexpr char ENTETE_AR_3[] = "ENTETE_AR_3";
inline constexpr char INSTITUTION_VILLE[] = "INSTITUTION_VILLE";
inline constexpr char INSTITUTION_WILAYA[] = "INSTITUTION_WILAYA";
inline constexpr char INSTITUTION_WILAYA_AR[] = "INSTITUTION_WILAYA_AR";
inline constexpr char INSTITUTION_REGION[] = "INSTITUTION_REGION";
/// Extra printer names: "PRINTER01" .. "PRINTER20".
QString Printer(int n);
} // namespace ProfileKey

/// The settings file as messages to the operator name it.
QString ProfileFileCaption();

/// The settings store over a name=value text file in code page 1256. The name is what
/// stands before the first "=", looked up without regard to case; lines without "=" are
/// kept and never found. A line break inside a value is stored as "$" (so a "$" typed in
/// the file reads back as a line break). Nothing touches the file but Save (and the
/// destructor, which saves).
class TBVProfile {
public:
    /// The store of Profile.txt in ExeDir, loaded when the file exists.
    TBVProfile();
    /// The store of the given file, loaded when it exists.
    explicit TBVProfile(const QString& filePath);
    /// Saves (as Save).
    ~TBVProfile();
    TBVProfile(const TBVProfile&) = delete;
    TBVProfile& operator=(const TBVProfile&) = delete;

    /// Value of the key, trimmed, each "$" turned into CR+LF; empty when the key is absent.
    QString ReadString(const QString& key) const;
    /// Value of the key as a decimal integer; `def` when absent or not a number.
    int ReadInteger(const QString& key, int def) const;
    /// Stores the value (not trimmed; every line break, CR+LF, LF or CR, becomes "$"),
    /// replacing the key's line or appending one; an empty value removes the key's line.
    void WriteString(const QString& key, const QString& value);
    /// Writes all lines to the file in code page 1256, a letter the code page lacks as its
    /// plain letter (FoldToCodePage1256, so "MÉDÉA" is written and read back as "MEDEA"),
    /// atomically: on failure the file keeps its previous
    /// content. Does nothing (and answers true) when there are no lines and no file, so no
    /// empty file is ever created. Failures are not reported to the operator.
    bool Save();

    QString FilePath() const { return mFilePath; }
    const QStringList& Lines() const { return mLines; }

private:
    void Load();
    qsizetype IndexOfKey(const QString& key) const;

    QString mFilePath;
    QStringList mLines;
    QString mLineBreak = QStringLiteral("\r\n");  // as found in the loaded file
};
