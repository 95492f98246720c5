// velmora_access_reader: reads a Microsoft Access file into a new SQLite database, apart from
// the workbench, so that a damaged file that makes the reading library loop, take all memory or
// crash ends this program only (the workbench watches it and stops it).
//
//   velmora_access_reader ACCESS_FILE TARGET_DATABASE
//
// ACCESS_FILE is only read. TARGET_DATABASE must not exist; it is written whole, or removed.
// Standard output carries the progress and the outcome, one line each (AccessReaderProtocol.h);
// the reading library's own messages go to standard error. Exit status: 0 read, 1 refused (the
// reason on the "erreur" line), 2 wrong command line; anything else (a signal, a sanitizer's
// report) means the reading broke down.
#include "platform/access/AccessReader.h"
#include "platform/access/AccessReaderProtocol.h"

#include <QString>

#include <cstdio>
#include <unistd.h>

namespace
{

FILE* gOut = nullptr;

void Tell(const QString& word, const QString& text = {})
{
    const QByteArray line = access_reader::Line(word, text);
    std::fwrite(line.constData(), 1, size_t(line.size()), gOut);
    std::fflush(gOut);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ACCESS_FILE TARGET_DATABASE\n", argv[0]);
        return 2;
    }
    // The protocol keeps the standard output for itself; whatever the library prints there
    // goes to the standard error with its other messages.
    const int protocol = dup(STDOUT_FILENO);
    gOut = protocol >= 0 ? fdopen(protocol, "w") : nullptr;
    if (!gOut || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;

    const QString accessFile = QString::fromLocal8Bit(argv[1]);
    const QString targetFile = QString::fromLocal8Bit(argv[2]);
    QString error;
    const bool read = ReadAccessDatabase(
        accessFile, targetFile,
        [](const AccessReadProgress& p) {
            Tell(access_reader::kProgress, QStringLiteral("%1 %2 %3 %4 %5 %6")
                                               .arg(p.table)
                                               .arg(p.tables)
                                               .arg(p.tableRows)
                                               .arg(p.rows)
                                               .arg(p.totalRows)
                                               .arg(p.tableName));
        },
        &error);
    if (!read) {
        Tell(access_reader::kError, error);
        return 1;
    }
    Tell(access_reader::kDone);
    return 0;
}
