#pragma once
#include "common/Prompter.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>

/// Records every message and question; answers questions from a queue (else the default).
class RecordingPrompter : public Prompter {
public:
    struct Entry {
        MsgIcon icon;
        QString title;
        QString text;
        MsgButtons buttons;
    };
    MsgAnswer Ask(MsgIcon icon, const QString& title, const QString& text, MsgButtons buttons,
                  MsgAnswer defaultAnswer) override;
    /// Queues the answer to the next question.
    void Answer(MsgAnswer a) { mAnswers.push_back(a); }
    QStringList Texts() const;
    std::vector<Entry> entries;

private:
    std::deque<MsgAnswer> mAnswers;
};

/// Installs a RecordingPrompter for one test.
class PrompterGuard {
public:
    PrompterGuard() : mScope(prompter) {}
    RecordingPrompter prompter;
private:
    ScopedPrompter mScope;
};

/// Folder of the built program (where DBModele.new and the data files are laid).
QString BinDir();
/// Path of a fixture file under tests/data.
QString TestDataPath(const QString& name);
/// Path of the template database of the build.
QString TemplateDatabasePath();
/// Copies the template database into `dir` under `name`; returns the copy's path.
QString CopyTemplateDatabase(const QTemporaryDir& dir, const QString& name = QStringLiteral("DBTest.mdb"));
