#pragma once
// The progress window of long runs (connection, upgrade, exports) and the sink that lets
// the payroll code drive it through common/Progress.h.
#include <QDialog>

class QLabel;
class QProgressBar;

/// "Patientez": the current task's caption, a bar and the whole percentage.
class TFProgression : public QDialog {
    Q_OBJECT
public:
    explicit TFProgression(QWidget* parent = nullptr);

    /// New task: maximum := max, position := 0, caption shown in L2, percentage "0".
    void Start(int max, const QString& caption);
    /// position := position + delta; L3 := position × 100 div maximum ("0" without maximum).
    void Step(int delta);
    int Position() const { return mPosition; }
    int Maximum() const { return mMaximum; }
    /// Closes the window for good (the operator cannot close it).
    void Finish();

    QLabel* L2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* L3 = nullptr;
    QLabel* L1 = nullptr;
    QLabel* Img13 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    int mPosition = 0;
    int mMaximum = 0;
    bool mFinishing = false;
};

/// The progress window while one is open (between ProgressCreate and ProgressClose).
extern TFProgression* FProgression;

/// Makes ProgressCreate/ProgressStart/ProgressStep/ProgressClose of common/Progress.h drive
/// the progress window. Called once by the program at start-up.
void InstallProgressWindow();
