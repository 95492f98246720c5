#pragma once
// The window shown while a database of an earlier version is converted: the file being
// converted and a bar with one step per table. The conversion drives it through
// common/Progress.h (core/UConvertDatabase.h).
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

/// "Convertir": stays on top, centred; the operator cannot close it, but may stop the reading
/// of an Access file with its "Annuler" button, shown only then.
class TFConvertDatabase : public QDialog
{
    Q_OBJECT
  public:
    explicit TFConvertDatabase(QWidget* parent = nullptr);

    /// New conversion: `file` shown, bar from 0 to `tables`.
    void Start(int tables, const QString& file);
    /// Advances the bar by `delta` tables.
    void Step(int delta);
    /// Closes the window for good.
    void Finish();
    /// Shows the "Annuler" button; Cancelled() tells once it was pressed.
    void OfferCancel();
    bool Cancelled() const { return mCancelled; }

    QLabel* Label1 = nullptr;   ///< "Convertir la base de données à la version récente de Velmora."
    QLabel* LFichier = nullptr; ///< the file being converted
    QLabel* Label2 = nullptr;   ///< "Progression"
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* BAnnuler = nullptr; ///< "Annuler", while an Access file is read

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    bool mFinishing = false;
    bool mCancelled = false;
};

/// The conversion window while a conversion runs, nullptr otherwise.
extern TFConvertDatabase* FConvertDatabase;

/// Makes conversions show their progress in TFConvertDatabase. Called once at start-up.
void RegisterConvertDatabase();
