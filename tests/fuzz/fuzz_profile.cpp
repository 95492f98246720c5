// The settings file Profile.txt, as an operator or another program may leave it: any bytes
// load, every key reads, and a save gives back a file that loads to the same lines.
#include "FuzzInput.h"

#include "common/BVLibProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput(data, size, QStringLiteral("Profile.txt"));
    QStringList lines;
    {
        TBVProfile profile(path);
        lines = profile.Lines();
        for (const QString& line : std::as_const(lines)) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            profile.ReadString(key);
        }
        profile.ReadInteger(QLatin1String(ProfileKey::MAJORATION_IEP_MAX_ECHELON), 12);
        for (int n = 1; n <= 20; ++n)
            profile.ReadString(ProfileKey::Printer(n));
    }  // saved here
    TBVProfile again(path);
    FUZZ_CHECK(again.Lines() == lines);
    return 0;
}
