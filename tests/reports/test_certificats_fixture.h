#pragma once
// The document fixture with the program's folder in a temporary folder holding copies of
// the workbook templates, a desktop that records the files it is asked to open, and a
// progress display that records its calls. Saved workbooks are read back from the file.
#include "OpeningDesktop.h"
#include "../platform/SavedWorkbook.h"
#include "test_fiche_fixture.h"

#include "common/BVLibEnv.h"
#include "common/BVLibExcel.h"
#include "common/Progress.h"
#include "core/UPayeType.h"

#include <QDir>
#include <QFileInfo>

namespace fixture
{

inline const QString P1 = QStringLiteral("PAGE1");
inline const QString P2 = QStringLiteral("PAGE2");

/// A cell's name from its column letters and row ("H" and 148 give "H148").
inline QString Cell(const char* column, int row)
{
    return QString::fromLatin1(column) + QString::number(row);
}

/// A desktop that records the documents it is asked to open.
/// The progress events of a recording sink that begin with `prefix` ("start", "step"...).
inline QStringList ProgressEvents(const RecordingProgress& progress, const QString& prefix)
{
    QStringList out;
    for (const QString& e : progress.events)
        if (e.startsWith(prefix))
            out << e;
    return out;
}

/// Every progress display that was created was closed.
inline void ExpectProgressClosed(const RecordingProgress& progress)
{
    EXPECT_EQ(ProgressEvents(progress, QStringLiteral("create")).size(),
              ProgressEvents(progress, QStringLiteral("close")).size());
}

class ClasseurTest : public FicheTest
{
  protected:
    static inline const QStringList kTemplates = {QStringLiteral("ATS_2025.XLT"), QStringLiteral("ATS_CNR.XLT"),
                                                  QStringLiteral("ATS_NP_AF.XLT"),
                                                  QStringLiteral("releve_paye_trimestriel.xlt")};

    void SetUp() override
    {
        FicheTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(mProgramDir.isValid());
        for (const QString& name : kTemplates) {
            ASSERT_TRUE(QFile::copy(QDir(BinDir()).filePath(name), ProgramFile(name))) << name.toStdString();
            mFingerprints << FileFingerprint(ProgramFile(name));
        }
        mSavedExeDir = ExeDir;
        ExeDir = mProgramDir.path();
        SetDesktopServices(&mDesktop);
    }

    void TearDown() override
    {
        SetDesktopServices(nullptr);
        ExeDir = mSavedExeDir;
        FicheTest::TearDown();
    }

    QString ProgramFile(const QString& name) const { return mProgramDir.filePath(name); }

    /// The workbook the last export opened on the desktop (asserted to be one, in exports/,
    /// with the templates untouched).
    SavedWorkbook Opened(int expectedExports = 1)
    {
        EXPECT_EQ(mDesktop.opened.size(), expectedExports) << mPrompter.prompter.Texts().join('\n').toStdString();
        if (mDesktop.opened.isEmpty())
            return SavedWorkbook(QString());
        const QString path = mDesktop.opened.last();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(ProgramFile(QStringLiteral("exports"))).absolutePath());
        for (qsizetype i = 0; i < kTemplates.size(); ++i)
            EXPECT_EQ(FileFingerprint(ProgramFile(kTemplates[i])), mFingerprints[i]) << kTemplates[i].toStdString();
        SavedWorkbook saved(path);
        EXPECT_TRUE(saved.IsValid());
        // Kept for a look on request: VELMORA_SCREENSHOTS=<folder>.
        const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
        if (!folder.isEmpty()) {
            const QString name = QDir(folder).filePath(
                QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                QStringLiteral(".xlsx"));
            QFile::remove(name);
            QFile::copy(path, name);
        }
        return saved;
    }

    /// A date as the workbook stores it: days since 30 December 1899.
    static QString Serial(const QDate& date) { return QString::number(QDate(1899, 12, 30).daysTo(date)); }
    /// A cell that holds a number (asserted), as a double.
    static double Number(const SavedWorkbook& saved, const QString& sheet, const QString& cell)
    {
        bool ok = false;
        const double value = saved.Value(sheet, cell).toDouble(&ok);
        EXPECT_TRUE(ok && !saved.IsText(sheet, cell)) << cell.toStdString() << " " << saved.Value(sheet, cell).toStdString();
        return value;
    }

    /// Status of the shared pay-item definitions 407 to 409 of the monthly set.
    static std::vector<int> BonusStatuses()
    {
        std::vector<int> out;
        for (int code : {407, 408, 409})
            out.push_back(Def(0, code) ? Def(0, code)->status : -1);
        return out;
    }

    QTemporaryDir mProgramDir;
    QString mSavedExeDir;
    OpeningDesktop mDesktop;
    QList<QByteArray> mFingerprints;
};

} // namespace fixture
