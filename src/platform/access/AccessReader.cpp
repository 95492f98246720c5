#include "platform/access/AccessReader.h"

#include "platform/db/Database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sqlite3.h>

// glib first: mdbtools.h includes it inside its extern "C" block, which breaks glib's C++ parts.
#include <glib.h>
#include <mdbtools.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{

constexpr int kSignatureOffset = 4;
constexpr int kVersionOffset = 0x14;
constexpr int kRowOffsetMask = 0x1fff;
constexpr int kProgressEvery = 256; // rows between two progress reports
constexpr qint64 kTextBindSize = 16384;
// Day 0 of Access dates; the whole part counts days from it, the fraction is the time of day.
const QDate kDayZero(1899, 12, 30);
// The range of Access dates: 01/01/100 to 31/12/9999.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958466.0;

/// A failed step, with the reason told to the operator.
struct ReadFailure {
    QString reason;
};

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString Quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

/// The format of a file from its first page: page size and name, empty name when unknown.
struct FileFormat {
    int pageSize = 0;
    QString name;
    bool jet3 = false;
};

FileFormat FormatOf(quint8 version)
{
    switch (version) {
    case MDB_VER_JET3:
        return {2048, QStringLiteral("Jet 3 (Access 97)"), true};
    case MDB_VER_JET4:
        return {4096, QStringLiteral("Jet 4 (Access 2000 à 2003)"), false};
    case MDB_VER_ACCDB_2007:
    case MDB_VER_ACCDB_2010:
    case MDB_VER_ACCDB_2013:
    case MDB_VER_ACCDB_2016:
    case MDB_VER_ACCDB_2019:
        return {4096, QStringLiteral("ACE (Access 2007 et suivants)"), false};
    default:
        return {};
    }
}

/// Checks what can be checked before libmdb reads the file: the signature, a known format,
/// a whole number of pages.
FileFormat CheckFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw ReadFailure{QStringLiteral("le fichier ne peut pas être lu (%1)").arg(f.errorString())};
    const QByteArray head = f.read(kVersionOffset + 4);
    if (!IsAccessFile(file) || head.size() < kVersionOffset + 4)
        throw ReadFailure{QStringLiteral("ce n'est pas un fichier Microsoft Access")};
    const FileFormat format = FormatOf(quint8(head[kVersionOffset]));
    if (format.name.isEmpty())
        throw ReadFailure{
            QStringLiteral("son format Access (version %1) est inconnu").arg(quint8(head[kVersionOffset]))};
    if (f.size() == format.pageSize)
        throw ReadFailure{QStringLiteral("le fichier est tronqué : il ne contient que sa page d'en-tête (%1 "
                                         "octets), sans la liste de ses tables ni aucune table")
                              .arg(f.size())};
    if (f.size() < 2 * format.pageSize || f.size() % format.pageSize != 0)
        throw ReadFailure{QStringLiteral("le fichier est tronqué : sa taille (%1 octets) n'est pas un nombre "
                                         "entier de pages de %2 octets")
                              .arg(f.size())
                              .arg(format.pageSize)};
    return format;
}

/// An open libmdb handle whose text comes as this reader wants it: Jet 3 text as its raw
/// bytes (decoded here from code page 1256), later formats as UTF-8 (whatever MDBICONV says).
class MdbFile
{
  public:
    MdbFile(const QString& file, bool jet3) : mJet3(jet3)
    {
        mMdb = mdb_open(QFile::encodeName(file).constData(), MDB_NOFLAGS);
        if (!mMdb)
            throw ReadFailure{QStringLiteral("la bibliothèque de lecture Access ne peut pas l'ouvrir")};
        mdb_iconv_close(mMdb);
        const char* to = jet3 ? "ISO-8859-1" : "UTF-8";
        const char* from = jet3 ? "ISO-8859-1" : "UTF-16LE";
        mMdb->iconv_in = iconv_open(to, from);
        mMdb->iconv_out = iconv_open(from, to);
        if (mMdb->iconv_in == iconv_t(-1) || mMdb->iconv_out == iconv_t(-1)) {
            mdb_close(mMdb);
            throw ReadFailure{QStringLiteral("la conversion de son texte n'est pas disponible")};
        }
    }
    ~MdbFile() { mdb_close(mMdb); }
    MdbFile(const MdbFile&) = delete;
    MdbFile& operator=(const MdbFile&) = delete;

    MdbHandle* Handle() const { return mMdb; }
    bool Jet3() const { return mJet3; }

    /// Text that libmdb produced (a name, a text or memo value).
    QString Text(const char* s) const
    {
        if (!s)
            return {};
        if (!mJet3)
            return QString::fromUtf8(s);
        QStringDecoder decode("windows-1256");
        return decode(QByteArrayView(s, qsizetype(std::strlen(s))));
    }

  private:
    MdbHandle* mMdb = nullptr;
    bool mJet3;
};

/// Frees what glib allocated.
struct GFree {
    void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree>;

struct TableDefFree {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

/// The SQLite type a column gets, after the Access type (its affinity keeps numbers as numbers).
QString ColumnType(const MdbColumn* col, bool jet3)
{
    switch (col->col_type) {
    case MDB_BOOL:
        return QStringLiteral("bit");
    case MDB_BYTE:
        return QStringLiteral("tinyint");
    case MDB_INT:
        return QStringLiteral("smallint");
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return QStringLiteral("integer");
    case MDB_MONEY:
        return QStringLiteral("currency");
    case MDB_FLOAT:
        return QStringLiteral("real");
    case MDB_DOUBLE:
        return QStringLiteral("double");
    case MDB_DATETIME:
        return QStringLiteral("datetime");
    case MDB_TEXT:
        return QStringLiteral("varchar(%1)").arg(jet3 ? col->col_size : col->col_size / 2);
    case MDB_MEMO:
        return QStringLiteral("longtext");
    case MDB_REPID:
        return QStringLiteral("guid");
    case MDB_NUMERIC:
        return QStringLiteral("decimal(%1,%2)").arg(col->col_prec).arg(col->col_scale);
    case MDB_BINARY:
        return QStringLiteral("varbinary(%1)").arg(col->col_size);
    default:
        return QStringLiteral("longbinary");
    }
}

/// "dd/mm/yyyy", with " hh:mm:ss" when the value carries a time. The whole part of an Access
/// date counts days from 30/12/1899 (negative before it); the fraction is the time of that day
/// whatever the sign.
QString DateText(double value)
{
    const double whole = std::trunc(value);
    int seconds = int(std::lround(std::fabs(value - whole) * 86400.0));
    QDate date = kDayZero.addDays(qint64(whole));
    if (seconds >= 86400) {
        date = date.addDays(1);
        seconds -= 86400;
    }
    QString text = StoredDateText(date);
    if (seconds > 0)
        text += QStringLiteral(" %1:%2:%3")
                    .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                    .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return text;
}

/// A single-precision value as the decimal number it was typed as (0.1, not 0.100000001).
double SingleValue(float f)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

template <typename T> T Raw(const unsigned char* page, int start)
{
    T value;
    std::memcpy(&value, page + start, sizeof value);
    return value;
}

/// The size every value of a fixed-size Access type takes; 0 for the types of varying size.
int FixedSizeOf(int type)
{
    switch (type) {
    case MDB_BOOL: // its value lives in the NULL flags; its definition still gives one byte
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX:
        return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
        return 8;
    case MDB_REPID:
        return 16;
    case MDB_NUMERIC:
        return 17;
    default:
        return 0;
    }
}

/// The definition of a table as the file keeps it, from its first page `page`: that page whole,
/// then each next one (named at byte 4 of the one before) after its 8-byte header, until
/// `need` bytes are there or the chain ends. Shorter when the chain ends first. The pages are
/// read through libmdb, which decodes those of an encoded file as it reads them.
QByteArray DefinitionBytes(MdbHandle* mdb, quint32 page, qsizetype need)
{
    constexpr int kMostPages = 64;
    const qsizetype pageSize = qsizetype(mdb->fmt->pg_size);
    QByteArray bytes;
    for (int n = 0; n < kMostPages && page != 0 && bytes.size() < need; ++n) {
        if (mdb_read_alt_pg(mdb, page) != pageSize)
            break;
        const QByteArray pageBytes(reinterpret_cast<const char*>(mdb->alt_pg_buf), pageSize);
        bytes += n == 0 ? pageBytes : pageBytes.mid(8);
        page = Raw<quint32>(mdb->alt_pg_buf, 4);
    }
    return bytes;
}

/// The name of a fixed-size Access type, as Access shows it.
QString FixedTypeName(int type)
{
    switch (type) {
    case MDB_BOOL:
        return QStringLiteral("oui/non");
    case MDB_BYTE:
        return QStringLiteral("octet");
    case MDB_INT:
        return QStringLiteral("entier");
    case MDB_LONGINT:
        return QStringLiteral("entier long");
    case MDB_MONEY:
        return QStringLiteral("monétaire");
    case MDB_FLOAT:
        return QStringLiteral("réel simple");
    case MDB_DOUBLE:
        return QStringLiteral("réel double");
    case MDB_DATETIME:
        return QStringLiteral("date/heure");
    case MDB_REPID:
        return QStringLiteral("identificateur de réplication");
    case MDB_NUMERIC:
        return QStringLiteral("décimal");
    default:
        return QString::number(type);
    }
}

/// Throws when the column definitions of `table` (its first page `page`) cannot be sound
/// (AccessColumnsFault). libmdb gives the columns sorted by number with their names, but not
/// every size as the file has it (a yes/no column's reads as 0): the sizes and the count of
/// columns the table records are taken from the definition itself.
void CheckColumns(const MdbFile& file, MdbTableDef* table, quint32 page,
                  const QString& name)
{
    const MdbFormatConstants* fmt = file.Handle()->fmt;
    const qsizetype first = fmt->tab_cols_start_offset + qsizetype(table->num_real_idxs) * fmt->tab_ridx_entry_size;
    const qsizetype need = first + qsizetype(table->num_cols) * fmt->tab_col_entry_size;
    const QByteArray raw = DefinitionBytes(file.Handle(), page, need);
    if (raw.size() < need)
        throw ReadFailure{QStringLiteral("la définition de la table %1 est illisible").arg(name)};
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    const int maxColumns = Raw<quint16>(bytes, fmt->tab_num_cols_offset - 4);
    // The size of each column as the file gives it, known by its number (its low byte) and type.
    std::vector<std::pair<std::pair<int, int>, int>> sizes;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const unsigned char* entry = bytes + first + qsizetype(i) * fmt->tab_col_entry_size;
        sizes.push_back({{int(entry[fmt->col_num_offset]), int(entry[0])}, Raw<quint16>(entry, fmt->col_size_offset)});
    }
    std::vector<AccessColumnDef> columns;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
        int size = col->col_size;
        for (auto& [key, stored] : sizes)
            if (key == std::pair(col->col_num & 0xff, col->col_type) && stored >= 0) {
                size = std::exchange(stored, -1);
                break;
            }
        columns.push_back({file.Text(col->name), col->col_num, col->col_type, size, col->is_fixed != 0,
                           col->fixed_offset});
    }
    const QString fault = AccessColumnsFault(columns, maxColumns);
    if (!fault.isEmpty())
        throw ReadFailure{QStringLiteral("la définition de la table %1 est endommagée (%2)").arg(name, fault)};
}

/// Reads the rows of one table and writes them into its SQLite copy.
class TableReader
{
  public:
    TableReader(const MdbFile& file, MdbTableDef* table, const QString& name, qint64 fileSize)
        : mFile(file), mMdb(file.Handle()), mTable(table), mName(name), mFileSize(fileSize)
    {
        for (unsigned i = 0; i < table->num_cols; ++i)
            mColumns.push_back(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i)));
    }

    QStringList ColumnNames() const
    {
        QStringList names;
        for (const MdbColumn* col : mColumns)
            names << mFile.Text(col->name);
        return names;
    }

    QString CreateStatement() const
    {
        QStringList columns;
        const QStringList names = ColumnNames();
        for (size_t i = 0; i < mColumns.size(); ++i)
            columns << Quoted(names[int(i)]) + QLatin1Char(' ') + ColumnType(mColumns[i], mFile.Jet3());
        return QStringLiteral("create table %1 (%2)").arg(Quoted(mName), columns.join(QStringLiteral(", ")));
    }

    /// Reads every row, handing each to `write`; `tick` after every row. Returns the rows read.
    template <typename Write, typename Tick> qint64 ReadRows(Write write, Tick tick)
    {
        mdb_rewind_table(mTable);
        std::vector<MdbField> fields(mColumns.size());
        std::vector<QVariant> values(mColumns.size());
        qint64 rows = 0;
        while (mdb_fetch_row(mTable)) {
            // The row just fetched, taken apart again for its NULL flags (libmdb's bound
            // values do not tell an empty text from a missing one).
            int start = 0;
            size_t size = 0;
            if (mTable->cur_row == 0 || mdb_find_row(mMdb, int(mTable->cur_row) - 1, &start, &size) != 0 ||
                mdb_crack_row(mTable, start & kRowOffsetMask, size, fields.data()) < 0)
                throw ReadFailure{
                    QStringLiteral("la ligne %1 de la table %2 est illisible").arg(rows + 1).arg(mName)};
            for (size_t i = 0; i < mColumns.size(); ++i) {
                const MdbField& field = fields[i];
                if (field.colnum < 0 || size_t(field.colnum) >= mColumns.size())
                    throw ReadFailure{
                        QStringLiteral("la ligne %1 de la table %2 est illisible").arg(rows + 1).arg(mName)};
                values[size_t(field.colnum)] = Value(mColumns[size_t(field.colnum)], field, rows + 1);
            }
            write(values);
            ++rows;
            tick(rows);
        }
        return rows;
    }

  private:
    [[noreturn]] void Damaged(const MdbColumn* col, qint64 row, const QString& what) const
    {
        throw ReadFailure{QStringLiteral("la valeur de la colonne %1 à la ligne %2 de la table %3 %4")
                              .arg(mFile.Text(col->name))
                              .arg(row)
                              .arg(mName, what)};
    }

    QVariant Value(MdbColumn* col, const MdbField& field, qint64 row)
    {
        const unsigned char* page = mMdb->pg_buf;
        const int start = field.start;
        const int size = field.siz;
        if (col->col_type == MDB_BOOL)
            return field.is_null ? 0 : 1; // a yes/no value lives in the NULL flags
        if (field.is_null)
            return QVariant();
        auto need = [&](int bytes) {
            if (size < bytes || start < 0 || start + bytes > int(mMdb->fmt->pg_size))
                Damaged(col, row, QStringLiteral("est tronquée"));
        };
        switch (col->col_type) {
        case MDB_BYTE:
            need(1);
            return int(page[start]);
        case MDB_INT:
            need(2);
            return int(Raw<qint16>(page, start));
        case MDB_LONGINT:
        case MDB_COMPLEX:
            need(4);
            return int(Raw<qint32>(page, start));
        case MDB_MONEY:
            need(8);
            return double(Raw<qint64>(page, start)) / 10000.0; // exact integer, one rounding
        case MDB_FLOAT:
            need(4);
            return SingleValue(Raw<float>(page, start));
        case MDB_DOUBLE:
            need(8);
            return Raw<double>(page, start);
        case MDB_DATETIME: {
            need(8);
            const double value = Raw<double>(page, start);
            if (!std::isfinite(value) || value < kFirstDay || value >= kLastDay)
                Damaged(col, row, QStringLiteral("n'est pas une date (%1)").arg(value));
            return DateText(value);
        }
        case MDB_NUMERIC: {
            need(17);
            GText text(mdb_numeric_to_string(mMdb, start, col->col_scale, col->col_prec));
            bool ok = false;
            const double value = QString::fromLatin1(text.get()).toDouble(&ok);
            if (!ok)
                Damaged(col, row, QStringLiteral("n'est pas un nombre"));
            return value;
        }
        case MDB_TEXT: {
            mdb_set_bind_size(mMdb, kTextBindSize);
            GText text(mdb_col_to_string(mMdb, mMdb->pg_buf, start, MDB_TEXT, size));
            return mFile.Text(text.get());
        }
        case MDB_MEMO:
            return Memo(col, start, size, row);
        case MDB_OLE:
            return Ole(col, start, size, row);
        case MDB_REPID: {
            need(16);
            GText text(mdb_uuid_to_string(mMdb->pg_buf, start));
            return QString::fromLatin1(text.get());
        }
        default: // binary values, and kinds of column this reader does not know: their bytes
            need(0);
            return QByteArray(reinterpret_cast<const char*>(page + start), size);
        }
    }

    /// Length announced by the header of a memo or OLE value.
    qint64 LongValueLength(const MdbColumn* col, int start, int size, qint64 row) const
    {
        if (size < MDB_MEMO_OVERHEAD)
            Damaged(col, row, QStringLiteral("est tronquée"));
        const qint64 length = Raw<quint32>(mMdb->pg_buf, start) & 0x3fffffff;
        if (length > mFileSize)
            Damaged(col, row, QStringLiteral("annonce %1 octets, plus que le fichier").arg(length));
        return length;
    }

    QVariant Memo(const MdbColumn* col, int start, int size, qint64 row)
    {
        const qint64 length = LongValueLength(col, start, size, row);
        // Room for the longest decoding: compressed Unicode doubles, UTF-8 takes up to 3 bytes
        // for 2.
        mdb_set_bind_size(mMdb, size_t(std::max<qint64>(kTextBindSize, 3 * length + 16)));
        GText text(mdb_col_to_string(mMdb, mMdb->pg_buf, start, MDB_MEMO, size));
        const size_t got = std::strlen(text.get());
        // libmdb gives an empty text for pages it cannot find; Jet 3 text keeps its length.
        if ((length > 0 && got == 0) || (mFile.Jet3() && qint64(got) != length))
            Damaged(col, row, QStringLiteral("est incomplète (%1 octets lus sur %2)").arg(got).arg(length));
        return mFile.Text(text.get());
    }

    QVariant Ole(MdbColumn* col, int start, int size, qint64 row)
    {
        const qint64 length = LongValueLength(col, start, size, row);
        char header[MDB_MEMO_OVERHEAD];
        std::memcpy(header, mMdb->pg_buf + start, MDB_MEMO_OVERHEAD);
        std::vector<char> chunk(size_t(2 * MDB_PGSIZE));
        col->bind_ptr = chunk.data();
        col->cur_value_start = start;
        col->cur_value_len = size;
        QByteArray bytes;
        size_t got = mdb_ole_read(mMdb, col, header, chunk.size());
        while (got > 0) {
            bytes.append(chunk.data(), qsizetype(got));
            if (bytes.size() > length) // a chain of pages that loops or overruns the value
                break;
            got = mdb_ole_read_next(mMdb, col, header);
        }
        col->bind_ptr = nullptr;
        if (bytes.size() != length)
            Damaged(col, row,
                    QStringLiteral("est incomplète (%1 octets lus sur %2)").arg(bytes.size()).arg(length));
        return bytes;
    }

    const MdbFile& mFile;
    MdbHandle* mMdb;
    MdbTableDef* mTable;
    QString mName;
    qint64 mFileSize;
    std::vector<MdbColumn*> mColumns;
};

/// Binds a value to a prepared statement: numbers as numbers, text as UTF-8, bytes as a blob.
void Bind(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        sqlite3_bind_int(stmt, index, value.toInt());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        sqlite3_bind_null(stmt, index);
    }
}

/// The insert statement of one table, prepared once.
class Inserter
{
  public:
    Inserter(Database& db, const QString& table, int columns)
    {
        QStringList marks;
        for (int i = 1; i <= columns; ++i)
            marks << QStringLiteral("?%1").arg(i);
        const QByteArray sql = QStringLiteral("insert into %1 values (%2)")
                                   .arg(Quoted(table), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        mDb = db.Handle();
        if (sqlite3_prepare_v2(mDb, sql.constData(), -1, &mStmt, nullptr) != SQLITE_OK)
            throw ReadFailure{QStringLiteral("la copie de travail refuse la table %1 (%2)")
                                  .arg(table, QString::fromUtf8(sqlite3_errmsg(mDb)))};
    }
    ~Inserter() { sqlite3_finalize(mStmt); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    void Insert(const std::vector<QVariant>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            Bind(mStmt, int(i) + 1, values[i]);
        const int rc = sqlite3_step(mStmt);
        sqlite3_reset(mStmt);
        if (rc != SQLITE_DONE)
            throw ReadFailure{QStringLiteral("la copie de travail n'a pas pu être écrite (%1)")
                                  .arg(QString::fromUtf8(sqlite3_errstr(rc)))};
    }

  private:
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mStmt = nullptr;
};

/// The user tables of the file, in the order of its catalogue.
std::vector<MdbCatalogEntry*> UserTables(MdbHandle* mdb)
{
    const QString unreadable =
        QStringLiteral("la liste de ses tables est illisible : le fichier est endommagé, ou "
                       "chiffré par un mot de passe que cette lecture ne sait pas ouvrir");
    if (!mdb_read_catalog(mdb, MDB_ANY))
        throw ReadFailure{unreadable};
    std::vector<MdbCatalogEntry*> tables;
    unsigned announced = 0;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            tables.push_back(entry);
        if (std::strcmp(entry->object_name, "MSysObjects") == 0) {
            std::unique_ptr<MdbTableDef, TableDefFree> objects(mdb_read_table(entry));
            announced = objects ? objects->num_rows : 0;
        }
    }
    // A catalogue cut short (pages missing at the end of the file) would hide tables.
    if (announced != mdb->num_catalog)
        throw ReadFailure{unreadable};
    // A catalogue whose pages were lost reads as one without tables.
    if (tables.empty())
        throw ReadFailure{QStringLiteral("sa liste de tables ne contient aucune table de données : le fichier "
                                         "est endommagé ou vide")};
    return tables;
}

void ReadInto(const QString& accessFile, Database& target, const AccessProgressFn& progress)
{
    const FileFormat format = CheckFile(accessFile);
    const qint64 fileSize = QFileInfo(accessFile).size();
    MdbFile file(accessFile, format.jet3);
    MdbHandle* mdb = file.Handle();

    struct Table {
        std::unique_ptr<MdbTableDef, TableDefFree> def;
        QString name;
    };
    std::vector<Table> tables;
    AccessReadProgress state;
    for (MdbCatalogEntry* entry : UserTables(mdb)) {
        const QString name = file.Text(entry->object_name);
        std::unique_ptr<MdbTableDef, TableDefFree> def(mdb_read_table(entry));
        if (!def || !mdb_read_columns(def.get()))
            throw ReadFailure{QStringLiteral("la définition de la table %1 est illisible").arg(name)};
        CheckColumns(file, def.get(), quint32(entry->table_pg), name);
        state.totalRows += def->num_rows;
        tables.push_back({std::move(def), name});
    }
    state.tables = int(tables.size());

    Transaction transaction(target);
    for (Table& table : tables) {
        ++state.table;
        state.tableName = table.name;
        state.tableRows = table.def->num_rows;
        if (progress)
            progress(state);
        TableReader reader(file, table.def.get(), table.name, fileSize);
        try {
            target.Execute(reader.CreateStatement());
        } catch (const DbError& e) {
            throw ReadFailure{
                QStringLiteral("la table %1 n'a pas pu être créée dans la copie de travail (%2)")
                    .arg(table.name, e.message())};
        }
        Inserter insert(target, table.name, int(reader.ColumnNames().size()));
        const qint64 before = state.rows;
        const qint64 rows =
            reader.ReadRows([&insert](const std::vector<QVariant>& values) { insert.Insert(values); },
                            [&](qint64 read) {
                                // A chain of pages that loops would give rows without end.
                                if (read > qint64(table.def->num_rows))
                                    throw ReadFailure{QStringLiteral("la table %1 annonce %2 lignes mais en "
                                                                     "donne davantage : le fichier est endommagé")
                                                          .arg(table.name)
                                                          .arg(table.def->num_rows)};
                                if (read % kProgressEvery == 0 && progress) {
                                    state.rows = before + read;
                                    progress(state);
                                }
                            });
        state.rows = before + rows;
        // A page that cannot be read ends libmdb's walk early: the count the table keeps tells.
        if (rows != qint64(table.def->num_rows))
            throw ReadFailure{
                QStringLiteral("la table %1 annonce %2 lignes mais %3 ont pu être lues : le fichier "
                               "est endommagé")
                    .arg(table.name)
                    .arg(table.def->num_rows)
                    .arg(rows)};
        if (progress)
            progress(state);
    }
    try {
        transaction.Commit();
    } catch (const DbError& e) {
        throw ReadFailure{
            QStringLiteral("la copie de travail n'a pas pu être enregistrée (%1)").arg(e.message())};
    }
}

} // namespace

QString AccessColumnsFault(const std::vector<AccessColumnDef>& columns, int maxColumns)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        const AccessColumnDef& c = columns[i];
        if (c.number < 0 || c.number >= maxColumns)
            return QStringLiteral("la colonne %1 porte le numéro %2, hors des %3 colonnes que la table compte")
                .arg(c.name)
                .arg(c.number)
                .arg(std::max(maxColumns, 0));
        for (size_t j = 0; j < i; ++j)
            if (columns[j].number == c.number)
                return QStringLiteral("les colonnes %1 et %2 portent le même numéro %3")
                    .arg(columns[j].name, c.name)
                    .arg(c.number);
        const int size = FixedSizeOf(c.type);
        if (size > 0 && c.size != size)
            return QStringLiteral("la colonne %1, de type %2, occupe %3 octets au lieu de %4")
                .arg(c.name, FixedTypeName(c.type))
                .arg(c.size)
                .arg(size);
        // A yes/no value takes no room in the fixed part of the rows.
        if (!c.fixed || c.type == MDB_BOOL)
            continue;
        for (size_t j = 0; j < i; ++j) {
            const AccessColumnDef& o = columns[j];
            if (o.fixed && o.type != MDB_BOOL && c.fixedOffset < o.fixedOffset + o.size &&
                o.fixedOffset < c.fixedOffset + c.size)
                return QStringLiteral("les colonnes %1 et %2 occupent les mêmes octets des lignes")
                    .arg(o.name, c.name);
        }
    }
    return {};
}

bool IsAccessFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(kSignatureOffset + 15);
    const QByteArray signature = head.mid(kSignatureOffset);
    return signature == "Standard Jet DB" || signature == "Standard ACE DB";
}

bool ReadAccessDatabase(const QString& accessFile, const QString& targetFile,
                        const AccessProgressFn& progress, QString* error)
{
    if (QFileInfo::exists(targetFile) || QFileInfo(targetFile).isSymLink()) {
        if (error)
            *error = QStringLiteral("la copie de travail %1 existe déjà").arg(Native(targetFile));
        return false;
    }
    try {
        {
            Database target;
            QString reason;
            if (!target.Create(targetFile, &reason))
                throw ReadFailure{QStringLiteral("la copie de travail %1 n'a pas pu être créée (%2)")
                                      .arg(Native(targetFile), reason)};
            ReadInto(accessFile, target, progress);
        }
        return true;
    } catch (const ReadFailure& failure) {
        QFile::remove(targetFile);
        if (error)
            *error = failure.reason;
        return false;
    } catch (const DbError& e) {
        QFile::remove(targetFile);
        if (error)
            *error = e.message();
        return false;
    }
}
