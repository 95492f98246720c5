// The options window over a settings file of its own, and the configuration presets of a
// config folder of their own over a copy of the template database.
#include "../core/test_exportconfig_fixture.h"
#include "../core/test_udb_fixture.h"

#include "common/BVLibProfile.h"
#include "workbench/UFConfigDefault.h"
#include "workbench/UFOptions.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Replaces the file's contents with the given bytes. ASSERT_TRUE inside a void helper returns from
// the helper only, so a failed open marks the test failed but the caller goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

/// Pictures of the windows, written only on request: VELMORA_SCREENSHOTS=<folder>.
void Screenshot(QWidget& window, const QString& name)
{
    // When the variable is unset or empty, the window is neither shown nor grabbed, so ordinary
    // runs write no pictures and add no expectation here.
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty()) {
        window.show();
        EXPECT_TRUE(window.grab().save(QDir(folder).filePath(name)));
    }
}

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one in the checks that use it.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---------------------------------------------------------------------------------------------
// Options

class OptionsTest : public ::testing::Test {
protected:
    // Each test has its own settings file in its own temporary folder; tests that never write it
    // start the window over a file that does not exist.
    QString ProfilePath() const { return mDir.filePath(QStringLiteral("Profile.txt")); }
    // Removed with its contents when the fixture is destroyed, so no test sees another test's
    // settings file.
    QTemporaryDir mDir;
    // Records the messages the window shows, which the tests count and read through its prompter's
    // entries.
    PrompterGuard mPrompts;
};

TEST_F(OptionsTest, AcceptWritesEverySettingAndTheIncreaseAsShown)
{
    struct Case {
        const char* stored;
        const char* shown;
        const char* written;
    };
    // Each case gives the stored increase, what the list shows and what accepting writes. A stored
    // 10 or 12 is kept as it is, while an absent key and a stored 11 both show and write 12, so
    // the file ends up holding what the window showed.
    const Case cases[] = {{"10", "10", "10"}, {nullptr, "12", "12"}, {"12", "12", "12"}, {"11", "12", "12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        // The accountant line holds a $ where the memo shows a line break, and the Arabic name is
        // stored as raw bytes that the window must show as the text checked below; the increase
        // key is added only when the case stores one.
        QByteArray text = "COMPTABLE_ASSIGNATAIRE=P/LE DIRECTEUR$ET PAR DELEGATION\r\nEMPLOYEUR_NOM_AR=\xe3\xcf\xed\xd1\xed\xc9\r\n";
        if (c.stored)
            text += QByteArray("MAJORATION_IEP_MAX_ECHELON=") + c.stored + "\r\n";
        WriteFile(ProfilePath(), text);
        TBVProfile profile(ProfilePath());
        TFOptions form(profile);
        EXPECT_EQ(form.CBMajoration->currentText(), QLatin1String(c.shown));
        EXPECT_EQ(form.MemoComptable->toPlainText(), QStringLiteral("P/LE DIRECTEUR\nET PAR DELEGATION"));
        EXPECT_EQ(form.EditNomAr->text(), QStringLiteral("مديرية"));
        Screenshot(form, QStringLiteral("options.png"));
        form.EditSSAgence->setText(QStringLiteral("AGENCE DE BLIDA"));
        form.EditAdresse->setText(QStringLiteral("12, rue des Martyrs"));
        // Accepting writes the whole profile: the two fields typed just above as well as those
        // left untouched.
        form.BtnAccepter->click();
        EXPECT_TRUE(form.Accepted());

        // A second profile rereads the file from disk, so these checks see what was written rather
        // than the store the window worked on.
        const TBVProfile saved(ProfilePath());
        EXPECT_EQ(saved.ReadString(QStringLiteral("MAJORATION_IEP_MAX_ECHELON")), QLatin1String(c.written));
        // The memo's lines come back as they were.
        EXPECT_EQ(saved.ReadString(QStringLiteral("COMPTABLE_ASSIGNATAIRE")),
                  QStringLiteral("P/LE DIRECTEUR\r\nET PAR DELEGATION"));
        EXPECT_EQ(saved.ReadString(QStringLiteral("SS_AGENCE")), QStringLiteral("AGENCE DE BLIDA"));
        EXPECT_EQ(saved.ReadString(QStringLiteral("EMPLOYEUR_ADRESSE")), QStringLiteral("12, rue des Martyrs"));
        // Left untouched in the window, the Arabic name survives the round trip through the file
        // unchanged.
        EXPECT_EQ(saved.ReadString(QStringLiteral("EMPLOYEUR_NOM_AR")), QStringLiteral("مديرية"));
    }
}

TEST_F(OptionsTest, TypedTextsAreKeptAsTheSettingsFileHoldsThemAndUnwritableCharactersRefused)
{
    // Code page 1256 has no capital É and no Ø: they are typed as E and O; a character with
    // no form in the code page at all is taken out as it is typed, and named.
    TBVProfile profile(ProfilePath());
    // No settings file exists yet, so every control starts empty and what is saved comes only from
    // the typing below.
    TFOptions form(profile);
    struct Case {
        QWidget* control;
        QString typed;
        QString shown;
        QString refused;  ///< what the warning names, empty when none
    };
    // The cases run in order on the same window, so the two cases on EditNomAr add up: the refused
    // first letter leaves only the rest of the name, then the typed space and four digits are
    // added after it, giving the name followed by " 31 24". In the third case the removed
    // ideograph leaves the spaces on either side of it, hence the double space; lower-case é is
    // kept while capital É becomes E.
    const Case cases[] = {
        {form.EditAdresse, QStringLiteral("CITÉ MÉDEA"), QStringLiteral("CITE MEDEA"), QString()},
        {form.EditFaitA, QStringLiteral("Médéa"), QStringLiteral("Médéa"), QString()},
        {form.EditEmployeur, QStringLiteral("ØRSTED 中 ŁÓDŹ"), QStringLiteral("ORSTED  LODZ"), QStringLiteral("« 中 » (U+4E2D)")},
        {form.EditNomAr, QStringLiteral("ڤالمة"), QStringLiteral("المة"), QStringLiteral("« ڤ » (U+06A4)")},
        // The digits an Arabic keyboard gives, of either series, are the digits 0 to 9.
        {form.EditNomAr, QStringLiteral(" \u0663\u0661 \u06F2\u06F4"), QStringLiteral("المة 31 24"), QString()},
        {form.MemoComptable, QStringLiteral("L'ÉCONOME 😀"), QStringLiteral("L'ECONOME "), QStringLiteral("« 😀 » (U+1F600)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Cleared for each case, so the count below covers only this case's typing.
        mPrompts.prompter.entries.clear();
        TypeKeys(c.control, c.typed);
        const auto* line = qobject_cast<QLineEdit*>(c.control);
        // The memo is the only control here that is not a line edit, so a failed cast means the
        // memo.
        EXPECT_EQ(line ? line->text() : form.MemoComptable->toPlainText(), c.shown);
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(mPrompts.prompter.entries.empty());
        } else {
            // Each refused case holds one character that cannot be written, so exactly one warning
            // is expected.
            ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
            EXPECT_EQ(mPrompts.prompter.entries[0].text,
                      QStringLiteral("Le caractère %1 ne peut pas être enregistré dans le fichier des réglages "
                                     "Profile.txt : il est refusé.").arg(c.refused));
        }
    }
    Screenshot(form, QStringLiteral("options-typed.png"));
    // Saved after all cases, the memo's trailing space, left where the refused character was, is
    // not in the stored value checked below.
    form.BtnAccepter->click();
    ASSERT_TRUE(form.Accepted());
    const TBVProfile saved(ProfilePath());
    EXPECT_EQ(saved.ReadString(QStringLiteral("EMPLOYEUR_ADRESSE")), QStringLiteral("CITE MEDEA"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("USER_FAIT_A")), QStringLiteral("Médéa"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("EMPLOYEUR_NOM")), QStringLiteral("ORSTED  LODZ"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("EMPLOYEUR_NOM_AR")), QStringLiteral("المة 31 24"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("COMPTABLE_ASSIGNATAIRE")), QStringLiteral("L'ECONOME"));
}

TEST_F(OptionsTest, CancelAndFailedSaveChangeNothing)
{
    const QByteArray before = "USER_FAIT_A=SIDI BEL ABBES - CENTRE VILLE\r\nSS_AGENCE=ORAN\r\n";
    // The file is compared byte for byte once the window is gone, so cancelling must leave it
    // exactly as written, line endings included.
    WriteFile(ProfilePath(), before);
    {
        TBVProfile profile(ProfilePath());
        TFOptions form(profile);
        // A stored place longer than what may be typed is shown whole.
        EXPECT_EQ(form.EditFaitA->text(), QStringLiteral("SIDI BEL ABBES - CENTRE VILLE"));
        form.EditSSAgence->setText(QStringLiteral("BLIDA"));
        // Cancel drops the typed agency, so even the profile object in memory still reads the old
        // value.
        form.BtnAnnuler->click();
        EXPECT_FALSE(form.Accepted());
        EXPECT_EQ(profile.ReadString(QStringLiteral("SS_AGENCE")), QStringLiteral("ORAN"));
    }
    EXPECT_EQ(ReadFile(ProfilePath()), before);

    // A settings file that cannot be written: the window stays open and the store keeps
    // its values.
    TBVProfile unwritable(mDir.filePath(QStringLiteral("absent/Profile.txt")));
    // Set only in memory, because the file's folder does not exist; it gives the store a known
    // value to check after the save fails.
    unwritable.WriteString(QStringLiteral("SS_AGENCE"), QStringLiteral("ORAN"));
    TFOptions form(unwritable);
    form.EditSSAgence->setText(QStringLiteral("BLIDA"));
    // Called directly as the button would; the save fails because the folder is missing.
    form.Accept();
    // After the failed save the window is not accepted and the store is put back: the agency keeps
    // its old value, and the increase the window would have written is absent.
    EXPECT_FALSE(form.Accepted());
    EXPECT_EQ(unwritable.ReadString(QStringLiteral("SS_AGENCE")), QStringLiteral("ORAN"));
    EXPECT_EQ(unwritable.ReadString(QStringLiteral("MAJORATION_IEP_MAX_ECHELON")), QString());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith(QStringLiteral("Les options n'ont pas pu être enregistrées")));
}

// ---------------------------------------------------------------------------------------------
// Configuration presets

class PresetsTest : public TemplateDbTest {
protected:
    // Not created until a test writes a preset, so a test that writes none finds no config folder
    // at all.
    QString Folder() const { return mDir.filePath(QStringLiteral("config")); }
    QString Preset(const QString& name) const { return QDir(Folder()).filePath(name); }
    void WritePreset(const QString& name, const QByteArray& text)
    {
        // mkpath also succeeds when the folder already exists, so several presets can be written
        // one after the other.
        QDir().mkpath(Folder());
        WriteFile(Preset(name), text);
    }
    // The label column of one row of the rates table; the presets below overwrite it, so it shows
    // whether their statements ran.
    QString Rate(int n) const { return TextOf(QStringLiteral("select libelle_fr from tauxfixe where NTAUX=%1").arg(n)); }
};

TEST_F(PresetsTest, ListShowsThePresetsOfTheFolder)
{
    {
        // No config folder: nothing to list, nothing to load.
        TFConfigDefault form(mDb, Folder());
        EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
        EXPECT_FALSE(form.BtnCharger->isEnabled());
    }
    // Three files end in .conf in some case and one does not. The key is matched in any case
    // ("message" in Ancien.CONF), and a file with no MESSAGE line gets an empty description.
    WritePreset(QStringLiteral("rural.conf"), "MESSAGE=Zone rurale \xe3\xcf\xed\xd1\xed\xc9\r\n<SQL>\r\n");
    WritePreset(QStringLiteral("Ancien.CONF"), "VERSION=2\r\nmessage=Ancien bar\xe8me\r\n<SQL>\r\n");
    WritePreset(QStringLiteral(" sans.conf"), "<SQL>\r\n");
    WritePreset(QStringLiteral("notes.txt"), "MESSAGE=pas un preset\r\n");

    TFConfigDefault form(mDb, Folder());
    // The .txt file is not listed.
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 3);
    QStringList rows;
    for (int i = 0; i < 3; ++i)
        rows << form.ListView1->topLevelItem(i)->text(0) + QLatin1Char('|') + form.ListView1->topLevelItem(i)->text(1);
    // Each row is description|name. The name is shown in capitals and without the leading space of
    // " sans.conf", and its empty description comes first.
    EXPECT_EQ(rows, (QStringList{"|SANS.CONF", "Ancien barème|ANCIEN.CONF", "Zone rurale مديرية|RURAL.CONF"}));
    EXPECT_EQ(form.ListView1->headerItem()->text(0), QStringLiteral("Description de la configuration"));
    // Until a row is selected, the description label stays hidden and loading is disabled.
    EXPECT_FALSE(form.LDescription->isVisibleTo(&form));
    EXPECT_FALSE(form.BtnCharger->isEnabled());

    // Selecting the third row enables loading and shows that row's description in the label.
    form.ListView1->topLevelItem(2)->setSelected(true);
    EXPECT_TRUE(form.BtnCharger->isEnabled());
    EXPECT_TRUE(form.LDescription->isVisibleTo(&form));
    EXPECT_EQ(form.LDescription->text(), QStringLiteral("Zone rurale مديرية"));
    Screenshot(form, QStringLiteral("config_default.png"));
    // The file keeps its own name on disk.
    EXPECT_EQ(form.Presets().Entries()[1].Path, Preset(QStringLiteral("Ancien.CONF")));
}

TEST_F(PresetsTest, LoadIsAllOrNothing)
{
    // The marker line is accepted in lower case and with spaces around it, and the blank line
    // between the two statements is skipped.
    WritePreset(QStringLiteral("bon.conf"),
                "MESSAGE=Bon\r\nVERSION=\r\n  <sql> \r\n"
                "update tauxfixe set libelle_fr=%DATEBMONTH% where NTAUX=1;\r\n"
                "\r\n"
                "update tauxfixe set libelle_fr=%DATEEMONTH% where NTAUX=2\r\n");
    WritePreset(QStringLiteral("casse.conf"),
                "MESSAGE=Cass\xe9\r\n<SQL>\r\n"
                "delete from bv_rub_grades;\r\n"
                "update tauxfixe set libelle_fr='modifi\xe9' where NTAUX=1;\r\n"
                "insert into tauxfixe values(2, 'doublon', 1);\r\n"
                "update tauxfixe set libelle_fr='fin' where NTAUX=3;\r\n");
    // No marker line, so the delete below it must not run.
    WritePreset(QStringLiteral("vide.conf"), "MESSAGE=Sans marque\r\ndelete from bv_rub_grades;\r\n");
    const int itemsBefore = IntOf(QStringLiteral("select count(*) from bv_rub_grades"));
    const QString rate1 = Rate(1);
    const QString rate3 = Rate(3);

    TFConfigDefault form(mDb, Folder());
    // The three presets are listed in order, so rows 0, 1 and 2 are bon, casse and vide.
    ASSERT_EQ(form.Presets().Entries().size(), 3u);  // bon, casse, vide
    // Clears earlier messages, sets the answer the confirmation will get, and leaves only the
    // wanted row selected before clicking load.
    auto load = [&](int row, MsgAnswer answer) {
        mPrompts.prompter.entries.clear();
        mPrompts.prompter.Answer(answer);
        form.ListView1->clearSelection();
        form.ListView1->topLevelItem(row)->setSelected(true);
        form.BtnCharger->click();
    };

    // A line that fails takes back every line before it and runs none after it.
    load(1, MsgAnswer::Ok);
    // Two messages: the confirmation, then the error report.
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
    EXPECT_EQ(mPrompts.prompter.entries[0].text,
              QStringLiteral(" Voulez-vous confirmer le chargement de la configuration sélectionnée  ?   \r\n [ Cassé ]"));
    EXPECT_EQ(mPrompts.prompter.entries[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(mPrompts.prompter.entries[1].icon, MsgIcon::Error);
    EXPECT_TRUE(mPrompts.prompter.entries[1].text.contains(QStringLiteral("La ligne 5 du fichier a échoué")))
        << mPrompts.prompter.entries[1].text.toStdString();
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades")), itemsBefore);
    EXPECT_EQ(Rate(1), rate1);
    EXPECT_EQ(Rate(3), rate3);
    EXPECT_FALSE(form.Loaded());

    // A file without its "<SQL>" line runs nothing and says so.
    load(2, MsgAnswer::Ok);
    // The last message is the error, whatever came before it.
    EXPECT_EQ(mPrompts.prompter.entries.back().icon, MsgIcon::Error);
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rub_grades")), itemsBefore);

    // Cancelled: nothing runs.
    load(0, MsgAnswer::Cancel);
    // Only the confirmation is shown; with Cancel no result message follows.
    EXPECT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(Rate(1), rate1);
    EXPECT_FALSE(form.Loaded());

    // The month placeholders are today's month (15/06/2024).
    load(0, MsgAnswer::Ok);
    // Loading succeeds: the begin placeholder becomes the first day of the current month and the
    // end placeholder its last day, both written as dd/mm/yyyy.
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
    EXPECT_EQ(mPrompts.prompter.entries[1].text, QStringLiteral(" La configuration sélectionnée a été chargée avec succès.   "));
    EXPECT_EQ(mPrompts.prompter.entries[1].title, QStringLiteral("Chargement de la configuration"));
    EXPECT_EQ(Rate(1), QStringLiteral("01/06/2024"));
    EXPECT_EQ(Rate(2), QStringLiteral("30/06/2024"));
    EXPECT_TRUE(form.Loaded());
}

TEST_F(PresetsTest, APresetHoldingATransactionStatementRunsNothing)
{
    // Ended by its own COMMIT, the deletion would stay when the line after it fails.
    WritePreset(QStringLiteral("commit.conf"),
                "MESSAGE=Avec commit\r\n<SQL>\r\n"
                "delete from bv_rubriques;\r\n"
                "commit;\r\n"
                "insert into nulle_part values(1);\r\n");
    const int itemsBefore = IntOf(QStringLiteral("select count(*) from bv_rubriques"));
    ASSERT_GT(itemsBefore, 0);

    TFConfigDefault form(mDb, Folder());
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    form.ListView1->topLevelItem(0)->setSelected(true);
    form.BtnCharger->click();
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
    const QString text = mPrompts.prompter.entries[1].text;
    EXPECT_EQ(mPrompts.prompter.entries[1].icon, MsgIcon::Error);
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(Preset(QStringLiteral("commit.conf"))))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ligne 4"))) << text.toStdString();
    // The delete before the COMMIT is not kept either: the preset runs nothing.
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_rubriques")), itemsBefore);
    EXPECT_FALSE(form.Loaded());
}

TEST_F(PresetsTest, APresetThatChangesPayIsRefusedAndSaysWhy)
{
    // Written as the program writes its own, but renaming an employee and deleting the
    // stored details of another.
    Exec(QStringLiteral("insert into bv_personne (MATRICULE, nom_fr) values(2, 'SAIDI')"));
    Exec(QStringLiteral("insert into bv_personne_traitement_detail (matricule, num_situation, periode_bareme) "
                        "values(1, 0, 11)"));
    WritePreset(QStringLiteral("bureau.conf"),
                "MESSAGE=Configuration du bureau voisin\r\nVERSION=\r\n<SQL>\r\n"
                "update tauxfixe set taux=9.00 where NTAUX=1;\r\n"
                "update bv_personne set nom_fr='X' where matricule=2;\r\n"
                "delete from bv_personne_traitement_detail where matricule=1;\r\n");
    TFConfigDefault form(mDb, Folder());
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    form.ListView1->topLevelItem(0)->setSelected(true);
    form.BtnCharger->click();
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
    EXPECT_EQ(mPrompts.prompter.entries[1].icon, MsgIcon::Error);
    const QString text = mPrompts.prompter.entries[1].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("La configuration sélectionnée n'a pas été chargée ; la base de données "
                                               "est restée inchangée.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("la ligne 5 modifie la table bv_personne : une configuration ne modifie ni "
                                             "les postes, ni leur paie, ni les utilisateurs ; rien n'a été chargé.")))
        << text.toStdString();
    // Both the renamed employee and the deleted details are unchanged, so the line after the
    // refused one did not run either.
    EXPECT_EQ(TextOf(QStringLiteral("select nom_fr from bv_personne where matricule=2")), QStringLiteral("SAIDI"));
    EXPECT_EQ(IntOf(QStringLiteral("select count(*) from bv_personne_traitement_detail")), 1);
    EXPECT_FALSE(form.Loaded());
}

TEST_F(PresetsTest, SavedConfigurationLoadsIntoAnotherDatabase)
{
    // Changes to two configuration tables, which the saved file must carry into the other
    // database.
    Exec(QStringLiteral("update bv_rub_grades set valeur2008=2500.5 where code_rub=511 and code_grade=1101"));
    Exec(QStringLiteral("update bv_grades set visible=0, libelle_fr='Grade d''essai' where code_grade=1602"));
    // Saving must create the missing folder; the first save asks nothing, as no file is there yet.
    TFConfigDefault form(mDb, Folder());  // the folder does not exist yet
    form.BtnSauvegarder->click();
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
    const QString path = Preset(TConfigPresets::UserPresetName);
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 1);
    // The description of the saved preset is built from the current date.
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0), QStringLiteral("Configuration utilisateur sauvegarder le 15/06/2024."));
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(1), QStringLiteral("CONFIG.USER.CONF"));
    const QByteArray first = ReadFile(path);

    // Saving again asks first; Cancel keeps the file as it was.
    Exec(QStringLiteral("update tauxfixe set taux=11 where NTAUX=1"));
    mPrompts.prompter.Answer(MsgAnswer::Cancel);
    form.BtnSauvegarder->click();
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].text,
              QStringLiteral(" Le fichier \"config.user.conf\" existe déjà. Voulez-vous l'écraser ?   "));
    EXPECT_EQ(mPrompts.prompter.entries[0].title, QStringLiteral("Sauvegarder"));
    EXPECT_EQ(ReadFile(path), first);
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    form.BtnSauvegarder->click();
    EXPECT_NE(ReadFile(path), first);
    // Overwriting leaves exactly one file in the folder.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{TConfigPresets::UserPresetName});

    QTemporaryDir otherDir;
    Tfdb other;
    // A second copy of the template database, untouched until the saved preset is loaded into it.
    ASSERT_TRUE(other.Db().Open(CopyTemplateDatabase(otherDir)));
    QString error;
    ASSERT_TRUE(LoadConfigPreset(other.Database1(), path, &error)) << error.toStdString();
    // The configuration dumps of the two databases must then be equal.
    EXPECT_EQ(ConfigDump(other.Db()), ConfigDump(mDb.Db()));
}

} // namespace
