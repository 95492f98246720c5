/*
 * Finds employees whose summary line holds any of the "+"-separated words typed, lists those lines
 * in the "Cherche" dialog and moves the employee table to the matricule chosen. FindPersonne
 * builds the dialog, which reloads the last search from the results file when it is constructed.
 * Chercher drives TFindSearch::Run, whose per-row hook runs the event loop, so "Arrêté", new
 * typing or a close request can stop the scan. A close asked meanwhile is held in mPendingClose
 * until Run returns. Then done saves the search once, and FindPersonne seeks the chosen matricule.
 */
#include "workbench/UFind.h"

#include "common/BVLibEnv.h"
#include "common/BVLibFiles.h"
#include "common/BVLibFormat.h"
#include "common/CodePage1256.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "workbench/PosteHooks.h"
#include "workbench/UFRIB.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

// Left empty, FindResultsFile falls back to FindRes.fr in ExeDir.
QString FindResFileName;

// Null unless something sets it; FindPersonne then uses QDialog::exec.
std::function<void(TFFind&)> TFFind::ShowModal;

namespace {

// The "*" it holds is also where ChooseLine cuts a line: the matricule is the text before the
// first "*".
const QString kSeparator = QStringLiteral(" * ");

/// One piece of a result line: trimmed, upper-cased as the results file can hold it; line
/// breaks become blanks so that the line stays one line of the results file.
QString LinePiece(const QString& text)
{
    // Folding after toUpper matters because FindWords folds the search words the same way, so a
    // plain contains can compare them.
    QString piece = FoldToCodePage1256(Trimmed(text).toUpper());
    piece.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return piece;
}

/// A bank-account part padded with "?" on the left to its width; all "?" when unreadable.
QString AccountPart(const Query& row, const QString& column, int width)
{
    QString value;
    if (!row.Read(column, value))
        value.clear();
    return PadLeft(LinePiece(value), width, QStringLiteral("?"));
}

} // namespace

QString FindResultLine(const Query& row)
{
    QString line;
    qint64 matricule = 0;
    // A matricule of 12345 gives "0000012345"; a failed read leaves the field empty, but the
    // separator is still added.
    if (row.Read(QStringLiteral("matricule"), matricule))
        line += PadLeft(QString::number(matricule), 10, QStringLiteral("0"));
    line += kSeparator;
    QString text;
    if (row.Read(QStringLiteral("nom_fr"), text))
        line += LinePiece(text);
    line += kSeparator;
    text.clear();
    if (row.Read(QStringLiteral("adresse"), text))
        line += LinePiece(text);
    // The four account parts follow this marker run together, with no separator between them.
    line += QStringLiteral(" * RIB=");
    line += AccountPart(row, QStringLiteral("rib_banque"), 3);
    line += AccountPart(row, QStringLiteral("rib_agence"), 5);
    line += AccountPart(row, QStringLiteral("rib_compte"), 10);
    line += AccountPart(row, QStringLiteral("rib_cle"), 2);
    return line;
}

QStringList FindWords(const QString& text)
{
    // Words are compared with lines folded to the code page: folded the same way.
    QString pattern = FoldToCodePage1256(Trimmed(text).toUpper());
    QStringList words;
    // Empty pieces, as between the two "+" of "A++B", are dropped, so "dupont + 25" yields two
    // words: the folded upper-cased "dupont" and "25".
    while (!pattern.isEmpty()) {
        const QString word = Trimmed(NextToken(pattern, QLatin1Char('+')));
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

// ---------------------------------------------------------------------------------------------

bool TFindResults::Load(const QString& path)
{
    const QStringList lines = ReadCp1256Lines(path);
    // The four header lines are required; a file holding only them loads as an empty list.
    if (lines.size() < 4)
        return false;
    Total = lines.at(0);
    Count = lines.at(1);
    bool ok = false;
    // Parsed after trimming, so "abc" reads as 0 and "-1" stays -1, which means no selected line.
    Selected = lines.at(2).trimmed().toInt(&ok);
    if (!ok)
        Selected = 0;
    Text = lines.at(3);
    Lines = lines.mid(4);
    return true;
}

bool TFindResults::Save(const QString& path, QString* error) const
{
    // The header lines come first, in the order Load reads them back.
    const QStringList lines = QStringList{Total, Count, QString::number(Selected), Text} + Lines;
    QString body;
    for (const QString& line : lines)
        body += line + QLatin1Char('\n');
    const QByteArray bytes = EncodeCodePage1256(body);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write or a failed commit leaves the former file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Impossible d'enregistrer les résultats de la recherche dans %1 : %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

QString FindResultsFile()
{
    return FindResFileName.isEmpty() ? ExeDir + QStringLiteral("/FindRes.fr") : FindResFileName;
}

// ---------------------------------------------------------------------------------------------

bool TFindSearch::Run(const QString& text, const std::function<void(const QString&)>& onLine,
                      const std::function<void()>& pending)
{
    // Cleared first, so a Stop received while idle (typing sets it) does not end this scan at
    // once.
    mStop = false;
    const QStringList words = FindWords(text);
    auto query = mDb.GetQuery(QStringLiteral("select * from bv_personne order by nom_fr collate FRANCAIS"));
    // Returning here, before mRunning and mListed change, leaves the counters of the previous
    // scan.
    if (!query)
        return false;
    mRunning = true;
    mListed = 0;
    // The stop flag is tested once per row, so Stop takes effect after the row being handled.
    for (query->First(); !query->Eof() && !mStop; query->Next()) {
        const QString line = FindResultLine(*query);
        // Names and addresses are compared upper-cased on both sides; digits and the bank
        // account as they stand, so a matricule or a bank code is found too.
        const bool listed =
            words.isEmpty() || std::any_of(words.cbegin(), words.cend(), [&](const QString& w) { return line.contains(w); });
        if (listed) {
            ++mListed;
            if (onLine)
                onLine(line);
        }
        // Runs for every row, listed or not, so the window keeps handling its events through long
        // runs of rows that do not match.
        if (pending)
            pending();
    }
    // Taken from the query after the loop, including when the scan was stopped early.
    mTotal = query->RecordCount();
    DataModule::FreeQuery(query);
    // Both flags are cleared so that Chercher and done see the scan as over, and a later Run
    // starts clean.
    mRunning = false;
    mStop = false;
    return true;
}

QString TFindSearch::CountText() const
{
    return QStringLiteral("Nombre = %1 enregistrements listés.").arg(mListed);
}

QString TFindSearch::TotalText() const
{
    return QStringLiteral("Total = %1").arg(mTotal);
}

// ---------------------------------------------------------------------------------------------

TFFind::TFFind(const DataModule& db, QWidget* parent) : QDialog(parent), mSearch(db)
{
    setWindowTitle(QStringLiteral("Cherche"));
    resize(760, 460);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Texte"), this));
    EFind = new QLineEdit(this);
    EFind->setToolTip(QStringLiteral("Un ou plusieurs mots séparés par \"+\""));
    bar->addWidget(EFind, 1);
    BtnChercher = new QPushButton(QStringLiteral("Chercher"), this);
    BtnChercher->setDefault(true);
    BtnArrete = new QPushButton(QStringLiteral("Arrêté"), this);
    BtnArrete->setEnabled(false);
    BtnExit = new QPushButton(QStringLiteral("Exit"), this);
    bar->addWidget(BtnChercher);
    bar->addWidget(BtnArrete);
    bar->addWidget(BtnExit);
    layout->addLayout(bar);

    Animate1 = new QProgressBar(this);
    Animate1->setRange(0, 0);  // busy indicator while the table is scanned
    Animate1->setTextVisible(false);
    Animate1->setMaximumHeight(10);
    Animate1->hide();
    layout->addWidget(Animate1);

    LBFind = new QListWidget(this);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    LBFind->setFont(fixed);
    LBFind->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(LBFind, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // Panel0 shows the count and Panel1, which stretches, shows the total; LoadResults and
    // SaveResults read and write them in that pairing.
    Panel0 = new QLabel(StatusBar1);
    Panel0->setMinimumWidth(280);
    Panel1 = new QLabel(StatusBar1);
    Panel1->setMinimumWidth(50);
    StatusBar1->addWidget(Panel0);
    StatusBar1->addWidget(Panel1, 1);
    layout->addWidget(StatusBar1);

    connect(BtnChercher, &QPushButton::clicked, this, &TFFind::Chercher);
    connect(BtnArrete, &QPushButton::clicked, this, &TFFind::Arrete);
    // Exit goes through reject and hence through done, so it saves the search like any other
    // close.
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(LBFind, &QListWidget::itemDoubleClicked, this, &TFFind::ChooseLine);
    // Typing a new text ends a scan under way.
    connect(EFind, &QLineEdit::textChanged, this, [this] { mSearch.Stop(); });

    SetKeyboardLanguage(QStringLiteral("FR"));
    // Called in the constructor, before the dialog is shown, so it opens on the last search.
    LoadResults();
    EFind->setFocus();
}

TFFind::~TFFind() = default;

void TFFind::LoadResults()
{
    TFindResults results;
    // A missing or short file leaves the dialog empty.
    if (!results.Load(FindResultsFile()))
        return;
    LBFind->addItems(results.Lines);
    Panel1->setText(results.Total);
    Panel0->setText(results.Count);
    {
        // Keeps the restored text from reaching the textChanged handler that stops a scan.
        const QSignalBlocker quiet(EFind);
        EFind->setText(results.Text);
    }
    // -1, or an index beyond the loaded lines, leaves no row current.
    if (results.Selected >= 0 && results.Selected < LBFind->count())
        LBFind->setCurrentRow(results.Selected);
}

void TFFind::SaveResults()
{
    TFindResults results;
    results.Total = Panel1->text();
    results.Count = Panel0->text();
    // -1 when no row is current, which Load reads back as no selection.
    results.Selected = LBFind->currentRow();
    results.Text = EFind->text();
    for (int i = 0; i < LBFind->count(); ++i)
        results.Lines << LBFind->item(i)->text();
    QString error;
    // A failed save only warns; the dialog still closes.
    if (!results.Save(FindResultsFile(), &error))
        ShowMessageBox(QStringLiteral("Cherche"), error, MsgIcon::Warning);
}

void TFFind::Chercher()
{
    // Run hands control to the event loop after each row, so a second request can arrive during a
    // scan; this keeps to one scan at a time.
    if (mSearch.Running())
        return;
    // Emptied first, so each scan shows only its own lines.
    LBFind->clear();
    BtnChercher->setEnabled(false);
    BtnArrete->setEnabled(true);
    Animate1->show();
    const bool read = mSearch.Run(
        EFind->text(), [this](const QString& line) { LBFind->addItem(line); },
        [] { QApplication::processEvents(); });
    // The counters change only when the table was read.
    if (read) {
        Panel0->setText(mSearch.CountText());
        Panel1->setText(mSearch.TotalText());
    }
    Animate1->hide();
    BtnChercher->setEnabled(true);
    BtnArrete->setEnabled(false);
    // A close asked during the scan was held back by done; it is carried out now that the scan is
    // over, so the search gets saved.
    if (mPendingClose >= 0)
        done(mPendingClose);
}

void TFFind::Arrete()
{
    mSearch.Stop();
}

void TFFind::ChooseLine(QListWidgetItem* item)
{
    if (!item)
        return;
    // Setting the current item first makes the double-clicked line the one saved as selected.
    LBFind->setCurrentItem(item);  // the chosen line is the one saved as selected
    QString line = item->text();
    // For a line starting "0000012345 * ..." the chosen text is "0000012345", which FindPersonne
    // reads as 12345.
    mChosen = Trimmed(NextToken(line, QLatin1Char('*')));
    accept();
}

void TFFind::done(int result)
{
    // A close asked during a scan waits for the scan to end on its current row, so that the
    // saved counters match the saved lines.
    if (mSearch.Running()) {
        // The result is kept for Chercher to replay once Run returns; the dialog stays open until
        // then.
        mPendingClose = result;
        mSearch.Stop();
        return;
    }
    mPendingClose = -1;
    // mSaved makes the save happen once, even if done is reached again.
    if (!mSaved) {
        mSaved = true;
        SaveResults();
    }
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------

void FindPersonne(QString& text)
{
    // Cleared first, so text is empty on every early return.
    text.clear();
    if (!fdb)
        return;
    {
        // The dialog lives only in this block, so it is destroyed before the table is moved.
        TFFind form(*fdb);
        if (TFFind::ShowModal)
            TFFind::ShowModal(form);
        else
            form.exec();
        text = Trimmed(form.Chosen());
    }
    bool ok = false;
    const qint64 matricule = text.toLongLong(&ok);
    // Text that is not a number, 0 and negative numbers leave the table where it was.
    if (!ok || matricule <= 0)
        return;
    try {
        fdb->db_bv_personne.FindKey({matricule});
    } catch (const DbError&) {
        // The table stays where it was.
    }
}

void FindPersonne()
{
    QString text;
    FindPersonne(text);
}

void RegisterFindWindows()
{
    // The hook gives back the chosen matricule text, which is empty when none was chosen.
    PosteHooks.FindPersonne = [] {
        QString text;
        FindPersonne(text);
        return text;
    };
    PosteHooks.EditRIB = [](QString& rib) { return EditRIB(rib); };
}
