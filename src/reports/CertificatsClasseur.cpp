/*
 * Opens the template workbook through the shared MSExcel handle and releases it in the destructor,
 * so an export that throws still frees it. Fill runs an export's body and turns a SheetError,
 * DbError or standard exception into one message naming the caption. Show runs its sheet selection
 * through Fill before showing. TProgressScope pairs the progress window's create, start and close,
 * and EmployesQuery and GradeOf supply the rows and grades.
 */
#include "reports/CertificatsClasseur.h"

#include "common/BVLibEnv.h"
#include "common/BVLibExcel.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "platform/db/Database.h"
#include "reports/ScaleReportsKit.h"

#include <QDir>

TClasseurExport::TClasseurExport(const QString& templateName, const QString& caption) : mCaption(caption)
{
    // Checked before opening, so an empty table leaves mOpen false and every later Fill and Show
    // returns false at once.
    if (reportkit::EmployeeTableEmpty())
        return;
    mOpen = ExcelOpenWorkbook(MSExcel, QDir(ExeDir).filePath(templateName));
    if (mOpen)
        ExcelSetCaption(MSExcel, caption);
}

TClasseurExport::~TClasseurExport()
{
    if (mOpen)
        ExcelRelease(MSExcel);
}

bool TClasseurExport::Fill(const std::function<void()>& body)
{
    if (!mOpen)
        return false;
    QString reason;
    try {
        body();
        return true;
    } catch (const SheetError& e) {
        reason = e.message();
    } catch (const DbError& e) {
        reason = e.message();
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    ShowMessage(QStringLiteral("Le classeur « %1 » n'a pas pu être préparé :\n%2").arg(mCaption, reason));
    return false;
}

bool TClasseurExport::Show(const QString& sheet)
{
    // The && stops at a failed selection, so ExcelShow runs only when the body did not throw.
    return Fill([&] {
               ExcelSelectSheet(MSExcel, sheet);
               ExcelSelectCell(MSExcel, 1, 1);
           }) &&
           ExcelShow(MSExcel);
}

TProgressScope::TProgressScope(int count, const QString& caption)
{
    ProgressCreate();
    ProgressStart(count, caption);
}

TProgressScope::~TProgressScope()
{
    ProgressClose();
}

void TProgressScope::Step()
{
    ProgressStep(1);
}

std::unique_ptr<Query> EmployesQuery(const QString& condition)
{
    QString sql = QStringLiteral(" select * from bv_personne ");
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    sql += QStringLiteral(" order by matricule");
    // With no database the empty result still keeps the query non-null; the SQL built above is
    // then not run.
    if (!fdb)
        return std::make_unique<Query>(QStringList{}, std::vector<std::vector<QVariant>>{});
    return fdb->ReadQuery(sql, QStringLiteral("la liste des postes"));
}

const TGradeinfo* GradeOf(int code)
{
    return PayeInf && PayeInf->Grades ? PayeInf->Grades->FindByCode(code) : nullptr;
}
