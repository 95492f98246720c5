// velmora_gen_payroll TEMPLATE TARGET N [SEED] [--computations]: writes a synthetic payroll
// database; with --computations every employee also gets a stored monthly salary, back pay
// and bonus.
#include "SyntheticPayroll.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool computations = args.removeAll(QStringLiteral("--computations")) > 0;
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: velmora_gen_payroll TEMPLATE TARGET N [SEED] [--computations]\n");
        return 2;
    }
    QString error;
    const unsigned seed = args.size() > 4 ? args[4].toUInt() : 1u;
    if (!GenerateSyntheticPayroll(args[1], args[2], args[3].toInt(), seed, &error) ||
        (computations && !StoreSyntheticComputations(args[2], seed, &error))) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
