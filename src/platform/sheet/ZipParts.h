#pragma once
// The parts of a zip package (an .xlsx file), in their stored order.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class ZipParts {
public:
    /// Reads every file of the zip archive held in `bytes`; false with `error` set when it
    /// is not a readable archive.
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
