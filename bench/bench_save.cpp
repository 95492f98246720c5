// Saving and deleting a stored monthly salary through the system's paths, on databases where
// every employee already has a monthly salary, a back pay and a bonus stored, each beside its
// floor measured in the same iteration: one bare SQLite transaction running the statements
// that changed rows in the system's path (values written out). The counters give medians:
// ms and bare_ms, x_bare (ms / bare_ms) and, on the larger databases, x_1000 (ms against
// the same benchmark on 1 000 employees), and the peak resident memory.
#include "PayrollFixture.h"

#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/ucalcul.h"

#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int TraceStatement(unsigned, void* context, void* statement, void*)
{
    static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|delete)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql) {
        const QString text = QString::fromUtf8(sql);
        if (write.match(text).hasMatch())
            static_cast<QStringList*>(context)->append(text);
        sqlite3_free(sql);
    }
    return 0;
}

/// The statements that change rows while `action` runs, with their values written out.
QStringList WritesOf(Database& db, const std::function<void()>& action)
{
    QStringList writes;
    sqlite3_trace_v2(db.Handle(), SQLITE_TRACE_STMT, TraceStatement, &writes);
    action();
    sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
    return writes;
}

/// The same statements for employee `to` instead of `from`.
QStringList ForEmployee(const QStringList& writes, int from, int to)
{
    const QRegularExpression key(QStringLiteral("\\bmatricule\\s*=\\s*%1\\b").arg(from),
                                 QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (QString sql : writes)
        out << sql.replace(key, QStringLiteral("matricule=%1").arg(to));
    return out;
}

/// Runs `writes` in one transaction; the rows they changed.
int Replay(Database& db, const QStringList& writes)
{
    Transaction tr(db);
    int rows = 0;
    for (const QString& sql : writes)
        rows += db.Execute(sql);
    tr.Commit();
    return rows;
}

void Report(benchmark::State& state, const std::string& name, const std::vector<double>& ours,
            const std::vector<double>& bare)
{
    static std::map<std::string, double> at1000;
    const double ms = Median(ours) * 1e3;
    const double bareMs = Median(bare) * 1e3;
    state.counters["ms"] = ms;
    state.counters["bare_ms"] = bareMs;
    state.counters["x_bare"] = bareMs > 0 ? ms / bareMs : 0;
    if (state.range(0) == 1000)
        at1000[name] = ms;
    else if (at1000.count(name) && at1000[name] > 0)
        state.counters["x_1000"] = ms / at1000[name];
    state.counters["peak_MB"] = PeakMemoryMB();
}

// A change of echelon then a save, iteration after iteration, on the same employee.
void BM_SaveMonthlySalary(benchmark::State& state)
{
    const int n = int(state.range(0));
    PayrollFixture f(n, 5, true);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    const int m = n / 2;
    auto t = CreateTraitement(m, TypePayeTraitement);
    TSituationData data = t->Situation1->Data;
    auto change = [&] {
        data.echelon = data.echelon % 12 + 1;
        t->Situation1->SetData(data);  // recomputes
    };
    change();
    const QStringList writes = WritesOf(f.db.Db(), [&] { t->Enregistrer(); });
    std::vector<double> ours, bare;
    for (auto _ : state) {
        change();
        auto start = Clock::now();
        const bool saved = t->Enregistrer();
        ours.push_back(Seconds(start));
        start = Clock::now();
        const int rows = Replay(f.db.Db(), writes);
        bare.push_back(Seconds(start));
        state.SetIterationTime(ours.back());
        if (!saved || rows == 0) {
            state.SkipWithError("nothing saved");
            return;
        }
    }
    Report(state, "save", ours, bare);
}

// Deleting the stored monthly salary of a different employee at each iteration; the floor
// deletes the same rows of another employee.
void BM_DeleteMonthlySalary(benchmark::State& state)
{
    const int n = int(state.range(0));
    PayrollFixture f(n, 5, true);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    QStringList writes;
    {
        auto first = CreateTraitement(1, TypePayeTraitement);
        writes = WritesOf(f.db.Db(), [&] { first->Supprimer(); });
    }
    std::vector<double> ours, bare;
    int m = 1;
    for (auto _ : state) {
        ++m;  // the employees from the start, the floor's from the end
        auto t = CreateTraitement(m, TypePayeTraitement);
        auto start = Clock::now();
        const bool deleted = t->Supprimer();
        ours.push_back(Seconds(start));
        const QStringList other = ForEmployee(writes, 1, n + 1 - m);
        start = Clock::now();
        const int rows = Replay(f.db.Db(), other);
        bare.push_back(Seconds(start));
        state.SetIterationTime(ours.back());
        if (!deleted || rows == 0 || m >= n / 2) {
            state.SkipWithError(!deleted || rows == 0 ? "nothing deleted" : "too many iterations");
            return;
        }
    }
    Report(state, "delete", ours, bare);
}

}  // namespace

BENCHMARK(BM_SaveMonthlySalary)->Arg(1000)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK(BM_DeleteMonthlySalary)->Arg(1000)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(100);
