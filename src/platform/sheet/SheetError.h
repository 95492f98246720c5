#pragma once
#include <QString>

#include <stdexcept>

/// A spreadsheet operation that cannot be done (a sheet that does not exist, rows off the
/// sheet, a file that cannot be read or written), with its French explanation.
class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& message) : std::runtime_error(message.toStdString()), mMessage(message) {}
    QString message() const { return mMessage; }

private:
    QString mMessage;
};
