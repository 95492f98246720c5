#pragma once
// The program's per-user registry values (stands in for the program's key under the
// current user), kept with QSettings under the organisation and application names.
#include <QString>
#include <QVariant>

class DesktopRegistry {
public:
    /// The program's own settings; a file path gives a separate store (tests).
    explicit DesktopRegistry(const QString& filePath = QString());
    /// The value, or an invalid QVariant when absent.
    QVariant Read(const QString& name) const;
    /// Writes the value at once; false when the store cannot be written.
    bool Write(const QString& name, const QVariant& value);

private:
    QString mFilePath;
};
