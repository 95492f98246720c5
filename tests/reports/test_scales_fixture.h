#pragma once
// Documents printed to PDF and read back as text: over the pay-slip fixture (hand-checked
// grid, employees 12, 15 and 100), and over the shipped template database (the real grids).
#include "../core/test_udb_fixture.h"
#include "test_fiche_fixture.h"

#include <QDir>

#include <functional>

namespace fixture
{

// The pay-slip fixture's PDF readers, for the template fixture too.
struct PdfReader : FicheTest {
    using FicheTest::Pages;
    using FicheTest::PdfText;
};

/// Pages of the PDF that `print` writes; `expected` documents must have been written.
inline QStringList PrintedPages(const QString& pdf, const std::function<void()>& print, int expected = 1)
{
    TDocumentPdfOutput out(pdf);
    print();
    EXPECT_EQ(out.Count(), expected) << out.Error().toStdString();
    if (out.Count() == 0)
        return {};
    // On request, a copy to look at, named after the test.
    const QString keep = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (!keep.isEmpty()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QString::fromLatin1(info ? info->name() : "document") + QStringLiteral(".pdf");
        QFile::remove(QDir(keep).filePath(name));
        QFile::copy(pdf, QDir(keep).filePath(name));
    }
    return PdfReader::Pages(PdfReader::PdfText(pdf));
}

/// Lines of a page's text that match `pattern` (a regular expression over a whole line).
inline QStringList MatchingLines(const QString& text, const QString& pattern)
{
    QStringList out;
    const QRegularExpression re(QStringLiteral("^\\s*") + pattern + QStringLiteral("\\s*$"));
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (re.match(line).hasMatch())
            out << line;
    return out;
}

/// The pay-slip fixture with the printing helper.
class DocumentTest : public FicheTest
{
  protected:
    QStringList PrintPages(const std::function<void()>& print, int expected = 1)
    {
        return PrintedPages(mPdf, print, expected);
    }

    /// Stores a bonus of 90 days from `du` for the employee (the save question answered Yes).
    void StoreBonus(int matricule, const QDate& du)
    {
        auto t = Calcul(TypePayePrime, matricule);
        ASSERT_NE(t, nullptr);
        SetPeriode(*t, du, 90);
        mPrompter.prompter.Answer(MsgAnswer::Yes);
        ASSERT_TRUE(t->Enregistrer());
    }
};

/// The template database as shipped, with its pay model and no employee.
class TemplateTest : public TemplateDbTest
{
  protected:
    void SetUp() override
    {
        TemplateDbTest::SetUp();
        if (HasFatalFailure())
            return;
        for (KeyedTable* t : mDb.DataSets())
            t->Open();
        mModel = std::make_unique<TPayeInf>(mDb);
        mPdf = mDir.filePath(QStringLiteral("doc.pdf"));
    }

    void TearDown() override
    {
        mModel.reset();
        TemplateDbTest::TearDown();
    }

    QStringList PrintPages(const std::function<void()>& print, int expected = 1)
    {
        return PrintedPages(mPdf, print, expected);
    }

    std::unique_ptr<TPayeInf> mModel;
    QString mPdf;
};

} // namespace fixture
