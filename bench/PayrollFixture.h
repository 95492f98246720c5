#pragma once
// A synthetic database of N employees opened as the program's data module, with its pay
// model and today fixed at 15/06/2024, for the benchmarks.
#include "SyntheticPayroll.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "core/UPayeType.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

/// Answers every question with its default, silently (a benchmark has no operator).
class SilentPrompter : public Prompter {
public:
    MsgAnswer Ask(MsgIcon, const QString&, const QString&, MsgButtons, MsgAnswer defaultAnswer) override
    {
        return defaultAnswer;
    }
};

struct PayrollFixture {
    PayrollFixture(int employees, unsigned seed)
    {
        const QString tpl = QDir(QStringLiteral(VELMORA_BIN_DIR)).filePath(QStringLiteral("DBModele.new"));
        const QString file = dir.filePath(QStringLiteral("bench.mdb"));
        ok = GenerateSyntheticPayroll(tpl, file, employees, seed, &message) && db.Db().Open(file, &message);
        if (!ok)
            return;
        fdb = &db;
        for (KeyedTable* t : db.DataSets())
            t->Open();
        model = std::make_unique<TPayeInf>(db);
    }
    ~PayrollFixture()
    {
        model.reset();
        fdb = nullptr;
    }
    PayrollFixture(const PayrollFixture&) = delete;
    PayrollFixture& operator=(const PayrollFixture&) = delete;

    QTemporaryDir dir;
    FixedClock clock{QDate(2024, 6, 15)};
    ScopedClock clockScope{clock};
    SilentPrompter prompter;
    ScopedPrompter prompterScope{prompter};
    Tfdb db;
    std::unique_ptr<TPayeInf> model;
    bool ok = false;
    QString message;
};
