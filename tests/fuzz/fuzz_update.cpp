// Update files as the connection applies them: each input is the one update file waiting
// beside a fresh copy of the template database. A file is applied whole with its history
// row, or it changes nothing: without its marker it is passed over in silence; refused (a
// statement the body may not hold, one that makes the engine roll the transaction back, a
// history that cannot be written) the operator is told, and the database file is left as it
// was to the byte. Those refusals are the engine's and the runner's answers, not failures.
#include "FuzzInput.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "core/UConnect.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>

namespace {

/// Counts the messages shown to the operator and answers as the default would.
class CountingPrompter : public Prompter {
public:
    MsgAnswer Ask(MsgIcon, const QString&, const QString&, MsgButtons, MsgAnswer defaultAnswer) override
    {
        ++messages;
        return defaultAnswer;
    }
    int messages = 0;
};

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::abort();
    }
    return file.readAll();
}

/// The template database, built once from the project's SQL files by the build's own tool.
QByteArray TemplateDatabase()
{
    const QString path = FuzzScratchPath(QStringLiteral("DBModele.new"));
    if (QProcess::execute(QStringLiteral(VELMORA_MAKE_TEMPLATE_DB), {QStringLiteral(VELMORA_DATABASE_SQL), path}) != 0) {
        std::fprintf(stderr, "cannot build the template database\n");
        std::abort();
    }
    return FileBytes(path);
}

// A statement may ask the engine for any amount of work (a recursive query without end): the
// engine interrupts whatever passes this many steps in one input, as a statement that fails.
constexpr int kProgressPeriod = 1000;
constexpr long kMaxProgressCalls = 20000;

int StopRunaway(void* calls)
{
    return ++*static_cast<long*>(calls) > kMaxProgressCalls ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FixedClock clock(QDate(2024, 2, 15));
    static ScopedClock fixedDay(clock);
    static CountingPrompter prompter;
    static ScopedPrompter prompts(prompter);
    static const QByteArray templateDb = TemplateDatabase();
    static const QString folder = [] {
        const QString path = FuzzScratchPath(QStringLiteral("updates"));
        QDir().mkpath(path);
        return path;
    }();

    WriteFuzzInput(data, size, QStringLiteral("updates/updatevelmorabv.2024.02.15.bv"));
    const QString dbPath = FuzzScratchPath(QStringLiteral("DBTest.mdb"));
    QFile::remove(dbPath + QStringLiteral("-journal"));
    const QByteArray before = [&] {
        Database db;
        QString error;
        QFile file(dbPath);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(templateDb) == templateDb.size());
        file.close();
        FUZZ_CHECK(db.Open(dbPath, &error));
        db.TryExecute(QStringLiteral("create table UPDATESQLFILEHIST (sqlfile char(45) primary key,date_maj date)"));
        db.Close();
        return FileBytes(dbPath);
    }();

    Database db;
    QString error;
    FUZZ_CHECK(db.Open(dbPath, &error));
    sqlite3_limit(db.Handle(), SQLITE_LIMIT_LENGTH, 1 << 24);
    long progressCalls = 0;
    sqlite3_progress_handler(db.Handle(), kProgressPeriod, StopRunaway, &progressCalls);
    prompter.messages = 0;
    int applied = 0;
    const bool done = ApplySQLUpdates(db, folder + QStringLiteral("/updatevelmorabv.????.??.??.bv"), &applied);
    sqlite3_progress_handler(db.Handle(), 0, nullptr, nullptr);
    db.Close();

    FUZZ_CHECK(applied == 0 || applied == 1);
    if (done) {
        FUZZ_CHECK(prompter.messages == 0);
        if (applied == 0)
            FUZZ_CHECK(FileBytes(dbPath) == before);  // no marker: nothing ran
    } else {
        FUZZ_CHECK(prompter.messages == 1);
        FUZZ_CHECK(applied == 0);
        FUZZ_CHECK(FileBytes(dbPath) == before);
    }
    return 0;
}
