/*
 * Shows the conversion's progress in a fixed-size window that stays on top and that the operator
 * cannot close. ConvertWindowSink, registered as the conversion's progress sink, creates the
 * single global window when needed and passes Start, Step and OfferCancel to it. On Close it ends
 * the window through Finish, deletes it and resets the global to null. Cancelling only sets a
 * flag: the button sets it, and the conversion reads it through CancelRequested.
 */
#include "workbench/UFConvertDatabase.h"

#include "common/Progress.h"
#include "core/UConvertDatabase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFConvertDatabase* FConvertDatabase = nullptr;

TFConvertDatabase::TFConvertDatabase(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Convertir"));
    // Shown modeless, but the other windows take no input while the file is replaced.
    setWindowModality(Qt::ApplicationModal);

    Label1 = new QLabel(QStringLiteral("Convertir la base de données à la version récente de Velmora."), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setWordWrap(true);
    LFichier = new QLabel(this);
    LFichier->setWordWrap(true);
    LFichier->setTextInteractionFlags(Qt::NoTextInteraction);
    Label2 = new QLabel(QStringLiteral("Progression"), this);
    ProgressBar1 = new QProgressBar(this);
    // A range of 0 to 1 shows an empty bar rather than a busy indicator until Start sets the table
    // count.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);

    BAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    BAnnuler->setAutoDefault(false);
    BAnnuler->hide();
    // Pressing only records the request and disables the button so it cannot be pressed twice; the
    // conversion sees the request through CancelRequested.
    connect(BAnnuler, &QPushButton::clicked, this, [this] {
        mCancelled = true;
        BAnnuler->setEnabled(false);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(LFichier);
    layout->addSpacing(8);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar1);
    layout->addWidget(BAnnuler, 0, Qt::AlignRight);
    setFixedWidth(460);
    adjustSize();

    // Centres the window in the primary screen's available area; with no screen it keeps its
    // default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void TFConvertDatabase::Start(int tables, const QString& file)
{
    LFichier->setText(file);
    // A bar with an empty range would turn into a busy indicator.
    ProgressBar1->setRange(0, qMax(tables, 1));
    ProgressBar1->setValue(0);
    adjustSize();
}

void TFConvertDatabase::Step(int delta)
{
    // The value is clamped to the bar's range: at maximum 5 and value 4, a delta of 3 gives 5, and
    // a negative delta never goes below 0.
    ProgressBar1->setValue(qBound(0, ProgressBar1->value() + delta, ProgressBar1->maximum()));
}

void TFConvertDatabase::OfferCancel()
{
    BAnnuler->show();
    adjustSize();
}

void TFConvertDatabase::Finish()
{
    mFinishing = true;
    close();
}

void TFConvertDatabase::closeEvent(QCloseEvent* event)
{
    // Only a close started by Finish is accepted; the title-bar button and every other close
    // request are ignored.
    if (mFinishing)
        event->accept();
    else
        event->ignore();
}

void TFConvertDatabase::reject()
{
    // Escape does not stop a conversion.
}

namespace
{

class ConvertWindowSink : public ProgressSink
{
  public:
    void Create() override
    {
        // Any earlier window is deleted first, so only one exists at a time.
        Destroy();
        FConvertDatabase = new TFConvertDatabase;
    }
    void Start(int max, const QString& caption) override
    {
        if (!FConvertDatabase)
            Create();
        FConvertDatabase->Start(max, caption);
        FConvertDatabase->show();
        FConvertDatabase->raise();
        // Processes pending events so the window is painted before the conversion goes on with its
        // work.
        ProcessMessages();
    }
    void Step(int delta) override
    {
        if (FConvertDatabase)
            FConvertDatabase->Step(delta);
    }
    void Close() override
    {
        if (FConvertDatabase)
            FConvertDatabase->Finish();
        // Finish comes first so that closeEvent accepts the close. Once the window is deleted and
        // the global is null, later Step calls do nothing and CancelRequested returns false.
        Destroy();
        ProcessMessages();
    }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void OfferCancel() override
    {
        if (!FConvertDatabase)
            Create();
        FConvertDatabase->OfferCancel();
    }
    bool CancelRequested() override { return FConvertDatabase && FConvertDatabase->Cancelled(); }

  private:
    static void Destroy()
    {
        delete FConvertDatabase;
        FConvertDatabase = nullptr;
    }
};

ConvertWindowSink gConvertWindowSink;

} // namespace

void RegisterConvertDatabase()
{
    SetConvertProgressSink(&gConvertWindowSink);
}
