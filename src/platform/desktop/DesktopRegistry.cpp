/*
 * Reads and writes single named values in a QSettings store: the application's default store, or
 * an INI file at the given path.
 */
#include "platform/desktop/DesktopRegistry.h"

#include <QSettings>

#include <memory>

namespace {

// A new store is opened for each call; only the path is kept between calls.
std::unique_ptr<QSettings> OpenStore(const QString& filePath)
{
    if (!filePath.isEmpty())
        return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    return std::make_unique<QSettings>();
}

} // namespace

DesktopRegistry::DesktopRegistry(const QString& filePath) : mFilePath(filePath) {}

QVariant DesktopRegistry::Read(const QString& name) const
{
    return OpenStore(mFilePath)->value(name);
}

bool DesktopRegistry::Write(const QString& name, const QVariant& value)
{
    auto store = OpenStore(mFilePath);
    store->setValue(name, value);
    // The value is synced at once, so status() reports a failed write to the caller.
    store->sync();
    return store->status() == QSettings::NoError;
}
