// A stand-in for the workbench reading an Access file apart, so that a test can kill it in the
// middle of the reading:
//   access_reading_standin ACCESS_FILE TARGET_DATABASE READING_PROGRAM
// Exit status: 0 read, 1 refused (the reason on the standard error).
#include "platform/access/AccessReader.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ACCESS_FILE TARGET_DATABASE READING_PROGRAM\n", argv[0]);
        return 2;
    }
    AccessReadLimits limits;
    limits.program = QString::fromLocal8Bit(argv[3]);
    QString error;
    if (ReadAccessDatabaseApart(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), {}, {}, &error,
                                limits))
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}
