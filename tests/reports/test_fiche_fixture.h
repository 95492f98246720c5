#pragma once
// The pay-calculation fixture database with what the pay slips print besides the pay: the
// institution header and paying officer in the settings, a bank reference, employees with
// addresses and bank accounts. Documents are written to PDF and read back as text.
#include "../core/test_ucalcul_fixture.h"
#include "common/BVLib.h"
#include "common/BankRef.h"
#include "reports/UFPrn1.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>

#include <functional>
#include <vector>

namespace fixture
{

// Employees 12 and 15 are copies of employee 100 under other names; 12 is single without
// children and has no agency code. 100 lives at an address written in Arabic.
inline const char* kFicheSeed = R"SQL(
update bv_personne set adresse = 'حي النصر، وهران', RIB_BANQUE = '001', RIB_AGENCE = '00101',
  RIB_COMPTE = '0000000001', RIB_CLE = '12', matricule_cp = 'CP-07' where matricule = 100;
create temp table copie as select * from bv_personne where matricule = 100;
update copie set matricule = 15, nom_fr = 'QUINZE EMPLOYE', adresse = '15 rue des Oliviers';
insert into bv_personne select * from copie;
update copie set matricule = 12, nom_fr = 'DOUZE EMPLOYE', adresse = 'Cite 12', SITUATION_SF = 0,
  SITUATION_NEA = 0, SITUATION_NE10 = 0, SITUATION_NESCOL = 0, RIB_AGENCE = null, RIB_COMPTE = '0000000001';
insert into bv_personne select * from copie;
drop table copie;
)SQL";

/// A row of a document: a caption followed by its amounts.
struct Row {
    QString caption;
    QStringList amounts;
};

class FicheTest : public CalculTest
{
  protected:
    void SetUp() override
    {
        CalculTest::SetUp();
        if (HasFatalFailure())
            return;
        mDb->Db().ExecuteScript(QString::fromUtf8(kFicheSeed));
        Refresh();

        mProfile = std::make_unique<TBVProfile>(mDir.filePath(QStringLiteral("Profile.txt")));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::ENTETE_FR_1),
                              QStringLiteral("REPUBLIQUE ALGERIENNE"));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::ENTETE_FR_2),
                              QStringLiteral("DIRECTION DE L'EDUCATION"));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::ENTETE_FR_3), QStringLiteral("LYCEE DE TEST"));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::COMPTABLE_ASSIGNATAIRE),
                              QStringLiteral("LE GESTIONNAIRE\r\nSIGNATURE"));
        mSavedProfile = Profile;
        Profile = mProfile.get();

        const QString ref = mDir.filePath(QStringLiteral("bank.ref"));
        QFile f(ref);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder cp1256("windows-1256");
        f.write(cp1256.encode(QStringLiteral("[#BV.ATCI.BANK.REF.INFO]\r\nVERSION=20240601\r\n[#BANQUE]\r\n"
                                             "001;Banque Nationale;BNA;;;\r\n[#BANQUE.AGENCE]\r\n"
                                             "001;00101;Agence Oran Centre;;\r\n")));
        f.close();
        mBankRef = std::make_unique<TBankRef>(ref, mDir.filePath(QStringLiteral("none.ref")));
        mSavedBankRef = BankRef;
        BankRef = mBankRef.get();
        mPdf = mDir.filePath(QStringLiteral("doc.pdf"));
    }

    void TearDown() override
    {
        Profile = mSavedProfile;
        BankRef = mSavedBankRef;
        mDb->SelectedMatricules.clear();
        CalculTest::TearDown();
    }

    /// Text of a PDF as pdftotext lays it out; pages are separated by form feeds. The font's
    /// ligatures ("ﬁ", "ﬀ") are read back as their letters.
    static QString PdfText(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!p.waitForFinished(30000))
            return {};
        return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }

    static QStringList Pages(const QString& text)
    {
        QStringList pages = text.split(QLatin1Char('\f'));
        while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    /// A line that reads `caption`, blanks, then the amounts (and nothing else).
    static QRegularExpression RowPattern(const QString& caption, const QStringList& amounts)
    {
        QString pattern = QStringLiteral("^\\s*") + QRegularExpression::escape(caption);
        for (const QString& a : amounts)
            pattern += QStringLiteral("\\s{2,}") + QRegularExpression::escape(a);
        pattern += QStringLiteral("\\s*$");
        return QRegularExpression(pattern, QRegularExpression::MultilineOption);
    }

    /// Whether a line of `page` reads `caption`, blanks, then the amounts (and nothing else).
    static bool HasRow(const QString& page, const QString& caption, const QStringList& amounts)
    {
        return RowPattern(caption, amounts).match(page).hasMatch();
    }

    /// Every row is on the page, in order.
    static void ExpectRowsInOrder(const QString& page, const std::vector<Row>& rows)
    {
        qsizetype from = 0;
        for (const Row& r : rows) {
            SCOPED_TRACE(r.caption.toStdString() + " " + r.amounts.join(QLatin1Char('|')).toStdString());
            const QRegularExpressionMatch match = RowPattern(r.caption, r.amounts).match(page, from);
            ASSERT_TRUE(match.hasMatch()) << page.toStdString();
            from = match.capturedEnd();
        }
    }

    /// Whether `page` goes on with the document of an employee: a line under the page's top
    /// that names the employee as the identity block does, followed by "(suite)", above the
    /// repeated table headings `headings`.
    static bool ContinuesFor(const QString& page, int matricule, const QString& nom, const QString& headings)
    {
        const QRegularExpression line(QStringLiteral("^\\s*Matricule\\.+:\\s*%1\\s+Nom et Prénoms\\.+:\\s*%2\\s+"
                                                     "\\(suite\\)\\s*$")
                                          .arg(matricule)
                                          .arg(QRegularExpression::escape(nom)),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(page);
        return m.hasMatch() && m.capturedEnd() < page.indexOf(headings);
    }

    /// Runs `print` with the documents going to PDF; `expectedDocuments` documents must be
    /// written. Returns the text of the last one's pages.
    QStringList PrintPages(const std::function<void()>& print, int expectedDocuments = 1)
    {
        TDocumentPdfOutput out(mPdf);
        print();
        EXPECT_EQ(out.Count(), expectedDocuments) << out.Error().toStdString();
        if (out.Count() == 0)
            return {};
        // The documents are kept only on request: VELMORA_SCREENSHOTS=<folder>.
        const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
        if (!folder.isEmpty()) {
            const QString name = QDir(folder).filePath(
                QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                QStringLiteral(".pdf"));
            QFile::remove(name);
            QFile::copy(mPdf, name);
        }
        return Pages(PdfText(mPdf));
    }

    /// Adds `count` fixed allowances (codes 540 up, 100.00 and up) to every employee's pay and
    /// builds the pay model again: more lines than a document's page holds.
    void AddAllowances(int count)
    {
        QString sql;
        for (int i = 0; i < count; ++i)
            sql += QStringLiteral("insert into bv_rubriques values (%1, 'Indemnite supplementaire %2', '', 'IS', "
                                  "'', 1, 0, 1, 0, 0, 2, %3);")
                       .arg(540 + i)
                       .arg(i + 1)
                       .arg(100 + i);
        mDb->Db().ExecuteScript(sql);
        mModel.reset();
        mModel = std::make_unique<TPayeInf>(*mDb);
        Refresh();
    }

    /// Reads the data module's tables again after a change made in SQL.
    void Refresh()
    {
        for (KeyedTable* t : mDb->DataSets())
            t->Refresh();
    }

    std::unique_ptr<TBVProfile> mProfile;
    TBVProfile* mSavedProfile = nullptr;
    std::unique_ptr<TBankRef> mBankRef;
    TBankRef* mSavedBankRef = nullptr;
    QString mPdf;
};

} // namespace fixture
