#include "platform/sheet/ZipParts.h"

#include <zip.h>

#include <memory>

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
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze));
    if (!archive) {
        zip_source_free(source);
        error = ZipErrorText(&ze);
        zip_error_fini(&ze);
        return false;
    }
    zip_error_fini(&ze);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE)) {
            error = QString::fromLocal8Bit(zip_strerror(archive.get()));
            return false;
        }
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/')))
            continue;  // a folder entry
        zip_file_t* file = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!file) {
            error = QString::fromLocal8Bit(zip_strerror(archive.get()));
            return false;
        }
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, data.data(), st.size);
        zip_fclose(file);
        if (got < 0 || zip_uint64_t(got) != st.size) {
            error = QStringLiteral("partie « %1 » illisible").arg(name);
            return false;
        }
        mParts.emplace_back(name, data);
    }
    return true;
}

QByteArray ZipParts::Write(QString& error) const
{
    zip_error_t ze;
    zip_error_init(&ze);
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
        zip_source_t* part = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = part ? zip_file_add(archive, utf8.constData(), part, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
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
    if (zip_close(archive) != 0) {
        error = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return {};
    }
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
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
