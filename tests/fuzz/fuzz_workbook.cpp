// Workbook templates (.xlsx): a template that opens can be filled as the exports fill one
// (values, rows copied and deleted, page breaks, print area), and what is saved opens again.
//
// An input beginning with "PK" is the file itself. Any other input is the package's parts,
// zipped here before the template is opened, so that the fuzzer reaches the XML of the parts
// without first having to forge the archive's checksums: parts are separated by a NUL byte,
// each is its name, a line break, and its content.
#include "FuzzInput.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/ZipParts.h"

namespace {

QByteArray Package(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (input.startsWith("PK"))
        return input;
    ZipParts parts;
    for (const QByteArray& part : input.split('\0')) {
        const qsizetype eol = part.indexOf('\n');
        if (eol <= 0)
            continue;
        parts.SetPart(QString::fromUtf8(part.left(eol)), part.mid(eol + 1));
    }
    QString error;
    return parts.Write(error);
}

// What the exports do with a sheet of a template.
void Fill(XlsxSheet& sheet)
{
    sheet.Name();
    sheet.PageBreaks();
    sheet.MergedRanges();
    sheet.PrintArea();
    sheet.ActiveCell();
    try {
        sheet.Select();
        sheet.SetValue(2, 2, QStringLiteral("1 234.50"));
        sheet.SetValue(3, 2, QStringLiteral("=B2*2"));
        sheet.SetText(4, 1, QStringLiteral("texte"));
        sheet.CopyRows(1, 4, 5);
        sheet.SelectCell(5, 1);
        sheet.AddPageBreak();
        sheet.DeleteRows(1, 2);
        sheet.SetPrintArea(QStringLiteral("$A$1:$N$39"));
    } catch (const SheetError&) {
        // an impossible request on this sheet: refused, the workbook stays usable
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Package(data, size);
    const QString path = WriteFuzzInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                                        QStringLiteral("modele.xlt"));
    XlsxWorkbook book;
    if (!book.Open(path)) {
        FUZZ_CHECK(!book.ErrorString().isEmpty());
        return 0;
    }
    const QStringList names = book.SheetNames();
    FUZZ_CHECK(book.ActiveSheet() != nullptr);
    for (const QString& name : names)
        Fill(*book.Sheet(name));
    book.SetCaption(QStringLiteral("Relevé"));
    const QString saved = FuzzScratchPath(QStringLiteral("classeur.xlsx"));
    FUZZ_CHECK(book.SaveAs(saved));
    XlsxWorkbook again;
    FUZZ_CHECK(again.Open(saved));
    FUZZ_CHECK(again.SheetNames() == names);
    return 0;
}
