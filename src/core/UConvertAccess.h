#pragma once
// The payroll databases that offices keep in Microsoft Access files: read into a SQLite working
// database, which the conversion then carries over into a fresh copy of the template (the
// current version as it is, the earlier ones as their upgrade says). The result takes the
// Access file's name; the Access file stays beside it, unchanged, as its next ".bak." copy.
// All or nothing: a file that cannot be read or converted leaves everything as it was and the
// operator is told why.
#include "platform/access/AccessReader.h"

#include <QString>

#include <memory>

class QTemporaryDir;

/// Whether `file` is a Microsoft Access database (by its signature, not its name).
bool IsAccessDatabase(const QString& file);

/// One Access file on its way to becoming a payroll database of the current version.
/// While it lives, a note in the program's databases folder naming a working folder made
/// elsewhere, so that the next start removes the folder if this run is stopped.
class WorkingFolderNote
{
  public:
    explicit WorkingFolderNote(const QString& workingFolder);
    ~WorkingFolderNote();
    WorkingFolderNote(const WorkingFolderNote&) = delete;
    WorkingFolderNote& operator=(const WorkingFolderNote&) = delete;

  private:
    QString mNote;
};

class TAccessConversion
{
  public:
    /// `target` is where the converted database will go (the Access file itself when empty):
    /// the messages and the file of rows left out name its backup.
    explicit TAccessConversion(QString accessFile, QString target = {});
    ~TAccessConversion();
    TAccessConversion(const TAccessConversion&) = delete;
    TAccessConversion& operator=(const TAccessConversion&) = delete;

    /// Reads the Access file into a working database, in a private folder made inside
    /// `workFolder` (removed with this object, or at once when the reading fails), by the
    /// separate reading program (ReadAccessDatabaseApart, within `Limits()`). Progress: the
    /// tables and rows read, through the conversion's progress display, whose cancel button
    /// stops the reading. False when the file was not read (the operator was told).
    bool Read(const QString& workFolder);
    /// The limits of the reading (memory, time without progress, the reading program).
    AccessReadLimits& Limits() { return mLimits; }
    /// Converts `workingFile` (the database Read made, or one shaped like it) from `templateFile`:
    /// the current version's tables carried over as they are, an earlier version's as its upgrade
    /// says. False when it is no payroll database of a known version or the conversion failed
    /// (the operator was told; the Access file is untouched).
    bool Convert(const QString& workingFile, const QString& templateFile);
    /// Read, then Convert.
    bool ReadAndConvert(const QString& workFolder, const QString& templateFile);

    /// The database Read made (converted in place by Convert).
    QString WorkingFile() const { return mWorkingFile; }

    /// Copies the Access file beside `target` as target's first free ".bak.N" (when `target` is
    /// the Access file itself, the backup is that very file, linked under the new name where the
    /// disk allows). Returns the backup's name, empty when it could not be written (told). The
    /// file of the rows the conversion left out, if any, goes beside that backup.
    QString KeepAccessFile(const QString& target);
    /// Puts the converted database at `target` (replaced in one step) after KeepAccessFile.
    /// False when it could not (told); then nothing changed.
    bool Install(const QString& target);

  private:
    void Fail(const QString& reason) const;
    void KeepLeftOutRows(const QString& backup) const;

    QString mAccessFile;
    QString mTarget;
    QString mWorkingFile;
    QString mWorkingBackup;  // where the conversion kept the working database's former state
    std::unique_ptr<QTemporaryDir> mFolder;
    std::unique_ptr<WorkingFolderNote> mFolderNote;
    AccessReadLimits mLimits;
};

/// Removes from `folder` the working folders that a reading of an Access file stopped in the
/// middle (the program killed, the machine off) left there, with the copies they hold: the
/// hidden folders named as TAccessConversion::Read names them, and those that the notes of
/// `folder` name (WorkingFolderNote), nothing else. Read does it before it starts; the program
/// at start in its usual folders.
void RemoveStaleAccessConversions(const QString& folder);

/// Converts the Access file `accessFile` in place into a payroll database of the current version
/// (template `templateFile`); the Access file becomes its ".bak.N". False when it was not
/// converted; the operator was told why and nothing changed.
bool ConvertAccessDatabase(const QString& accessFile, const QString& templateFile);
