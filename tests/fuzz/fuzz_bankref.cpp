// The bank reference bv.atci.bank.ref: any bytes load; every bank and agency is reached by
// its code and by the navigation of the bank-account window; the reference saved and loaded
// again holds the same banks and agencies.
#include "FuzzInput.h"

#include "common/BankRef.h"
#include "common/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FixedClock clock(QDate(2024, 3, 15));
    static ScopedClock fixedDay(clock);
    const QString copy = WriteFuzzInput(data, size, QLatin1String(TBankRef::FileName));
    const QString missing = FuzzScratchPath(QStringLiteral("absent.ref"));

    TBankRef ref(copy, missing);
    for (int i = 0; i < ref.BankCount(); ++i) {
        const QString code = ref.Bank(i)->code;
        const TATCI_bankinf* bank = ref.FindBank(code);
        FUZZ_CHECK(bank != nullptr && bank->code.compare(code, Qt::CaseInsensitive) == 0);
    }
    for (int i = 0; i < ref.AgencyCount(); ++i) {
        const TATCI_Agenceinf* agency = ref.Agency(i);
        const QString key = ref.AgencyKeys().at(i);
        FUZZ_CHECK(ref.FindAgency(key) != nullptr);
        ref.AgencyName(key + QStringLiteral("000000000197"));
        ref.FirstAgency(key);
        ref.PriorAgency(key);
        ref.NextAgency(key);
        TBankRef::CheckRIB(agency->bank->code, agency->code, QStringLiteral("0000000001"), QStringLiteral("00"));
    }

    const QString saved = FuzzScratchPath(QStringLiteral("saved.ref"));
    FUZZ_CHECK(ref.SaveToFile(saved));
    const TBankRef again(saved, missing);
    FUZZ_CHECK(again.BankCodes() == ref.BankCodes());
    FUZZ_CHECK(again.AgencyKeys() == ref.AgencyKeys());
    return 0;
}
