// Printing from the preview to a real print queue: a CUPS queue writing PDF, set up by the
// test when the machine has CUPS running and the test may administer it (skipped otherwise).
#include "reports/UQRPreview.h"

#include "platform/report/QuickRep.h"

#include "TestSupport.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The name of the queue the test creates and removes.
const QString kQueue = QStringLiteral("VelmoraEssai");

// True only when the tool finishes within 30 seconds, exits normally and returns 0.
bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Why a CUPS queue cannot be set up here; empty when it can.
QString WhyNoQueue()
{
    for (const char* tool : {"lpadmin", "lpstat", "cupsreject", "cupsaccept"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
            QStandardPaths::findExecutable(QString::fromLatin1(tool), {QStringLiteral("/usr/sbin")}).isEmpty())
            return QStringLiteral("CUPS tools are not installed (%1)").arg(QString::fromLatin1(tool));
    QProcess status;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));  // the scheduler's answer in English
    status.setProcessEnvironment(env);
    status.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
    status.waitForFinished(30000);
    // The scheduler counts as running only when lpstat prints exactly this phrase.
    if (QString::fromLocal8Bit(status.readAllStandardOutput()).trimmed() != QLatin1String("scheduler is running"))
        return QStringLiteral("the CUPS scheduler is not running");
    // Listing devices with lpinfo needs administration rights, so a failure here is read as not
    // allowed.
    if (!RunTool(QStringLiteral("lpinfo"), {QStringLiteral("-v")}))
        return QStringLiteral("not allowed to administer CUPS");
    return {};
}

class CupsQueue {
public:
    // Tries a cups-pdf device first and falls back to a queue that writes to /dev/null. -E enables
    // the queue and makes it accept jobs.
    bool Create()
    {
        return RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), kQueue, QStringLiteral("-v"),
                                               QStringLiteral("cups-pdf:/"), QStringLiteral("-E")}) ||
               RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), kQueue, QStringLiteral("-v"),
                                               QStringLiteral("file:/dev/null"), QStringLiteral("-E")});
    }
    // The destructor removes the queue even when an assertion ends the test early.
    ~CupsQueue() { RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue}); }
};

TEST(PrintToQueue, ARefusingQueueIsToldAndAnAcceptingOneTakesTheJob)
{
    const QString why = WhyNoQueue();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    CupsQueue queue;
    ASSERT_TRUE(queue.Create());

    TQuickRep report;
    report.ReportTitle = QStringLiteral("Essai d'impression");
    report.AddBand(TQRBandType::rbDetail, 100)->AddLabel(0, 0, QStringLiteral("Page d'essai"));
    PrompterGuard guard;
    ScopedPreviewHook hook([&](TPrevForm& form) {
        form.Printer().setPrinterName(kQueue);
        ASSERT_EQ(form.Printer().printerName(), kQueue);

        // The queue's own reason is told with the refusal.
        ASSERT_TRUE(RunTool(QStringLiteral("cupsreject"), {QStringLiteral("-r"), QStringLiteral("Plus de papier dans le bac 2"), kQueue}));
        EXPECT_FALSE(form.PrintPages(1, 1, 1));
        ASSERT_EQ(guard.prompter.entries.size(), 1u);
        EXPECT_TRUE(guard.prompter.entries[0].text.startsWith(
            QStringLiteral("L'imprimante « VelmoraEssai » refuse les travaux d'impression. (Plus de papier dans le bac 2)")))
            << guard.prompter.entries[0].text.toStdString();

        ASSERT_TRUE(RunTool(QStringLiteral("cupsaccept"), {kQueue}));
        // Once the queue accepts again, the job goes through and no second message appears.
        EXPECT_TRUE(form.PrintPages(1, 1, 1));
        EXPECT_EQ(guard.prompter.entries.size(), 1u);
    });
    // The hook's checks run inside ShowPreview, with the preview of the one-band report.
    ASSERT_TRUE(ShowPreview(report));
}

}  // namespace
