// Update files, configuration presets and default parameters: any bytes read as a script,
// and the check of the body that decides whether it may run inside one transaction answers.
#include "FuzzInput.h"

#include "common/Clock.h"
#include "common/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FixedClock clock(QDate(2024, 2, 15));
    static ScopedClock fixedDay(clock);
    const QString path = WriteFuzzInput(data, size, QStringLiteral("updatevelmorabv.2024.02.15.bv"));
    const std::optional<SQLScript> script = ReadSQLScript(path);
    FUZZ_CHECK(script.has_value());
    int line = 0;
    for (const SQLScript::Statement& s : script->Statements) {
        FUZZ_CHECK(s.Line > line);
        line = s.Line;
    }
    FUZZ_CHECK(script->HasMarker || script->Statements.isEmpty());
    TransactionStatementRefusal(*script, path);
    return 0;
}
