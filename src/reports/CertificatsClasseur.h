#pragma once
// What the workbook exports of the document menu share (work and salary certificates,
// quarterly pay statement): the workbook opened on its template beside the program and
// released whatever happens, a failure told to the operator with its reason, the progress
// window closed on every path, and the employee and grade look-ups they fill cells from.
#include <QString>

#include <functional>
#include <memory>

class Query;
struct TGradeinfo;

/// One export: opens a new workbook on `templateName` (in the program's folder) and
/// releases it when the export ends. Nothing is opened when the employee table is empty.
class TClasseurExport {
public:
    TClasseurExport(const QString& templateName, const QString& caption);
    ~TClasseurExport();
    TClasseurExport(const TClasseurExport&) = delete;
    TClasseurExport& operator=(const TClasseurExport&) = delete;

    /// The workbook is open: the employee table holds rows and the template was read (a
    /// template that cannot be read was reported by the spreadsheet layer).
    bool IsOpen() const { return mOpen; }

    /// Runs the filling of the workbook; a spreadsheet, database or calculation error stops
    /// it and is told to the operator with the workbook's caption ("... n'a pas pu être
    /// préparé"). False when it failed.
    bool Fill(const std::function<void()>& body);

    /// Selects `sheet`, its first cell, and saves and opens the workbook (ExcelShow, which
    /// tells a failed save). False when the workbook was not saved.
    bool Show(const QString& sheet);

private:
    QString mCaption;
    bool mOpen = false;
};

/// The progress window of one walk over the employees: started with `count` steps and
/// `caption`, closed when the walk ends, even by an error.
class TProgressScope {
public:
    TProgressScope(int count, const QString& caption);
    ~TProgressScope();
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;
    void Step();
};

/// The employees of `condition`, in matricule order (" select * from bv_personne where "
/// + condition + " order by matricule"); an empty condition takes every employee. Never
/// null; a read that fails throws its DbError (DbReadFailure), which stops the export.
std::unique_ptr<Query> EmployesQuery(const QString& condition);

/// The pay model's grade of that code; nullptr when unknown.
const TGradeinfo* GradeOf(int code);
