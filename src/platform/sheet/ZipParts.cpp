/*
 * Holds the named parts of a zip package in memory, in archive order, and turns them into bytes
 * and back with libzip. Read fills the list from archive bytes in two passes: it checks every
 * announced size first, then reads each part in bounded pieces. Callers then change parts through
 * Part, SetPart and RemovePart. Write compresses the list into a new archive held in memory. All
 * lookups go through Find, a linear search for an exact, case-sensitive name that returns the
 * first match.
 */
#include "platform/sheet/ZipParts.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString ZipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

bool ZipParts::Read(const QByteArray& bytes, QString& error)
{
    mParts.clear();
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &ze);
    if (!source) {
        error = ZipErrorText(&ze);
        zip_error_fini(&ze);
        return false;
    }
    // The archive takes over `source` only once it opens, so on failure the source is freed by
    // hand. After that, ArchiveCloser discards this read-only archive on every return path.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze));
    if (!archive) {
        zip_source_free(source);
        error = ZipErrorText(&ze);
        zip_error_fini(&ze);
        return false;
    }
    zip_error_fini(&ze);

    // The announced sizes first, before anything is allocated for them.
    struct Entry {
        zip_uint64_t index;
        QString name;
        zip_uint64_t size;
    };
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE)) {
            error = QString::fromLocal8Bit(zip_strerror(archive.get()));
            return false;
        }
        const QString name = QString::fromUtf8(st.name);
        // Folders hold no data, so they are left out of the list and of the total.
        if (name.endsWith(QLatin1Char('/')))
            continue;  // a folder entry
        if (st.size > zip_uint64_t(MaxPartBytes)) {
            error = QStringLiteral("la partie « %1 » annonce %2 octets, bien plus qu'un modèle n'en contient "
                                   "(%3 Mo au plus)")
                        .arg(name)
                        .arg(st.size)
                        .arg(MaxPartBytes >> 20);
            return false;
        }
        total += st.size;  // at most 2^26 per entry: no wrap for any number of entries
        entries.push_back({zip_uint64_t(i), name, st.size});
    }
    // Deflate expands a stream at most 1032 times; stored parts not at all.
    constexpr zip_uint64_t MaxExpansion = 1032;
    // Two caps apply. Example: a 10,000-byte archive may announce at most 10,320,000 bytes in all,
    // and any archive at most 256 MiB.
    if (total > zip_uint64_t(MaxTotalBytes) || total > zip_uint64_t(bytes.size()) * MaxExpansion) {
        error = QStringLiteral("ses parties annoncent %1 octets en tout, bien plus que l'archive de %2 octets "
                               "ne peut en contenir")
                    .arg(total)
                    .arg(bytes.size());
        return false;
    }

    constexpr zip_uint64_t PieceBytes = 64 * 1024;
    std::vector<char> piece(PieceBytes);
    for (const Entry& entry : entries) {
        zip_file_t* file = zip_fopen_index(archive.get(), entry.index, 0);
        if (!file) {
            error = QString::fromLocal8Bit(zip_strerror(archive.get()));
            return false;
        }
        // One byte past the announced size is asked for, to see a part that holds more.
        QByteArray data;
        zip_uint64_t read = 0;
        zip_int64_t got = 0;
        // Trace for a part announcing 100 bytes. The first request is min(65536, 101) = 101. If it
        // returns 100, then read = 100 and the bytes are kept, and the next request asks for 1
        // byte and gets 0. If it returns 101 instead, the loop stops before appending, and the
        // check below refuses the part.
        while (read <= entry.size) {
            // Never asks for more than one byte past what remains, so `data` never grows beyond
            // the announced size.
            got = zip_fread(file, piece.data(), std::min(PieceBytes, entry.size + 1 - read));
            if (got <= 0)
                break;
            read += zip_uint64_t(got);
            if (read > entry.size)
                break;
            data.append(piece.data(), qsizetype(got));
        }
        zip_fclose(file);
        if (read > entry.size) {
            error = QStringLiteral("la partie « %1 » contient plus que les %2 octets qu'elle annonce")
                        .arg(entry.name)
                        .arg(entry.size);
            return false;
        }
        // A negative count is a read error from libzip; fewer bytes than announced means a
        // truncated part.
        if (got < 0 || read != entry.size) {
            error = QStringLiteral("partie « %1 » illisible").arg(entry.name);
            return false;
        }
        // Parts are kept in archive order, so Write gives them back in the same order.
        mParts.emplace_back(entry.name, data);
    }
    return true;
}

QByteArray ZipParts::Write(QString& error) const
{
    zip_error_t ze;
    zip_error_init(&ze);
    // An empty, growable memory source that the new archive is written into.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buffer) {
        error = ZipErrorText(&ze);
        zip_error_fini(&ze);
        return {};
    }
    // Keep the buffer alive after the archive is closed, to read the result from it.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (!archive) {
        error = ZipErrorText(&ze);
        zip_error_fini(&ze);
        zip_source_free(buffer);
        zip_source_free(buffer);
        return {};
    }
    zip_error_fini(&ze);
    for (const auto& [name, data] : mParts) {
        // With freep 0 the source points into the stored QByteArray without owning it, so `mParts`
        // must stay unchanged until zip_close has written everything.
        zip_source_t* part = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = part ? zip_file_add(archive, utf8.constData(), part, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add took no ownership when it failed, so the part source is still ours to
            // free.
            if (part)
                zip_source_free(part);
            error = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            zip_source_free(buffer);
            return {};
        }
        // The fastest deflate: a large statement's sheet is tens of megabytes of XML.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // All compression and writing happen here. On failure the archive stays open and must be
    // discarded.
    if (zip_close(archive) != 0) {
        error = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return {};
    }
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    // The buffer is reopened for reading, and its stat gives the size of the finished archive.
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t got = zip_source_read(buffer, out.data(), st.size);
        zip_source_close(buffer);
        if (got < 0 || zip_uint64_t(got) != st.size) {
            out.clear();
            error = QStringLiteral("archive incomplète");
        }
    } else {
        error = QStringLiteral("archive illisible après écriture");
    }
    zip_source_free(buffer);
    return out;
}

qsizetype ZipParts::Find(const QString& name) const
{
    for (size_t i = 0; i < mParts.size(); ++i)
        if (mParts[i].first == name)
            return qsizetype(i);
    return -1;
}

QByteArray ZipParts::Part(const QString& name) const
{
    const qsizetype i = Find(name);
    return i < 0 ? QByteArray() : mParts[size_t(i)].second;
}

// A replaced part keeps its position in the list; a new name goes last.
void ZipParts::SetPart(const QString& name, const QByteArray& data)
{
    const qsizetype i = Find(name);
    if (i < 0)
        mParts.emplace_back(name, data);
    else
        mParts[size_t(i)].second = data;
}

void ZipParts::RemovePart(const QString& name)
{
    const qsizetype i = Find(name);
    // Later parts move up one place, so their order is kept.
    if (i >= 0)
        mParts.erase(mParts.begin() + i);
}

std::vector<QString> ZipParts::Names() const
{
    std::vector<QString> out;
    out.reserve(mParts.size());
    for (const auto& part : mParts)
        out.push_back(part.first);
    return out;
}
