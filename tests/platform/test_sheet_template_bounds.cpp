// Templates whose archive lies about its sizes, or whose cells lie past the last row or
// column of a workbook: refused with a reason, and never at the cost of the memory they
// announce.
#include "platform/sheet/Workbook.h"
#include "platform/sheet/ZipParts.h"

#include "SavedWorkbook.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A gibibyte, 1073741824 bytes: what the first two cases' part truly holds, and the figure the
// first refusal must quote.
constexpr zip_uint64_t OneGiB = zip_uint64_t(1) << 30;
const char* const ZerosPart = "xl/media/zeros.bin";
const char* const ForgedExtraId = "\x5a\x5a";  // a private extra field, turned into ZIP64 below

/// The peak resident memory of this process, in kilobytes.
long PeakResidentKb()
{
    // VmHWM is the process's high-water mark of resident memory, so it only grows, and a test
    // measures its rise across one call; stol skips the blanks after the label and stops at the
    // unit.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

/// A source of `size` zero bytes, made as they are read.
struct Zeros {
    // The total to produce, with done counting the bytes handed out since the last open.
    zip_uint64_t size;
    zip_uint64_t done = 0;
    zip_error_t error{};  // never set: making zeros cannot fail
};

// libzip drives this callback command by command, so the part is made in reads of at most len
// bytes and is never held whole in memory.
zip_int64_t ZerosCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* z = static_cast<Zeros*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // Each open restarts the count, so a source read more than once yields the full size every
        // time.
        z->done = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Hands out what is left, up to len; once done reaches size this is 0, which ends the data
        // for libzip.
        const zip_uint64_t n = std::min(len, z->size - z->done);
        std::memset(data, 0, n);
        z->done += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = z->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&z->error, data, len);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

/// The parts of the test fixture; none when it cannot be read.
std::optional<ZipParts> FixtureParts()
{
    QFile fixture(SheetFixturePath());
    ZipParts parts;
    QString error;
    if (!fixture.open(QIODevice::ReadOnly) || !parts.Read(fixture.readAll(), error))
        return std::nullopt;
    return parts;
}

/// The test fixture's parts plus `zerosPart` holding `zeros` zero bytes, deflated and
/// carrying a private 16-byte extra field that a forgery can turn into a ZIP64 one.
QByteArray TemplateWithZeros(const QString& path, zip_uint64_t zeros)
{
    const std::optional<ZipParts> parts = FixtureParts();
    if (!parts)
        return {};
    int ze = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &ze);
    if (!archive)
        return {};
    // Buffer sources made with freep 0 point into these arrays without owning them, and libzip
    // reads its sources only at zip_close, so the arrays are kept alive until then.
    std::vector<QByteArray> kept;
    for (const QString& name : parts->Names()) {
        kept.push_back(parts->Part(name));
        zip_source_t* s = zip_source_buffer(archive, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        zip_file_add(archive, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    Zeros state{zeros};
    zip_error_init(&state.error);
    zip_source_t* s = zip_source_function(archive, ZerosCallback, &state);
    const zip_int64_t index = zip_file_add(archive, ZerosPart, s, 0);
    // Level 1 deflates a gibibyte of zeros quickly into a small entry, so the file on disk stays
    // small while its headers hold the full size.
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    // Sixteen bytes is exactly the room a ZIP64 field needs for two 8-byte sizes, so Forge64 can
    // rewrite the field in place and no offset in the archive moves.
    const char extra[16] = {};
    zip_file_extra_field_set(archive, zip_uint64_t(index), 0x5a5a, ZIP_EXTRA_FIELD_NEW,
                             reinterpret_cast<const zip_uint8_t*>(extra), sizeof extra, ZIP_FL_LOCAL | ZIP_FL_CENTRAL);
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile out(path);
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

// Little-endian, as ZIP stores every header field: 4096 becomes the bytes 00 10 00 00.
void Put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

void Put64(QByteArray& bytes, qsizetype at, quint64 value)
{
    for (int i = 0; i < 8; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// Shifts in the highest byte first, so the bytes 00 10 00 00 give 4096.
quint32 Get32(const QByteArray& bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

/// Where the local and the central header of the zeros part start.
struct Headers {
    qsizetype local = -1;
    qsizetype central = -1;
};

// Walks every local and central header signature and keeps the last one whose file name, which
// follows the fixed 30-byte local or 46-byte central header, equals ZerosPart; an offset stays -1
// when no header matches.
Headers FindHeaders(const QByteArray& bytes)
{
    Headers h;
    const QByteArray name(ZerosPart);
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 1))
        if (bytes.mid(at + 30, name.size()) == name)
            h.local = at;
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 1))
        if (bytes.mid(at + 46, name.size()) == name)
            h.central = at;
    return h;
}

/// Both headers of the zeros part announce `size` uncompressed bytes in their 32-bit field.
void Forge32(QByteArray& bytes, quint32 size)
{
    const Headers h = FindHeaders(bytes);
    // The uncompressed size sits at offset 22 in a local header and 24 in a central one; the
    // compressed size and the CRC stay true, so only the announced size lies.
    Put32(bytes, h.local + 22, size);
    Put32(bytes, h.central + 24, size);
}

/// Both headers of the zeros part announce `size` uncompressed bytes through a ZIP64 extra
/// field (the 32-bit fields set to 0xFFFFFFFF), with the true compressed size.
void Forge64(QByteArray& bytes, quint64 size)
{
    const Headers h = FindHeaders(bytes);
    // Read before the loop overwrites the central header's 32-bit sizes.
    const quint32 compressed = Get32(bytes, h.central + 20);
    const qsizetype name = qsizetype(std::strlen(ZerosPart));
    // The id that TemplateWithZeros gave the field, followed by its 16-byte length, so indexOf
    // finds this field and no other.
    const QByteArray marker = QByteArray(ForgedExtraId, 2) + QByteArray("\x10\x00", 2);
    // Each tuple: a header's offset, the offset of its compressed size (18 local, 20 central, with
    // the uncompressed size 4 bytes further on), and where its extra fields start, just past the
    // name.
    for (auto [header, sizes, extra] : {std::tuple{h.local, 18, h.local + 30 + name},
                                        std::tuple{h.central, 20, h.central + 46 + name}}) {
        // 0xFFFFFFFF in both 32-bit sizes tells a reader to take the real values from the ZIP64
        // field.
        Put32(bytes, header + sizes, 0xffffffff);
        Put32(bytes, header + sizes + 4, 0xffffffff);
        const qsizetype field = bytes.indexOf(marker, extra);
        // Turns the private field into id 1, the ZIP64 extended information field; its length of
        // 16 still fits two 8-byte sizes, uncompressed first as the format orders them.
        bytes[field] = 0x01;
        bytes[field + 1] = 0x00;
        Put64(bytes, field + 4, size);        // uncompressed
        Put64(bytes, field + 12, compressed);  // compressed
    }
}

struct LyingArchive {
    const char* what;
    zip_uint64_t zeros;  // the zero bytes the part really holds
    std::function<void(QByteArray&)> forge;
    const char* reason;  // in the refusal
};

TEST(SheetTemplateBounds, ArchivesThatAnnounceMoreOrLessThanTheyHoldAreRefusedWithinMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two cases share the gibibyte archive and two a mebibyte one. Each quoted figure is the
    // forged size: 0xfffffff0 is 4294967280, and 2^50 is 1125899906842624. The last case announces
    // 48 MiB (50331648 bytes) for a part that holds 4096 zeros.
    const std::vector<LyingArchive> cases = {
        {"a part of 1 GiB of zeros", OneGiB, [](QByteArray&) {}, "annonce 1073741824 octets"},
        {"a 32-bit size forged below the part", OneGiB, [](QByteArray& b) { Forge32(b, 4096); },
         "contient plus que les 4096 octets"},
        {"a 32-bit size forged above the part", 1 << 20, [](QByteArray& b) { Forge32(b, 0xfffffff0u); },
         "annonce 4294967280 octets"},
        {"a ZIP64 size forged to 2^50", 1 << 20, [](QByteArray& b) { Forge64(b, quint64(1) << 50); },
         "annonce 1125899906842624 octets"},
        {"a size within the bound but beyond what the archive can hold", 4096,
         [](QByteArray& b) { Forge32(b, 48u << 20); }, "ne peut en contenir"},
    };
    for (const LyingArchive& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("ATS_EMPL.XLT"));
        static std::map<zip_uint64_t, QByteArray> made;  // a gibibyte is deflated once
        if (!made.count(c.zeros))
            made[c.zeros] = TemplateWithZeros(path, c.zeros);
        // A copy, so the forgery changes only this case's bytes and the cached archive stays
        // honest for the next case that shares it.
        QByteArray bytes = made[c.zeros];
        ASSERT_FALSE(bytes.isEmpty());
        c.forge(bytes);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();

        // Taken after the archive is built and written, so the rise counts Open alone.
        const long before = PeakResidentKb();
        ASSERT_GT(before, 0);
        XlsxWorkbook book;
        EXPECT_FALSE(book.Open(path));
        const long grown = PeakResidentKb() - before;
        // 16 × 1024 kB is 16 MiB, far below the 1 GiB or more each archive announces, so the
        // refusal must come before the part is inflated.
        EXPECT_LT(grown, 16 * 1024) << "the opening took " << grown << " kB";
        EXPECT_TRUE(book.ErrorString().startsWith(QStringLiteral("Le modèle « %1 » n'est pas un classeur lisible : ").arg(path)))
            << book.ErrorString().toStdString();
        EXPECT_TRUE(book.ErrorString().contains(QString::fromUtf8(c.reason))) << book.ErrorString().toStdString();
    }
}

TEST(SheetTemplateBounds, AnHonestPartBesideTheSheetsStillOpens)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("modele.xlt"));
    ASSERT_FALSE(TemplateWithZeros(path, 1 << 20).isEmpty());
    XlsxWorkbook book;
    EXPECT_TRUE(book.Open(path)) << book.ErrorString().toStdString();
}

/// The fixture with its second sheet replaced by rows and cells as written.
QString FixtureWithSheet2(const QTemporaryDir& dir, const QString& rows)
{
    std::optional<ZipParts> parts = FixtureParts();
    if (!parts)
        return {};
    // The rows go into sheetData as given, so a case can hold references as malformed as it needs.
    parts->SetPart(QStringLiteral("xl/worksheets/sheet2.xml"),
                  QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                 "<sheetData>%1</sheetData></worksheet>")
                      .arg(rows)
                      .toUtf8());
    const QString path = dir.filePath(QStringLiteral("modele.xlt"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    QString error;
    out.write(parts->Write(error));
    return path;
}

QString Cell(const char* ref)
{
    // An inline string, so the cell reference is all that is tested and no shared-strings entry is
    // needed.
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>x</t></is></c>").arg(QLatin1String(ref));
}

TEST(SheetTemplateBounds, CellsPastTheLastRowOrColumnRefuseTheTemplate)
{
    struct Case {
        const char* what;
        QString rows;
        const char* reason;  // empty: the template opens
    };
    // XFD is column 16384 and 1048576 is the last row. Two cases expect refusal by position: a
    // cell following XFD1 in its row is reported as past the last column though it reads A1, and a
    // row following 1048576 is reported as row 1048577 though it reads 3.
    const std::vector<Case> cases = {
        {"7-letter column", "<row r=\"1\">" + Cell("ABCDEFG1") + "</row>",
         "la cellule « ABCDEFG1 » de la feuille « PAGE2 » est au-delà de la dernière colonne d'un classeur (XFD)"},
        {"5-letter column", "<row r=\"1\">" + Cell("ZZZZZ1") + "</row>", "« ZZZZZ1 »"},
        {"the column after XFD", "<row r=\"1\">" + Cell("XFE1") + "</row>", "« XFE1 »"},
        {"a cell after XFD", "<row r=\"1\">" + Cell("XFD1") + Cell("A1") + "</row>", "dernière colonne"},
        {"the largest row", "<row r=\"2147483647\">" + Cell("A2147483647") + "</row>",
         "la ligne 2147483647 de la feuille « PAGE2 » est au-delà de la dernière ligne d'un classeur (1048576)"},
        {"the row after the last", "<row r=\"1048577\"/>", "la ligne 1048577"},
        {"a row after the last one", "<row r=\"1048576\"/><row r=\"3\"/>", "la ligne 1048577"},
        {"the last row and column", "<row r=\"1048576\">" + Cell("XFD1048576") + "</row>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = FixtureWithSheet2(dir, c.rows);
        ASSERT_FALSE(path.isEmpty());
        XlsxWorkbook book;
        const bool opened = book.Open(path);
        // Only the last case has an empty reason; its last row and last column together are still
        // inside.
        if (!*c.reason) {
            EXPECT_TRUE(opened) << book.ErrorString().toStdString();
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_TRUE(book.ErrorString().startsWith(QStringLiteral("Le modèle « %1 » n'est pas un classeur lisible : ").arg(path)))
            << book.ErrorString().toStdString();
        EXPECT_TRUE(book.ErrorString().contains(QString::fromUtf8(c.reason))) << book.ErrorString().toStdString();
    }
}

} // namespace
