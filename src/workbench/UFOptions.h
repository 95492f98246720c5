#pragma once
// "Options": the employer and document settings of Profile.txt that the documents print
// (signature, place, social security office, employer identity, the IEP increase at the
// highest echelon).
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TBVProfile;

/// The ten settings of the options window, as they are read from and written to the store.
struct TOptionsValues {
    QString ComptableAssignataire;  ///< several lines
    QString FaitA;
    QString SSAgence;
    QString SSCentrePaiement;
    QString EmployeurNom;
    QString EmployeurNAdherent;
    QString EmployeurRaisonSociale;
    QString EmployeurAdresse;
    QString EmployeurNomAr;
    /// Item of "Majoration IEP Echelon MAX = ": 0 "10", 1 "12".
    int MajorationItem = 1;

    /// The items of the IEP increase choice.
    static const QStringList MajorationItems;

    /// Reads the settings: the increase shows "10" when stored as "10", otherwise "12".
    static TOptionsValues Read(const TBVProfile& profile);
    /// Writes every setting and saves the settings file. When the file cannot be saved the
    /// store gets its previous values back, the operator is told, and false is returned.
    bool Write(TBVProfile& profile) const;
};

/// The options window over the settings store (which must outlive it). "Accepter" writes
/// every setting and saves the file; "Annuler" and Escape write nothing.
class TFOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFOptions(TBVProfile& profile, QWidget* parent = nullptr);

    /// The values the controls show.
    TOptionsValues Values() const;
    /// "Accepter": writes and saves, then closes with Accepted(); stays open when the file
    /// cannot be saved.
    void Accept();
    bool Accepted() const { return mAccepted; }

    QPlainTextEdit* MemoComptable = nullptr;  ///< "Comptable assignataire"
    QLineEdit* EditFaitA = nullptr;           ///< "Fait a   ", at most 20 characters
    QLineEdit* EditSSAgence = nullptr;
    QLineEdit* EditSSCentre = nullptr;
    QLineEdit* EditEmployeur = nullptr;
    QLineEdit* EditAdherent = nullptr;
    QLineEdit* EditRaisonSociale = nullptr;
    QLineEdit* EditAdresse = nullptr;
    QLineEdit* EditNomAr = nullptr;           ///< Arabic keyboard while focused
    QComboBox* CBMajoration = nullptr;
    QPushButton* BtnAccepter = nullptr;
    QPushButton* BtnAnnuler = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TBVProfile& mProfile;
    bool mAccepted = false;
};

/// Shows the options window over the program's settings store; true when accepted.
bool ShowOptions();
