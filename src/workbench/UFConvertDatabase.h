#pragma once
// The window shown while a database of an earlier version is converted: the file being
// converted and a bar with one step per table. The conversion drives it through
// common/Progress.h (core/UConvertDatabase.h).
#include <QDialog>

class QLabel;
class QProgressBar;

/// "Convertir": stays on top, centred; the operator cannot close it.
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

    QLabel* Label1 = nullptr;   ///< "Convertir la base de données à la version récente de Velmora."
    QLabel* LFichier = nullptr; ///< the file being converted
    QLabel* Label2 = nullptr;   ///< "Progression"
    QProgressBar* ProgressBar1 = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    bool mFinishing = false;
};

/// The conversion window while a conversion runs, nullptr otherwise.
extern TFConvertDatabase* FConvertDatabase;

/// Makes conversions show their progress in TFConvertDatabase. Called once at start-up.
void RegisterConvertDatabase();
