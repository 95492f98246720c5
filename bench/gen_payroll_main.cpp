// velmora_gen_payroll TEMPLATE TARGET N [SEED]: writes a synthetic payroll database.
#include "SyntheticPayroll.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: velmora_gen_payroll TEMPLATE TARGET N [SEED]\n");
        return 2;
    }
    QString error;
    const unsigned seed = args.size() > 4 ? args[4].toUInt() : 1u;
    if (!GenerateSyntheticPayroll(args[1], args[2], args[3].toInt(), seed, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
