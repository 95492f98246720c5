// Access files (.mdb), as the conversion reads them: by the separate reading program, started
// and watched by ReadAccessDatabaseApart with its memory and time limits. Each input is an
// Access file; the whole guarded path runs on it.
//
// The reading program refusing the file, or being stopped by the watcher for passing a limit,
// is what a damaged file may cause: every refusal must come back with its French reason, the
// Access file unchanged and no working copy left. A reading that succeeds must leave a sound
// SQLite database, every table of it readable. What must never happen is a fault of the
// reading program: it is built with the same sanitizers, which end it with their own exit
// status (kSanitizerStatus) and write their report beside this process's scratch files; such
// an end, or a signal that no watcher sent, fails the run with the report. And the genuine
// Access files given as seeds (../shared/fixtures/access, named by VELMORA_ACCESS_FIXTURES)
// must read: a reader that refused everything would pass the rest.
//
// Coverage: the reading runs in another process, whose edges the fuzzer does not see; the
// mutation is blind to it, guided only by this target's own code. It stays so on purpose:
// most of the reading is libmdb, a system library without the fuzzer's instrumentation, so
// in-process its edges would stay unseen all the same, and the damage it is fuzzed for makes
// it loop or take all memory, which only the watcher of a separate process can stop without
// stopping the fuzzer.
//
// The limits are lowered well under the fuzzer's own per-input timeout, so that a reading that
// stops advancing is stopped by the watcher (and counted as a refusal) before the fuzzer
// would take it for a hang; a reading that keeps advancing past that timeout is one.
//
// Seeds: the genuine files, given by tests/fuzz/run, and the small files of
// tests/fuzz/corpus/access, which are no whole files and may be refused.
#include "FuzzInput.h"

#include "platform/access/AccessReader.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

// The exit status the sanitizers give the reading program when they report.
constexpr int kSanitizerStatus = 86;

// Openings of the reasons of a refusal: the reading program's own ("le fichier est tronqué",
// "la table T annonce ...", "sa liste de tables ...", "son format Access ...", "ce n'est pas
// un fichier Microsoft Access") and the watcher's ("le fichier Access est endommagé (...)").
bool FrenchReason(const QString& reason)
{
    for (const char* opening : {"le ", "la ", "les ", "l'", "sa ", "son ", "ce "})
        if (reason.startsWith(QLatin1String(opening)))
            return reason.size() > 12;
    return false;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Where the sanitizers of the reading program write their reports: this, a dot and its pid.
QString ReportPath()
{
    return FuzzScratchPath(QStringLiteral("rapport-lecture"));
}

/// The reports the reading program left, taken away.
QByteArray TakeReports()
{
    QByteArray reports;
    const QDir dir(FuzzScratchDir());
    for (const QString& name : dir.entryList({QStringLiteral("rapport-lecture.*")}, QDir::Files)) {
        reports += Bytes(dir.filePath(name));
        QFile::remove(dir.filePath(name));
    }
    return reports;
}

/// The genuine Access files, which must read.
std::vector<QByteArray>& Genuine()
{
    static std::vector<QByteArray> files;
    return files;
}

void AddOptions(const char* variable, const QByteArray& options)
{
    const QByteArray before = qgetenv(variable);
    qputenv(variable, before + (before.isEmpty() ? "" : ":") + options);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // For the reading program only (this process read its options at start). Its reports go
    // to files, kept when it breaks down; an abort is reported like a crash. What a reading
    // that is refused leaves unfreed is of no account.
    const QByteArray common = "exitcode=" + QByteArray::number(kSanitizerStatus) + ":log_path=" +
                              QFile::encodeName(ReportPath());
    AddOptions("ASAN_OPTIONS", common + ":detect_leaks=0:handle_abort=1:handle_sigill=1:handle_segv=1");
    AddOptions("UBSAN_OPTIONS", common + ":halt_on_error=1:print_stacktrace=1");
    const QString fixtures = QFile::decodeName(qgetenv("VELMORA_ACCESS_FIXTURES"));
    for (const char* name : {"DateTestDatabase.mdb", "nwind.mdb"}) {
        if (fixtures.isEmpty())
            break;
        const QByteArray bytes = Bytes(QDir(fixtures).filePath(QLatin1String(name)));
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "the genuine Access file %s is missing from %s\n", name, qPrintable(fixtures));
            std::abort();
        }
        Genuine().push_back(bytes);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = WriteFuzzInput(data, size, QStringLiteral("Paie.mdb"));
    const QString target = FuzzScratchPath(QStringLiteral("lecture.db"));

    AccessReadLimits limits;
    limits.program = QStringLiteral(VELMORA_ACCESS_READER);
    limits.memoryBase = qint64(384) << 20; // a genuine 3 MB file reads in under 200 MB here
    limits.memoryPerFileByte = 16;
    limits.stallMs = 2000;
    QString error;
    AccessReadingEnd end;
    const bool read = ReadAccessDatabaseApart(file, target, {}, {}, &error, limits, &end);
    const QByteArray reports = TakeReports();
    const bool brokeDown = (end.kind == AccessReadingEnd::Exited && end.code == kSanitizerStatus) ||
                           end.kind == AccessReadingEnd::Signal || !reports.isEmpty();
    if (brokeDown) {
        std::fprintf(stderr, "the reading program broke down (%s, %d): %s\n%s\n",
                     end.kind == AccessReadingEnd::Signal ? "signal" : "status", end.code, qPrintable(error),
                     reports.constData());
        std::abort();
    }
    FUZZ_CHECK(Bytes(file) == input);
    const bool genuine = std::find(Genuine().begin(), Genuine().end(), input) != Genuine().end();
    if (!read) {
        if (!FrenchReason(error) || genuine)
            std::fprintf(stderr, "reason: %s\n", qPrintable(error));
        FUZZ_CHECK(!genuine);
        FUZZ_CHECK(FrenchReason(error));
        FUZZ_CHECK(!QFileInfo::exists(target));
        FUZZ_CHECK(!QFileInfo::exists(target + QStringLiteral("-journal")));
        return 0;
    }
    FUZZ_CHECK(error.isEmpty());
    {
        Database db;
        FUZZ_CHECK(db.Open(target, &error, true));
        auto check = db.OpenQuery(QStringLiteral("pragma quick_check"), &error);
        FUZZ_CHECK(check && !check->IsEmpty() && check->Value(0).toString() == QLatin1String("ok"));
        QStringList tables;
        auto list = db.OpenQuery(QStringLiteral("select name from sqlite_master where type = 'table'"), &error);
        FUZZ_CHECK(list != nullptr);
        for (list->First(); !list->Eof(); list->Next())
            tables << list->Value(0).toString();
        FUZZ_CHECK(!tables.isEmpty());
        for (QString table : tables) {
            auto rows = db.OpenQuery(
                QStringLiteral("select * from \"%1\"").arg(table.replace(QLatin1Char('"'), QStringLiteral("\"\""))),
                &error);
            FUZZ_CHECK(rows != nullptr);
            for (rows->First(); !rows->Eof(); rows->Next()) {
            }
        }
    }
    FUZZ_CHECK(QFile::remove(target));
    return 0;
}
