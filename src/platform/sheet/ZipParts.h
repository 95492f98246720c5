#pragma once
// The parts of a zip package (an .xlsx file), in their stored order.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class ZipParts {
public:
    /// Bounds of an archive read: far above any workbook template (their largest part is a
    /// few hundred kilobytes), far below what would strain the workbench.
    static constexpr qint64 MaxPartBytes = qint64(64) << 20;
    static constexpr qint64 MaxTotalBytes = qint64(256) << 20;

    /// Reads every file of the zip archive held in `bytes`; false with `error` set when it
    /// is not a readable archive. Before anything is read, an archive is refused when a part
    /// announces more than MaxPartBytes, or all of them more than MaxTotalBytes or more than
    /// the archive could hold compressed. A part is read in pieces and refused as soon as it
    /// holds more than it announces (or less): the announced sizes are never trusted.
    bool Read(const QByteArray& bytes, QString& error);
    /// The archive of the parts, compressed; empty with `error` set on failure.
    QByteArray Write(QString& error) const;

    bool Contains(const QString& name) const { return Find(name) >= 0; }
    QByteArray Part(const QString& name) const;
    /// Replaces a part, or adds it at the end.
    void SetPart(const QString& name, const QByteArray& data);
    void RemovePart(const QString& name);
    std::vector<QString> Names() const;

private:
    qsizetype Find(const QString& name) const;
    std::vector<std::pair<QString, QByteArray>> mParts;
};
