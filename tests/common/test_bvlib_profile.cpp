#include "common/BVLibProfile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(BVLibProfile, LineBreaksAndDollars)
{
    QTemporaryDir dir;
    TBVProfile p(dir.filePath("Profile.txt"));
    p.WriteString("COMPTABLE_ASSIGNATAIRE", "LE GESTIONNAIRE\r\nSignature");
    p.WriteString("EMPLOYEUR_ADRESSE", "Rue 1\nBP 12\rVille");  // line feed from a text widget
    p.WriteString("SS_AGENCE", "Prix 5$");
    EXPECT_EQ(p.Lines(), (QStringList{"COMPTABLE_ASSIGNATAIRE=LE GESTIONNAIRE$Signature",
                                      "EMPLOYEUR_ADRESSE=Rue 1$BP 12$Ville", "SS_AGENCE=Prix 5$"}));
    EXPECT_EQ(p.ReadString("COMPTABLE_ASSIGNATAIRE"), "LE GESTIONNAIRE\r\nSignature");
    EXPECT_EQ(p.ReadString("EMPLOYEUR_ADRESSE"), "Rue 1\r\nBP 12\r\nVille");
    EXPECT_EQ(p.ReadString("SS_AGENCE"), "Prix 5\r\n");  // a typed "$" is a line break

    ASSERT_TRUE(p.Save());
    EXPECT_EQ(ReadBytes(p.FilePath()), "COMPTABLE_ASSIGNATAIRE=LE GESTIONNAIRE$Signature\r\n"
                                       "EMPLOYEUR_ADRESSE=Rue 1$BP 12$Ville\r\nSS_AGENCE=Prix 5$\r\n");
    TBVProfile again(p.FilePath());
    EXPECT_EQ(again.ReadString("EMPLOYEUR_ADRESSE"), "Rue 1\r\nBP 12\r\nVille");
}

TEST(BVLibProfile, LookupWriteAndRemove)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Profile.txt");
    WriteBytes(path, "databasename=/data/DBBVPaye.mdb\r\n"
                     "; a comment line\r\n"
                     "USER_FAIT_A=  Oran \t\r\n"
                     "MAJORATION_IEP_MAX_ECHELON=abc\r\n"
                     "EMPLOYEUR_NOM=A=B\r\n");
    TBVProfile p(path);
    EXPECT_EQ(p.ReadString("DATABASENAME"), "/data/DBBVPaye.mdb");  // case ignored
    EXPECT_EQ(p.ReadString("user_fait_a"), "Oran");                 // read trimmed
    EXPECT_EQ(p.ReadString("EMPLOYEUR_NOM"), "A=B");                // name ends at the first "="
    EXPECT_EQ(p.ReadString("; a comment line"), "");                // lines without "=" are never found
    EXPECT_EQ(p.ReadString("ABSENT"), "");
    EXPECT_EQ(p.ReadInteger("MAJORATION_IEP_MAX_ECHELON", 12), 12);
    EXPECT_EQ(p.ReadInteger("ABSENT", 12), 12);

    p.WriteString("DATABASENAME", "/data/Autre.mdb");    // replaced in place, no second line
    p.WriteString("USER_FAIT_A", "");                     // removed
    p.WriteString("MAJORATION_IEP_MAX_ECHELON", " 10 ");  // stored as given, read trimmed
    p.WriteString("LAST_USERNAME", "admin");              // appended
    EXPECT_EQ(p.ReadInteger("MAJORATION_IEP_MAX_ECHELON", 12), 10);
    EXPECT_EQ(p.ReadString("USER_FAIT_A"), "");
    EXPECT_EQ(p.Lines(), (QStringList{"DATABASENAME=/data/Autre.mdb", "; a comment line",
                                      "MAJORATION_IEP_MAX_ECHELON= 10 ", "EMPLOYEUR_NOM=A=B",
                                      "LAST_USERNAME=admin"}));
    p.WriteString("NEVER_WRITTEN", "");  // removing an absent key changes nothing
    EXPECT_EQ(p.Lines().size(), 5);
}

TEST(BVLibProfile, CodePage1256RoundTripIsByteExact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Profile.txt");
    // "é" is 0xE9 and the Arabic letters sit in the upper half of code page 1256.
    const QByteArray bytes = "EMPLOYEUR_NOM=Direction de l'\xE9" "ducation\r\n"
                             "EMPLOYEUR_NOM_AR=\xE3\xCF\xED\xD1\xED\xC9 \xC7\xE1\xCA\xD1\xC8\xED\xC9\r\n"
                             "free text without equal sign\r\n";
    WriteBytes(path, bytes);
    {
        TBVProfile p(path);
        EXPECT_EQ(p.ReadString("EMPLOYEUR_NOM"), QStringLiteral("Direction de l'éducation"));
        EXPECT_EQ(p.ReadString("EMPLOYEUR_NOM_AR"), QStringLiteral("مديرية التربية"));
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(ReadBytes(path), bytes);
        p.WriteString("INSTITUTION_WILAYA_AR", QStringLiteral("وهران"));
    }  // the destructor saves
    EXPECT_EQ(ReadBytes(path), bytes + "INSTITUTION_WILAYA_AR=\xE6\xE5\xD1\xC7\xE4\r\n");

    // A file written with bare line feeds keeps them.
    const QByteArray unixBytes = "USER_FAIT_A=S\xE9tif\nLAST_USERNAME=a\n";
    WriteBytes(path, unixBytes);
    TBVProfile u(path);
    EXPECT_EQ(u.ReadString("USER_FAIT_A"), QStringLiteral("Sétif"));
    ASSERT_TRUE(u.Save());
    EXPECT_EQ(ReadBytes(path), unixBytes);
}

TEST(BVLibProfile, LettersTheCodePageLacksAreStoredFoldedAndReadBackAsStored)
{
    // Code page 1256 has é, è, à, ç, ô but no capital É, Ç, Ô, nor Ø or Ł: such a letter is
    // written as its plain letter, and the file reads back as written. Until the file is
    // written the value is the one given (a database path keeps naming its file).
    struct Case {
        QString typed;
        QString stored;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("Médéa").toUpper(), "MEDEA", "MEDEA"},
        {QStringLiteral("CITÉ MÉDEA"), "CITE MEDEA", "CITE MEDEA"},
        {QStringLiteral("Médéa"), QStringLiteral("Médéa"), "M\xE9" "d\xE9" "a"},
        {QStringLiteral("ÇA ÔTE ÀÎÏÙÛÜÈÊÂ"), "CA OTE AIIUUUEEA", "CA OTE AIIUUUEEA"},
        {QStringLiteral("Ørsted Łódź Æsir Straße"), "Orsted Lodz AEsir Strasse", "Orsted Lodz AEsir Strasse"},
        {QStringLiteral("وهران"), QStringLiteral("وهران"), "\xE6\xE5\xD1\xC7\xE4"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("Profile.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QFile::remove(path);
        TBVProfile p(path);
        p.WriteString("USER_FAIT_A", c.typed);
        EXPECT_EQ(p.ReadString("USER_FAIT_A"), c.typed);
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(ReadBytes(path), "USER_FAIT_A=" + c.bytes + "\r\n");
        EXPECT_EQ(TBVProfile(path).ReadString("USER_FAIT_A"), c.stored);
    }
}

TEST(BVLibProfile, NoEmptyFileIsCreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Profile.txt");
    {
        TBVProfile p(path);
        EXPECT_TRUE(p.Save());
        p.WriteString("SS_AGENCE", "");
    }
    EXPECT_FALSE(QFile::exists(path));

    // An existing file whose last key is removed is emptied, not kept stale.
    WriteBytes(path, "SS_AGENCE=x\r\n");
    {
        TBVProfile p(path);
        p.WriteString("SS_AGENCE", "");
    }
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(BVLibProfile, FailedSaveOverAFolderWritesNothing)
{
    QTemporaryDir dir;
    // The target is a folder: nothing is written and the folder stays.
    const QString folderPath = dir.filePath("AsFolder");
    ASSERT_TRUE(QDir(dir.path()).mkdir("AsFolder"));
    {
        TBVProfile p(folderPath);
        EXPECT_TRUE(p.Lines().isEmpty());
        p.WriteString("SS_AGENCE", "x");
        EXPECT_FALSE(p.Save());
    }
    EXPECT_TRUE(QFileInfo(folderPath).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());  // no stray temporary
}

TEST(BVLibProfile, FailedSaveInReadOnlyFolderKeepsTheFile)
{
    QTemporaryDir dir;
    const QString sub = dir.filePath("ro");
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    const QString path = sub + "/Profile.txt";
    WriteBytes(path, "SS_AGENCE=ancien\r\n");
    // A folder that takes no new file, for every user (root too, as under CI).
    bool saved = true;
    {
        ScopedImmutable locked(sub);
        if (!locked.IsSet())
            SKIP_UNLESS_UNDER_CI("the folder cannot be made unmodifiable here");
        TBVProfile p(path);
        p.WriteString("SS_AGENCE", "nouveau");
        saved = p.Save();
        p.WriteString("SS_AGENCE", "ancien");  // what the destructor saves
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), "SS_AGENCE=ancien\r\n");
    EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{"Profile.txt"});
}

// A write that fails half-way (here the file-size limit of the process, which holds for
// every user) leaves the previous file whole and no temporary beside it.
TEST(BVLibProfile, FailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Profile.txt");
    WriteBytes(path, "SS_AGENCE=ancien\r\n");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool savedOk = true;
    QByteArray after;
    QStringList files;
    {
        TBVProfile p(path);
        p.WriteString("SS_AGENCE", QString(20000, QLatin1Char('x')));
        savedOk = p.Save();
        after = ReadBytes(path);
        files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        p.WriteString("SS_AGENCE", "ancien");  // what the destructor saves
    }
    EXPECT_FALSE(savedOk);
    EXPECT_EQ(after, "SS_AGENCE=ancien\r\n");
    EXPECT_EQ(files, QStringList{"Profile.txt"});
}
