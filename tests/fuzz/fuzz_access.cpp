// Access files (.mdb), as the conversion reads them: by the separate reading program, started
// and watched by ReadAccessDatabaseApart with its memory and time limits. Each input is an
// Access file; the whole guarded path runs on it.
//
// The reading program crashing, or passing a limit, is the refusal expected of a damaged file,
// not a failure: what must hold is that every refusal comes back with its French reason, that
// the Access file is never changed, and that no working copy is left behind. A reading that
// succeeds must leave a sound SQLite database, every table of it readable.
//
// The limits are lowered well under the fuzzer's own per-input timeout, so that a reading that
// stops advancing is stopped by the watcher (and counted as a refusal) before the fuzzer
// would take it for a hang; a reading that keeps advancing past that timeout is one.
//
// Seeds: the genuine files of ../shared/fixtures/access, given by tests/fuzz/run, and two small
// files made from them: the Jet 4 file reduced to the pages its one table needs (the others
// blanked, the file cut after them), and the first pages of the Jet 3 file.
#include "FuzzInput.h"

#include "platform/access/AccessReader.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // The reading program is built with the same sanitizers: a report there ends it like a
    // crash, which is a refusal. What a dying reading leaves unfreed is of no account, and
    // counting it would only replace the reading's own reason by the leak checker's status.
    QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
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
    const bool read = ReadAccessDatabaseApart(file, target, {}, {}, &error, limits);
    FUZZ_CHECK(Bytes(file) == input);
    if (!read) {
        if (!FrenchReason(error))
            std::fprintf(stderr, "reason: %s\n", qPrintable(error));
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
