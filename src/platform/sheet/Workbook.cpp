/*
 * Opens a spreadsheet template (a zip of XML parts), edits its sheets in memory and saves the
 * result to a new file. Open calls Load, which reads the package, the workbook, its relationships,
 * styles, shared strings and core properties, then calls LoadSheet and PrepareSheet for each
 * worksheet. PrepareSheet indexes rows, renumbers cells, expands shared formulas and moves merged
 * areas, row breaks and the active cell out of the XML into XlsxSheetData. XlsxSheet methods edit
 * cells, rows, merges and names through XlsxWorkbookData. SaveAs calls Package, which runs
 * WriteSheet on each sheet to put that in-memory state back before every part is serialised and
 * zipped.
 */
#include "platform/sheet/Workbook.h"

#include "platform/sheet/ZipParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// The declaration is kept as a node so that SaveXml, which adds none of its own, writes it back.
// parse_ws_pcdata_single keeps text that is only whitespace, such as a cell text of one space.
constexpr unsigned XmlParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

const char* const MainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const SheetMainType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char* const TemplateMainType = "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
const char* const SharedStringsType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
const char* const SharedStringsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";

// Order of the children of a worksheet and of a workbook, for the elements inserted.
const std::vector<const char*> WorksheetOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst",
};
const std::vector<const char*> WorkbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", "functionGroups",
    "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches",
    "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst",
};

QString Str(const char* s)
{
    return QString::fromUtf8(s);
}

QByteArray Utf8(const QString& s)
{
    return s.toUtf8();
}

bool EndsWith(const char* s, const char* suffix)
{
    return QByteArray(s).endsWith(suffix);
}

// Names missing from the list rank -1.
int OrderIndex(const std::vector<const char*>& order, const char* name)
{
    for (size_t i = 0; i < order.size(); ++i)
        if (std::strcmp(order[i], name) == 0)
            return int(i);
    return -1;
}

/// Inserts a new child `name` where the schema puts it among `parent`'s children.
pugi::xml_node InsertInOrder(pugi::xml_node parent, const char* name, const std::vector<const char*>& order)
{
    // The new element goes before the first existing element that ranks after it. Unknown elements
    // (rank -1) never rank after it. For example, "dimension" added to a worksheet holding sheetPr
    // and sheetData goes between them.
    const int pos = OrderIndex(order, name);
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (OrderIndex(order, c.name()) > pos)
            return parent.insert_child_before(name, c);
    }
    return parent.append_child(name);
}

pugi::xml_node ChildInOrder(pugi::xml_node parent, const char* name, const std::vector<const char*>& order)
{
    pugi::xml_node c = parent.child(name);
    return c ? c : InsertInOrder(parent, name, order);
}

bool ParseXml(const QByteArray& bytes, pugi::xml_document& doc, QString& error, const QString& part)
{
    // Only the first failure is reported; the caller's `part` names the package path in the
    // message.
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()), XmlParseFlags);
    if (!r) {
        error = QStringLiteral("partie « %1 » mal formée (%2)").arg(part, Str(r.description()));
        return false;
    }
    return true;
}

struct ByteWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
};

QByteArray SaveXml(const pugi::xml_document& doc)
{
    ByteWriter w;
    // No indentation is added; the declaration comes from the document's own declaration node, if
    // it has one.
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.out;
}

void AddDeclaration(pugi::xml_document& doc)
{
    // Needed only for documents created from scratch, such as a new shared-strings part.
    pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
}

QString FolderOf(const QString& partPath)
{
    const qsizetype slash = partPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : partPath.left(slash);
}

QString RelsPathOf(const QString& partPath)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part at the root, "a.xml", gives
    // "_rels/a.xml.rels".
    const QString folder = FolderOf(partPath);
    const QString file = partPath.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file
           + QStringLiteral(".rels");
}

/// The package path of a relationship's target, from the part that holds the relationship.
QString ResolveTarget(const QString& sourcePart, const QString& target)
{
    // A leading "/" is package-absolute: "/xl/styles.xml" gives "xl/styles.xml".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    const QString folder = FolderOf(sourcePart);
    // Relative targets resolve from the source part's folder: "worksheets/sheet1.xml" from
    // "xl/workbook.xml" gives "xl/worksheets/sheet1.xml".
    QString path = QDir::cleanPath((folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + target);
    // Steps above the package root are dropped rather than kept.
    while (path.startsWith(QLatin1String("../")))
        path = path.mid(3);
    return path;
}

/// The relationship id attribute ("r:id" whatever the prefix).
QString RelationshipId(pugi::xml_node node)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (EndsWith(a.name(), ":id"))
            return Str(a.value());
    return {};
}

/// Column number at the start of a cell name ("AB12" → 28), 0 when none; any number past
/// the last column of a sheet (XFD, 16384) is answered as 16385, however many letters.
int ColumnOf(const char* ref)
{
    // "AB12" gives A=1, then 1*26+2 = 28; the digit ends the loop. "$" is skipped, so "$AB$12"
    // gives the same result.
    int column = 0;
    for (const char* p = ref; *p; ++p) {
        const char c = *p;
        // Stopping once past the last column keeps a long run of letters from overflowing the int.
        if (column > MaxSheetColumns)
            return MaxSheetColumns + 1;
        if (c >= 'A' && c <= 'Z')
            column = column * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            column = column * 26 + (c - 'a' + 1);
        else if (c != '$')
            break;
    }
    return column;
}

/// Characters that XML 1.0 cannot carry are left out of cell texts.
QString XmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Control characters other than tab, line feed and carriage return are dropped, as are
        // U+FFFE and U+FFFF. Surrogate pairs pass through unchanged.
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

QByteArray NumberText(double value)
{
    char buf[64];
    // std::to_chars writes the shortest text that reads back as the same double, such as "0.1" or
    // "1e+21"; 64 bytes is ample for any double.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QByteArray(buf, int(r.ptr - buf));
}

void ClearValue(pugi::xml_node cell)
{
    // The type, formula, value and inline string go, while the style "s" and the "r" name stay.
    cell.remove_attribute("t");
    while (pugi::xml_node f = cell.child("f"))
        cell.remove_child(f);
    while (pugi::xml_node v = cell.child("v"))
        cell.remove_child(v);
    while (pugi::xml_node is = cell.child("is"))
        cell.remove_child(is);
}

void SetAttr(pugi::xml_node node, const char* name, const QString& value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(Utf8(value).constData());
}

void SetAttr(pugi::xml_node node, const char* name, int value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value);
}

/// Space-separated ranges ("A1:B2 D4") after rows were deleted; empty when all are gone.
QString RangesAfterDeletion(const QString& sqref, int first, int last)
{
    QStringList kept;
    // Parts that are not cell ranges are kept as written. Example: "A5:B20 D9" with rows 8..10
    // deleted gives "A5:B17", since D9 is dropped.
    for (const QString& part : sqref.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        std::optional<CellRange> r = ParseCellRange(part);
        if (!r) {
            kept << part;
            continue;
        }
        const auto rows = RowsAfterDeletion(r->top, r->bottom, first, last);
        if (!rows)
            continue;
        r->top = rows->first;
        r->bottom = rows->second;
        kept << CellRangeName(*r);
    }
    return kept.join(QLatin1Char(' '));
}

void CheckCell(int row, int column)
{
    // Throws SheetError for any row outside 1..1048576 or column outside 1..16384.
    if (!CellAddress{row, column}.IsValid())
        throw SheetError(QStringLiteral("Cellule hors de la feuille : ligne %1, colonne %2.").arg(row).arg(column));
}

void CheckRows(int first, int last)
{
    // Also refuses an empty or reversed span (last < first).
    if (first < 1 || last < first || last > MaxSheetRows)
        throw SheetError(QStringLiteral("Lignes hors de la feuille : %1 à %2.").arg(first).arg(last));
}

} // namespace

/// The merged areas of a sheet, held by their first row: a copy of rows looks only at the
/// areas that start near them, so that a sheet filled block after block (one block per
/// employee) takes a time that grows as its rows do, not as their square.
class MergedAreas {
public:
    void append(const CellRange& m)
    {
        // Several areas can share a first row; the multimap keeps them in insertion order.
        mByTop.emplace(m.top, m);
        // Used by RemoveTouching to know how far above `first` to start looking.
        mTallest = std::max(mTallest, m.bottom - m.top);
    }
    void append(const QList<CellRange>& list)
    {
        for (const CellRange& m : list)
            append(m);
    }
    MergedAreas& operator=(const QList<CellRange>& list)
    {
        mByTop.clear();
        mTallest = 0;
        append(list);
        return *this;
    }
    bool isEmpty() const { return mByTop.empty(); }
    qsizetype size() const { return qsizetype(mByTop.size()); }
    /// Every area, by first row (those of one row in the order they came).
    QList<CellRange> All() const
    {
        QList<CellRange> all;
        all.reserve(size());
        for (const auto& [top, m] : mByTop)
            all.append(m);
        return all;
    }
    /// The areas that lie wholly in rows first to last.
    QList<CellRange> Within(int first, int last) const
    {
        QList<CellRange> inside;
        // Only areas that start in rows first..last are visited; those that run past last are
        // skipped.
        for (auto it = mByTop.lower_bound(first); it != mByTop.end() && it->first <= last; ++it)
            if (it->second.bottom <= last)
                inside.append(it->second);
        return inside;
    }
    /// Removes the areas that reach into rows first to last. An area that does starts at
    /// most as many rows above them as the tallest area spans.
    void RemoveTouching(int first, int last)
    {
        // Example: with a tallest span of 4 (an area at rows 10..14), RemoveTouching(14, 20)
        // starts its scan at row 10 and removes that area because 14 >= 14.
        for (auto it = mByTop.lower_bound(first - mTallest); it != mByTop.end() && it->first <= last;)
            it = it->second.bottom >= first ? mByTop.erase(it) : std::next(it);
    }

private:
    std::multimap<int, CellRange> mByTop;
    // It only grows on append; it is reset by assignment from a list.
    int mTallest = 0;  // the most rows below its first that an area held has spanned
};

struct XlsxSheetData {
    QString name;
    QString path;
    // Matches the sheet's position in the workbook's sheet list, which is what localSheetId and
    // activeTab count.
    int index = 0;  // position among the workbook's sheets (chart sheets included)
    pugi::xml_document doc;
    // The worksheet's sheetData element, to which every row node below belongs.
    pugi::xml_node sheetData;
    // Row number to row node, kept in step with the order of sheetData's children by Row, CopyRows
    // and DeleteRows.
    std::map<int, pugi::xml_node> rows;
    MergedAreas merges;
    std::set<int> breaks;  // rows that start a page
    CellAddress active{1, 1};
    // The public handle for this sheet; it points back at this data and lives as long as it does.
    std::unique_ptr<XlsxSheet> api;
};

struct XlsxWorkbookData {
    QString templatePath;
    QString error;
    bool open = false;
    ZipParts zip;
    pugi::xml_document contentTypes;
    QString workbookPath;
    pugi::xml_document workbook;
    QString workbookRelsPath;
    pugi::xml_document workbookRels;
    QString stylesPath;
    pugi::xml_document styles;
    QString stringsPath;
    pugi::xml_document strings;
    // The shared-string table is indexed on the first StringIndex call only.
    bool stringsIndexed = false;
    // Number of si entries, which is also the index the next new string gets.
    int stringCount = 0;
    // Plain text to its si index; the first entry with a given text wins.
    std::unordered_map<QString, int> stringIndex;
    QString corePath;
    pugi::xml_document core;
    QString caption;
    std::vector<std::unique_ptr<XlsxSheetData>> sheets;
    // Cache of (base style, format code) to the style that StyleWithFormat returned.
    std::map<std::pair<int, QString>, int> formatStyles;

    bool Load(XlsxWorkbook* book, const QString& path);
    bool LoadSheet(XlsxWorkbook* book, const QString& name, const QString& partPath, int index);
    bool PrepareSheet(XlsxSheetData& s);
    void WriteSheet(XlsxSheetData& s);
    QByteArray Package(QString& error);

    pugi::xml_node Row(XlsxSheetData& s, int row, bool create);
    pugi::xml_node Cell(XlsxSheetData& s, int row, int column, bool create);
    int DefaultStyle(XlsxSheetData& s, pugi::xml_node row, int column);
    int StyleWithFormat(int baseStyle, const QString& code);
    int StringIndex(const QString& text);
    void CreateSharedStrings();
    pugi::xml_node PrintAreaName(const XlsxSheetData& s) const;
};

// ---- loading ---------------------------------------------------------------------------

bool XlsxWorkbookData::Load(XlsxWorkbook* book, const QString& path)
{
    const QFileInfo info(path);
    // Each failure sets `error` and returns false; Open then discards everything else loaded.
    if (!info.isFile()) {
        error = QStringLiteral("Le modèle « %1 » est introuvable.").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Le modèle « %1 » ne peut pas être lu : %2").arg(path, file.errorString());
        return false;
    }
    QString why;
    const auto fail = [&](const QString& reason) {
        error = QStringLiteral("Le modèle « %1 » n'est pas un classeur lisible : %2").arg(path, reason);
        return false;
    };
    // The size is checked before readAll so that an oversized file is never read into memory.
    if (file.size() > ZipParts::MaxTotalBytes)
        return fail(QStringLiteral("le fichier fait %1 octets, bien plus qu'un modèle (%2 Mo au plus)")
                        .arg(file.size())
                        .arg(ZipParts::MaxTotalBytes >> 20));
    if (!zip.Read(file.readAll(), why))
        return fail(why);
    templatePath = info.absoluteFilePath();

    if (!ParseXml(zip.Part(QStringLiteral("[Content_Types].xml")), contentTypes, why, QStringLiteral("[Content_Types].xml")))
        return fail(why);
    pugi::xml_document rootRels;
    if (!ParseXml(zip.Part(QStringLiteral("_rels/.rels")), rootRels, why, QStringLiteral("_rels/.rels")))
        return fail(why);
    // The root relationships name the main workbook part and, optionally, the core properties.
    for (pugi::xml_node rel : rootRels.child("Relationships").children("Relationship")) {
        const QString target = ResolveTarget(QString(), Str(rel.attribute("Target").value()));
        if (EndsWith(rel.attribute("Type").value(), "/officeDocument"))
            workbookPath = target;
        else if (EndsWith(rel.attribute("Type").value(), "/core-properties"))
            corePath = target;
    }
    if (workbookPath.isEmpty() || !zip.Contains(workbookPath))
        return fail(QStringLiteral("aucun classeur dans l'archive"));
    if (!ParseXml(zip.Part(workbookPath), workbook, why, workbookPath))
        return fail(why);
    workbookRelsPath = RelsPathOf(workbookPath);
    if (!ParseXml(zip.Part(workbookRelsPath), workbookRels, why, workbookRelsPath))
        return fail(why);
    // Core properties that are missing or unreadable are ignored, and clearing corePath stops
    // Package from writing them.
    if (!corePath.isEmpty() && zip.Contains(corePath) && ParseXml(zip.Part(corePath), core, why, corePath))
        caption = Str(core.document_element().child("dc:title").text().get());
    else
        corePath.clear();

    // A new workbook on a template is an ordinary workbook.
    for (pugi::xml_node o : contentTypes.child("Types").children("Override"))
        if (Str(o.attribute("PartName").value()) == QLatin1Char('/') + workbookPath
            && std::strcmp(o.attribute("ContentType").value(), TemplateMainType) == 0)
            o.attribute("ContentType").set_value(SheetMainType);

    std::map<QString, std::pair<QString, QString>> rels;  // id → (type, part path)
    pugi::xml_node relRoot = workbookRels.child("Relationships");
    // `next` is taken before a calcChain relationship may be removed, so the walk survives the
    // removal.
    for (pugi::xml_node rel = relRoot.child("Relationship"); rel;) {
        pugi::xml_node next = rel.next_sibling("Relationship");
        const QString type = Str(rel.attribute("Type").value());
        const QString target = ResolveTarget(workbookPath, Str(rel.attribute("Target").value()));
        if (type.endsWith(QLatin1String("/calcChain"))) {
            // The calculation chain lists formula cells by position: moved rows would
            // make it wrong, and the spreadsheet rebuilds it.
            zip.RemovePart(target);
            for (pugi::xml_node o : contentTypes.child("Types").children("Override"))
                if (Str(o.attribute("PartName").value()) == QLatin1Char('/') + target) {
                    contentTypes.child("Types").remove_child(o);
                    break;
                }
            relRoot.remove_child(rel);
        } else {
            // Other relationships are kept by id for the sheet lookup below.
            rels[Str(rel.attribute("Id").value())] = {type, target};
            if (type.endsWith(QLatin1String("/styles")))
                stylesPath = target;
            else if (type.endsWith(QLatin1String("/sharedStrings")))
                stringsPath = target;
        }
        rel = next;
    }
    if (!stylesPath.isEmpty() && !ParseXml(zip.Part(stylesPath), styles, why, stylesPath))
        return fail(why);
    if (!stringsPath.isEmpty() && !ParseXml(zip.Part(stringsPath), strings, why, stringsPath))
        return fail(why);

    int index = 0;
    // `index` counts every sheet entry, chart sheets included, but only worksheet relationships
    // are loaded.
    for (pugi::xml_node sheet : workbook.child("workbook").child("sheets").children("sheet")) {
        const auto it = rels.find(RelationshipId(sheet));
        if (it != rels.end() && it->second.first.endsWith(QLatin1String("/worksheet"))) {
            if (!LoadSheet(book, Str(sheet.attribute("name").value()), it->second.second, index))
                return fail(error);
        }
        ++index;
    }
    if (sheets.empty())
        return fail(QStringLiteral("aucune feuille de calcul"));
    return true;
}

bool XlsxWorkbookData::LoadSheet(XlsxWorkbook* book, const QString& name, const QString& partPath, int index)
{
    // The data is heap-allocated so that its address, which the XlsxSheet handle holds, stays
    // fixed while the vector grows.
    auto s = std::make_unique<XlsxSheetData>();
    s->name = name;
    s->path = partPath;
    s->index = index;
    if (!zip.Contains(partPath)) {
        error = QStringLiteral("feuille « %1 » absente").arg(name);
        return false;
    }
    if (!ParseXml(zip.Part(partPath), s->doc, error, partPath))
        return false;
    if (!s->doc.child("worksheet")) {
        error = QStringLiteral("feuille « %1 » sans contenu").arg(name);
        return false;
    }
    if (!PrepareSheet(*s))
        return false;
    s->api = std::make_unique<XlsxSheet>(book, s.get());
    sheets.push_back(std::move(s));
    return true;
}

/// Indexes the rows, names every row and cell, writes shared formulas out in full and takes
/// the merged areas, page breaks and active cell into memory. False with `error` set when a
/// row or a cell lies past the last row or column a workbook holds.
bool XlsxWorkbookData::PrepareSheet(XlsxSheetData& s)
{
    pugi::xml_node ws = s.doc.child("worksheet");
    // A worksheet without sheetData gets an empty one in schema order.
    s.sheetData = ChildInOrder(ws, "sheetData", WorksheetOrder);
    int lastRow = 0;
    struct SharedMaster {
        int row;
        int column;
        QString text;
    };
    std::map<QString, SharedMaster> masters;
    std::vector<std::tuple<pugi::xml_node, int, int>> sharedUsers;
    for (pugi::xml_node row : s.sheetData.children("row")) {
        const int written = row.attribute("r").as_int();  // as_int stops at the ends of an int
        // A missing, repeated or decreasing row number is replaced by the previous row plus one.
        // For example, rows written 3, (none), 2 become 3, 4, 5, so rows is strictly increasing.
        const int r = written <= lastRow ? lastRow + 1 : written;
        if (r > MaxSheetRows) {
            error = QStringLiteral("la ligne %1 de la feuille « %2 » est au-delà de la dernière ligne d'un "
                                   "classeur (%3)")
                        .arg(r == written ? Str(row.attribute("r").value()) : QString::number(r), s.name)
                        .arg(MaxSheetRows);
            return false;
        }
        lastRow = r;
        SetAttr(row, "r", r);
        // Spans are only a hint and become wrong once cells move.
        row.remove_attribute("spans");  // a hint only, wrong once cells move
        s.rows[r] = row;
        int lastColumn = 0;
        for (pugi::xml_node c : row.children("c")) {
            int column = ColumnOf(c.attribute("r").value());
            // Cells get the same treatment within a row, so each row's cells are strictly
            // ascending, which Cell() relies on.
            if (column <= lastColumn)
                column = lastColumn + 1;
            if (column > MaxSheetColumns) {
                error = QStringLiteral("la cellule « %1 » de la feuille « %2 » est au-delà de la dernière colonne "
                                       "d'un classeur (%3)")
                            .arg(Str(c.attribute("r").value()), s.name, ColumnLetters(MaxSheetColumns));
                return false;
            }
            lastColumn = column;
            SetAttr(c, "r", CellName(r, column));
            pugi::xml_node f = c.child("f");
            if (f && std::strcmp(f.attribute("t").value(), "shared") == 0) {
                const QString si = Str(f.attribute("si").value());
                // The master of a shared formula carries a ref and text. Every cell in the group,
                // the master included, is recorded as a user.
                if (f.attribute("ref") && *f.text().get())
                    masters[si] = SharedMaster{r, column, Str(f.text().get())};
                sharedUsers.emplace_back(c, r, column);
            }
        }
    }
    for (auto& [c, r, column] : sharedUsers) {
        pugi::xml_node f = c.child("f");
        const auto it = masters.find(Str(f.attribute("si").value()));
        // Users whose si has no master keep their shared form.
        if (it == masters.end())
            continue;
        // Each user gets the master's text moved by its offset from the master. For example,
        // master B2 "A1*2" gives C4 the text "B3*2", and the master gets its own text back
        // unchanged because its offset is zero.
        const QString text = ShiftFormula(it->second.text, r - it->second.row, column - it->second.column);
        f.remove_attribute("t");
        f.remove_attribute("ref");
        f.remove_attribute("si");
        f.text().set(Utf8(text).constData());
    }

    if (pugi::xml_node merges = ws.child("mergeCells")) {
        for (pugi::xml_node m : merges.children("mergeCell"))
            if (const auto r = ParseCellRange(Str(m.attribute("ref").value())))
                s.merges.append(*r);
        // Merged areas and row breaks are held in memory from here on; WriteSheet writes them
        // back.
        ws.remove_child(merges);
    }
    if (pugi::xml_node breaks = ws.child("rowBreaks")) {
        for (pugi::xml_node b : breaks.children("brk")) {
            const int id = b.attribute("id").as_int();
            // A stored id is the row above the break, so row id + 1 starts the page.
            if (id < MaxSheetRows)  // a break below the last row is no break
                s.breaks.insert(id + 1);
        }
        ws.remove_child(breaks);
    }
    const pugi::xml_node view = ws.child("sheetViews").child("sheetView");
    // When several selections exist, the last one with a valid activeCell wins.
    for (pugi::xml_node sel : view.children("selection")) {
        const CellAddress a = ParseCellName(Str(sel.attribute("activeCell").value()));
        if (a.IsValid())
            s.active = a;
    }
    return true;
}

// ---- cells -----------------------------------------------------------------------------

pugi::xml_node XlsxWorkbookData::Row(XlsxSheetData& s, int row, bool create)
{
    const auto it = s.rows.find(row);
    if (it != s.rows.end())
        return it->second;
    if (!create)
        return {};
    // The new row goes before the next higher row so that sheetData stays in row order.
    const auto next = s.rows.upper_bound(row);
    pugi::xml_node node = next == s.rows.end() ? s.sheetData.append_child("row")
                                               : s.sheetData.insert_child_before("row", next->second);
    SetAttr(node, "r", row);
    s.rows[row] = node;
    return node;
}

pugi::xml_node XlsxWorkbookData::Cell(XlsxSheetData& s, int row, int column, bool create)
{
    pugi::xml_node r = Row(s, row, create);
    if (!r)
        return {};
    pugi::xml_node before;
    // The scan stops at the first cell past `column`, which works because cells are kept in
    // ascending column order.
    for (pugi::xml_node c : r.children("c")) {
        const int col = ColumnOf(c.attribute("r").value());
        if (col == column)
            return c;
        if (col > column) {
            before = c;
            break;
        }
    }
    if (!create)
        return {};
    pugi::xml_node c = before ? r.insert_child_before("c", before) : r.append_child("c");
    SetAttr(c, "r", CellName(row, column));
    // Style 0 is the default style and is not written.
    const int style = DefaultStyle(s, r, column);
    if (style > 0)
        SetAttr(c, "s", style);
    return c;
}

/// A new cell takes the style of its row, else of its column, as the spreadsheet does.
int XlsxWorkbookData::DefaultStyle(XlsxSheetData& s, pugi::xml_node row, int column)
{
    // A row with customFormat imposes its style on new cells; otherwise the first col range that
    // contains the column decides, and a col without a style gives 0.
    if (row.attribute("customFormat").as_bool())
        return row.attribute("s").as_int();
    for (pugi::xml_node col : s.doc.child("worksheet").child("cols").children("col"))
        if (column >= col.attribute("min").as_int() && column <= col.attribute("max").as_int())
            return col.attribute("style").as_int();
    return 0;
}

int XlsxWorkbookData::StyleWithFormat(int baseStyle, const QString& code)
{
    const auto key = std::make_pair(baseStyle, code);
    if (const auto it = formatStyles.find(key); it != formatStyles.end())
        return it->second;
    pugi::xml_node sheet = styles.child("styleSheet");
    pugi::xml_node xfs = sheet.child("cellXfs");
    // A workbook with no cell formats keeps the base style, and the format is not applied.
    if (!xfs || !xfs.child("xf"))
        return baseStyle;
    static const std::map<QString, int> builtIn = {
        {QStringLiteral("General"), 0}, {QStringLiteral("0"), 1},       {QStringLiteral("0.00"), 2},
        {QStringLiteral("#,##0"), 3},   {QStringLiteral("#,##0.00"), 4}, {QStringLiteral("0%"), 9},
        {QStringLiteral("0.00%"), 10},  {QStringLiteral("@"), 49},
    };
    int formatId = -1;
    if (const auto it = builtIn.find(code); it != builtIn.end())
        formatId = it->second;
    if (formatId < 0) {
        pugi::xml_node formats = sheet.child("numFmts");
        if (!formats)
            formats = sheet.prepend_child("numFmts");
        // Custom format ids start at 164 unless the file already uses higher ones; an existing
        // numFmt with the same code is reused.
        int highest = 163;  // own formats are numbered from 164
        for (pugi::xml_node f : formats.children("numFmt")) {
            if (Str(f.attribute("formatCode").value()) == code)
                formatId = f.attribute("numFmtId").as_int();
            highest = qMax(highest, f.attribute("numFmtId").as_int());
        }
        if (formatId < 0) {
            formatId = highest + 1;
            pugi::xml_node f = formats.append_child("numFmt");
            SetAttr(f, "numFmtId", formatId);
            SetAttr(f, "formatCode", code);
            SetAttr(formats, "count", int(std::distance(formats.children("numFmt").begin(), formats.children("numFmt").end())));
        }
    }
    // `count` ends as the number of xf entries, which is the index an appended copy will have.
    int count = 0;
    pugi::xml_node base;
    for (pugi::xml_node xf : xfs.children("xf")) {
        if (count == baseStyle)
            base = xf;
        ++count;
    }
    if (!base)
        base = xfs.child("xf");
    int style = baseStyle;
    // Example: with 5 xf entries, base 2 using numFmtId 0 and code "#,##0.00" (id 4), a copy of xf
    // 2 with id 4 is appended as style 5 and the count becomes 6. If the base already uses the
    // format, it is returned as is.
    if (base.attribute("numFmtId").as_int() != formatId) {
        pugi::xml_node copy = xfs.append_copy(base);
        SetAttr(copy, "numFmtId", formatId);
        SetAttr(copy, "applyNumberFormat", 1);
        style = count;
        SetAttr(xfs, "count", count + 1);
    }
    formatStyles[key] = style;
    return style;
}

void XlsxWorkbookData::CreateSharedStrings()
{
    const QString folder = FolderOf(workbookPath);
    // The new part sits next to the workbook part, as "xl/sharedStrings.xml" for
    // "xl/workbook.xml".
    stringsPath = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("sharedStrings.xml");
    AddDeclaration(strings);
    pugi::xml_node sst = strings.append_child("sst");
    sst.append_attribute("xmlns") = MainNamespace;
    pugi::xml_node relRoot = workbookRels.child("Relationships");
    QString id;
    // Takes the first rId number that no relationship uses yet.
    for (int n = 1;; ++n) {
        id = QStringLiteral("rId%1").arg(n);
        bool used = false;
        for (pugi::xml_node rel : relRoot.children("Relationship"))
            used = used || Str(rel.attribute("Id").value()) == id;
        if (!used)
            break;
    }
    pugi::xml_node rel = relRoot.append_child("Relationship");
    SetAttr(rel, "Id", id);
    rel.append_attribute("Type") = SharedStringsRel;
    // The relationship target is relative to the workbook's folder, and the content-type override
    // is absolute.
    SetAttr(rel, "Target", stringsPath.mid(folder.isEmpty() ? 0 : folder.size() + 1));
    pugi::xml_node o = contentTypes.child("Types").append_child("Override");
    SetAttr(o, "PartName", QLatin1Char('/') + stringsPath);
    o.append_attribute("ContentType") = SharedStringsType;
}

int XlsxWorkbookData::StringIndex(const QString& text)
{
    if (stringsPath.isEmpty())
        CreateSharedStrings();
    pugi::xml_node sst = strings.child("sst");
    if (!stringsIndexed) {
        // Plain entries (one <t>, no formatted runs) can be shared by new texts.
        for (pugi::xml_node si : sst.children("si")) {
            pugi::xml_node t = si.child("t");
            if (t && !t.next_sibling() && !si.child("r"))
                stringIndex.emplace(Str(t.text().get()), stringCount);
            ++stringCount;
        }
        stringsIndexed = true;
    }
    if (const auto it = stringIndex.find(text); it != stringIndex.end())
        return it->second;
    pugi::xml_node t = sst.append_child("si").append_child("t");
    // Keeps leading and trailing spaces of the text.
    t.append_attribute("xml:space") = "preserve";
    t.text().set(Utf8(text).constData());
    stringIndex.emplace(text, stringCount);
    return stringCount++;
}

pugi::xml_node XlsxWorkbookData::PrintAreaName(const XlsxSheetData& s) const
{
    for (pugi::xml_node n : workbook.child("workbook").child("definedNames").children("definedName"))
        if (std::strcmp(n.attribute("name").value(), "_xlnm.Print_Area") == 0
            && n.attribute("localSheetId").as_int(-1) == s.index)
            return n;
    return {};
}

// ---- saving ----------------------------------------------------------------------------

void XlsxWorkbookData::WriteSheet(XlsxSheetData& s)
{
    pugi::xml_node ws = s.doc.child("worksheet");
    // Bounds of the cells present, used for dimension. Cells at B2 and D7 give "B2:D7", one cell
    // at B2 gives "B2", and a sheet with no cells gives "A1".
    int top = 0, bottom = 0, left = 0, right = 0;
    for (const auto& [r, row] : s.rows) {
        for (pugi::xml_node c : row.children("c")) {
            // Formulas keep no stale result: the spreadsheet computes them on opening.
            if (c.child("f")) {
                while (pugi::xml_node v = c.child("v"))
                    c.remove_child(v);
                c.remove_attribute("t");
            }
            const int column = ColumnOf(c.attribute("r").value());
            top = top == 0 ? r : qMin(top, r);
            bottom = qMax(bottom, r);
            left = left == 0 ? column : qMin(left, column);
            right = qMax(right, column);
        }
    }
    const QString dimension = top == 0 ? QStringLiteral("A1") : CellRangeName(CellRange{top, left, bottom, right});
    SetAttr(ChildInOrder(ws, "dimension", WorksheetOrder), "ref", dimension);

    // Merges and breaks were taken out of the XML by PrepareSheet, so they are rebuilt here in
    // schema order.
    ws.remove_child("mergeCells");
    if (!s.merges.isEmpty()) {
        pugi::xml_node merges = InsertInOrder(ws, "mergeCells", WorksheetOrder);
        SetAttr(merges, "count", int(s.merges.size()));
        for (const CellRange& m : s.merges.All())
            SetAttr(merges.append_child("mergeCell"), "ref", CellRangeName(m));
    }
    ws.remove_child("rowBreaks");
    if (!s.breaks.empty()) {
        pugi::xml_node breaks = InsertInOrder(ws, "rowBreaks", WorksheetOrder);
        SetAttr(breaks, "count", int(s.breaks.size()));
        SetAttr(breaks, "manualBreakCount", int(s.breaks.size()));
        for (int row : s.breaks) {
            pugi::xml_node b = breaks.append_child("brk");
            // Written back as the row above the break, across every column (max is the last
            // column's zero-based index).
            SetAttr(b, "id", row - 1);
            SetAttr(b, "max", MaxSheetColumns - 1);
            SetAttr(b, "man", 1);
        }
    }

    // The active cell, in the selection of the active pane.
    pugi::xml_node views = ChildInOrder(ws, "sheetViews", WorksheetOrder);
    pugi::xml_node view = views.child("sheetView");
    if (!view) {
        view = views.append_child("sheetView");
        SetAttr(view, "workbookViewId", 0);
    }
    const pugi::xml_node pane = view.child("pane");
    // With a pane, the selection of its active pane (topLeft when unnamed) is the one updated;
    // without a pane, the topLeft selection is updated.
    const QString activePane = pane ? Str(pane.attribute("activePane").as_string("topLeft")) : QString();
    pugi::xml_node selection;
    for (pugi::xml_node sel : view.children("selection"))
        if (Str(sel.attribute("pane").as_string("topLeft")) == (pane ? activePane : QStringLiteral("topLeft")))
            selection = sel;
    if (!selection) {
        selection = pane ? view.insert_child_after("selection", pane) : view.prepend_child("selection");
        if (pane)
            SetAttr(selection, "pane", activePane);
    }
    const QString name = CellName(s.active.row, s.active.column);
    // The selection is reduced to the active cell alone, so a stale activeCellId is dropped.
    selection.remove_attribute("activeCellId");
    SetAttr(selection, "activeCell", name);
    SetAttr(selection, "sqref", name);

    zip.SetPart(s.path, SaveXml(s.doc));
}

QByteArray XlsxWorkbookData::Package(QString& why)
{
    // Each sheet's in-memory rows, merges, breaks and active cell go into its part before the
    // package is built.
    for (auto& s : sheets)
        WriteSheet(*s);
    pugi::xml_node root = workbook.child("workbook");
    // Formula results were dropped in WriteSheet, so the spreadsheet is asked to recompute
    // everything on load.
    SetAttr(ChildInOrder(root, "calcPr", WorkbookOrder), "fullCalcOnLoad", 1);
    zip.SetPart(workbookPath, SaveXml(workbook));
    zip.SetPart(workbookRelsPath, SaveXml(workbookRels));
    zip.SetPart(QStringLiteral("[Content_Types].xml"), SaveXml(contentTypes));
    if (!stylesPath.isEmpty())
        zip.SetPart(stylesPath, SaveXml(styles));
    if (!stringsPath.isEmpty()) {
        pugi::xml_node sst = strings.child("sst");
        // The total reference count would have to be recounted over every sheet, so it is dropped;
        // uniqueCount is the number of si entries.
        sst.remove_attribute("count");
        SetAttr(sst, "uniqueCount", int(std::distance(sst.children("si").begin(), sst.children("si").end())));
        zip.SetPart(stringsPath, SaveXml(strings));
    }
    if (!corePath.isEmpty()) {
        if (pugi::xml_node props = core.document_element()) {
            if (!props.attribute("xmlns:dc"))
                props.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
            pugi::xml_node title = props.child("dc:title");
            if (!title)
                title = props.append_child("dc:title");
            title.text().set(Utf8(caption).constData());
            zip.SetPart(corePath, SaveXml(core));
        }
    }
    // An empty result means failure, with `why` set, as SaveAs checks.
    return zip.Write(why);
}

// ---- XlsxSheet ---------------------------------------------------------------------------

XlsxSheet::XlsxSheet(XlsxWorkbook* book, XlsxSheetData* data) : mBook(book), mData(data) {}

QString XlsxSheet::Name() const
{
    return mData->name;
}

void XlsxSheet::SetText(int row, int column, const QString& text)
{
    CheckCell(row, column);
    XlsxWorkbookData& b = *mBook->d;
    pugi::xml_node c = b.Cell(*mData, row, column, true);
    ClearValue(c);
    const QString safe = XmlSafe(text);
    // Text that is empty after filtering leaves the cell present, styled and empty.
    if (safe.isEmpty())
        return;
    SetAttr(c, "t", QStringLiteral("s"));
    // Values are stored as indices into the shared-string table, with type "s".
    c.append_child("v").text().set(b.StringIndex(safe));
}

void XlsxSheet::SetNumber(int row, int column, double value, const QString& numberFormat)
{
    CheckCell(row, column);
    if (!std::isfinite(value))
        throw SheetError(QStringLiteral("Valeur numérique invalide en %1.").arg(CellName(row, column)));
    XlsxWorkbookData& b = *mBook->d;
    pugi::xml_node c = b.Cell(*mData, row, column, true);
    ClearValue(c);
    c.append_child("v").text().set(NumberText(value).constData());
    if (!numberFormat.isEmpty()) {
        const int style = b.StyleWithFormat(c.attribute("s").as_int(), numberFormat);
        // Writes the style unless it would add s="0" to a cell that had no style.
        if (style > 0 || c.attribute("s"))
            SetAttr(c, "s", style);
    }
}

void XlsxSheet::SetFormula(int row, int column, const QString& formula)
{
    CheckCell(row, column);
    pugi::xml_node c = mBook->d->Cell(*mData, row, column, true);
    ClearValue(c);
    // "=A1+1" is stored as "A1+1"; the formula text in the file carries no "=".
    const QString text = formula.startsWith(QLatin1Char('=')) ? formula.mid(1) : formula;
    // No value is written, so the spreadsheet computes one when it opens the file.
    c.append_child("f").text().set(Utf8(XmlSafe(text)).constData());
}

void XlsxSheet::SetDate(int row, int column, const QDate& date, const QString& numberFormat)
{
    // An invalid date clears the cell through SetText.
    if (!date.isValid()) {
        SetText(row, column, QString());
        return;
    }
    // Spreadsheet dates count days from 30 December 1899.
    const qint64 serial = date.toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    SetNumber(row, column, double(serial), numberFormat);
}

void XlsxSheet::SetValue(int row, int column, const QString& typed)
{
    // Accepts amounts with exactly two decimals, with optional thousands separated by spaces: "1
    // 234.50" and "-12.00" match, while "1234.5" and "12 34.00" stay text.
    static const QRegularExpression amount(QStringLiteral("^-?(\\d{1,3}( \\d{3})+|\\d+)\\.\\d\\d$"));
    // A lone "=" is written as text.
    if (typed.startsWith(QLatin1Char('=')) && typed.size() > 1)
        SetFormula(row, column, typed);
    else if (amount.match(typed).hasMatch())
        SetNumber(row, column, QString(typed).remove(QLatin1Char(' ')).toDouble(), QStringLiteral("#,##0.00"));
    else
        SetText(row, column, typed);
}

void XlsxSheet::Select()
{
    pugi::xml_node root = mBook->d->workbook.child("workbook");
    pugi::xml_node view = ChildInOrder(root, "bookViews", WorkbookOrder).child("workbookView");
    if (!view)
        view = root.child("bookViews").append_child("workbookView");
    SetAttr(view, "activeTab", mData->index);
    // Moves the first visible tab back when it would hide this sheet.
    if (view.attribute("firstSheet").as_int() > mData->index)
        SetAttr(view, "firstSheet", mData->index);
    for (auto& s : mBook->d->sheets) {
        pugi::xml_node ws = s->doc.child("worksheet");
        pugi::xml_node sheetView = ChildInOrder(ws, "sheetViews", WorksheetOrder).child("sheetView");
        if (!sheetView) {
            sheetView = ws.child("sheetViews").append_child("sheetView");
            SetAttr(sheetView, "workbookViewId", 0);
        }
        // Only this sheet keeps tabSelected, so exactly one tab ends up selected among the loaded
        // worksheets.
        sheetView.remove_attribute("tabSelected");
        if (s.get() == mData)
            sheetView.prepend_attribute("tabSelected") = 1;
    }
}

void XlsxSheet::SelectCell(int row, int column)
{
    CheckCell(row, column);
    // Written into the sheet's selection only on save.
    mData->active = CellAddress{row, column};
}

CellAddress XlsxSheet::ActiveCell() const
{
    return mData->active;
}

void XlsxSheet::CopyRows(int first, int last, int target)
{
    CheckRows(first, last);
    const int count = last - first + 1;
    // The target span must fit on the sheet as well.
    CheckRows(target, target + count - 1);
    const int delta = target - first;
    XlsxSheetData& s = *mData;
    // A copy onto itself (delta 0) changes nothing but the active cell.
    if (delta != 0) {
        // Take the source first: the target rows may overlap it.
        pugi::xml_document copies;
        std::vector<int> sourceRows;
        for (auto it = s.rows.lower_bound(first); it != s.rows.end() && it->first <= last; ++it) {
            copies.append_copy(it->second);
            sourceRows.push_back(it->first);
        }
        QList<CellRange> merges = s.merges.Within(first, last);
        for (CellRange& m : merges) {
            m.top += delta;
            m.bottom += delta;
        }

        const int targetLast = target + count - 1;
        for (auto it = s.rows.lower_bound(target); it != s.rows.end() && it->first <= targetLast;) {
            s.sheetData.remove_child(it->second);
            it = s.rows.erase(it);
        }
        // Merged areas that reach into the target rows are dropped; areas wholly inside the source
        // are copied below.
        s.merges.RemoveTouching(target, targetLast);

        size_t i = 0;
        for (pugi::xml_node copy : copies.children("row")) {
            const int row = sourceRows[i++] + delta;
            const auto next = s.rows.upper_bound(row);
            pugi::xml_node node = next == s.rows.end() ? s.sheetData.append_copy(copy)
                                                       : s.sheetData.insert_copy_before(copy, next->second);
            SetAttr(node, "r", row);
            for (pugi::xml_node c : node.children("c")) {
                SetAttr(c, "r", CellName(row, ColumnOf(c.attribute("r").value())));
                if (pugi::xml_node f = c.child("f")) {
                    // Only rows move (no columns), and "$" rows stay. A formula's ref (its shared
                    // or array range) moves with it.
                    f.text().set(Utf8(ShiftFormula(Str(f.text().get()), delta)).constData());
                    if (f.attribute("ref"))
                        SetAttr(f, "ref", ShiftFormula(Str(f.attribute("ref").value()), delta));
                }
            }
            s.rows[row] = node;
        }
        s.merges.append(merges);
    }
    // The next write position becomes column 1 of the first copied row.
    s.active = CellAddress{target, 1};
}

void XlsxSheet::DeleteRows(int first, int last)
{
    CheckRows(first, last);
    const int count = last - first + 1;
    XlsxWorkbookData& b = *mBook->d;
    XlsxSheetData& s = *mData;

    // Rows in the deleted span are removed from the XML; rows below move up by count and their
    // cells are renamed.
    std::map<int, pugi::xml_node> rows;
    for (auto& [r, node] : s.rows) {
        if (r >= first && r <= last) {
            s.sheetData.remove_child(node);
            continue;
        }
        if (r > last) {
            const int moved = r - count;
            SetAttr(node, "r", moved);
            for (pugi::xml_node c : node.children("c"))
                SetAttr(c, "r", CellName(moved, ColumnOf(c.attribute("r").value())));
            rows[moved] = node;
        } else {
            rows[r] = node;
        }
    }
    s.rows.swap(rows);

    // Formulas of every sheet that point into this one.
    for (auto& other : b.sheets) {
        // Unqualified references are adjusted only in formulas on this sheet; formulas on other
        // sheets are adjusted only when they name it.
        const bool here = other.get() == &s;
        for (const auto& [r, row] : other->rows)
            for (pugi::xml_node c : row.children("c")) {
                pugi::xml_node f = c.child("f");
                if (!f)
                    continue;
                const QString text = Str(f.text().get());
                const QString changed = FormulaAfterRowsDeleted(text, s.name, here, first, last);
                if (changed != text)
                    f.text().set(Utf8(changed).constData());
                // A formula's ref range belongs to its own sheet, so it is adjusted only here.
                if (here && f.attribute("ref"))
                    SetAttr(f, "ref", RangesAfterDeletion(Str(f.attribute("ref").value()), first, last));
            }
    }
    pugi::xml_node names = b.workbook.child("workbook").child("definedNames");
    for (pugi::xml_node n = names.child("definedName"); n;) {
        pugi::xml_node next = n.next_sibling("definedName");
        const QString text = Str(n.text().get());
        // Defined names always name their sheet, so unqualified references in them are left alone.
        const QString changed = FormulaAfterRowsDeleted(text, s.name, false, first, last);
        if (changed != text) {
            // A print area whose rows are all gone is no print area.
            if (changed.contains(QLatin1String("#REF!")) && std::strcmp(n.attribute("name").value(), "_xlnm.Print_Area") == 0)
                names.remove_child(n);
            else
                n.text().set(Utf8(changed).constData());
        }
        n = next;
    }

    QList<CellRange> merges;
    for (CellRange m : s.merges.All()) {
        const auto r = RowsAfterDeletion(m.top, m.bottom, first, last);
        if (!r)
            continue;
        m.top = r->first;
        m.bottom = r->second;
        // An area shrunk to a single cell is no merge and is dropped.
        if (m.top != m.bottom || m.left != m.right)
            merges.append(m);
    }
    s.merges = merges;

    std::set<int> breaks;
    for (int row : s.breaks) {
        if (row >= first && row <= last)
            continue;  // the row that started the page is gone
        // Example: breaks {5, 12} with rows 4..6 deleted drop 5 and move 12 to 9. A break that
        // ends up at row 1 is dropped.
        const int moved = row > last ? row - count : row;
        if (moved > 1)
            breaks.insert(moved);
    }
    s.breaks.swap(breaks);

    // Conditional formats, validations and links keep to their cells.
    pugi::xml_node ws = s.doc.child("worksheet");
    const auto shiftRanges = [&](pugi::xml_node parent, const char* element, const char* attribute) {
        for (pugi::xml_node n = parent.child(element); n;) {
            pugi::xml_node next = n.next_sibling(element);
            const QString ranges = RangesAfterDeletion(Str(n.attribute(attribute).value()), first, last);
            // An element whose ranges are all gone is removed; parents that are absent are null
            // nodes, so nothing happens for them.
            if (ranges.isEmpty())
                parent.remove_child(n);
            else
                SetAttr(n, attribute, ranges);
            n = next;
        }
    };
    shiftRanges(ws, "conditionalFormatting", "sqref");
    shiftRanges(ws.child("dataValidations"), "dataValidation", "sqref");
    shiftRanges(ws.child("hyperlinks"), "hyperlink", "ref");

    // The active cell moves to column 1 of the first row after the gap.
    s.active = CellAddress{first, 1};
}

void XlsxSheet::AddPageBreak()
{
    // A break before row 1 would start no new page.
    if (mData->active.row > 1)
        mData->breaks.insert(mData->active.row);
}

QList<int> XlsxSheet::PageBreaks() const
{
    return QList<int>(mData->breaks.begin(), mData->breaks.end());
}

QList<CellRange> XlsxSheet::MergedRanges() const
{
    return mData->merges.All();
}

void XlsxSheet::SetPrintArea(const QString& area)
{
    XlsxWorkbookData& b = *mBook->d;
    QString text = area.trimmed();
    // A sheet prefix in the text is ignored; the area always belongs to this sheet.
    const qsizetype bang = text.lastIndexOf(QLatin1Char('!'));
    if (bang >= 0)
        text = text.mid(bang + 1);
    pugi::xml_node existing = b.PrintAreaName(*mData);
    if (text.isEmpty()) {
        if (existing)
            existing.parent().remove_child(existing);
        return;
    }
    const std::optional<CellRange> range = ParseCellRange(text);
    if (!range)
        throw SheetError(QStringLiteral("Zone d'impression invalide : « %1 ».").arg(area));
    if (!existing) {
        pugi::xml_node names = ChildInOrder(b.workbook.child("workbook"), "definedNames", WorkbookOrder);
        existing = names.append_child("definedName");
        existing.append_attribute("name") = "_xlnm.Print_Area";
        SetAttr(existing, "localSheetId", mData->index);
    }
    // The area is stored as absolute and qualified: "A1:N39" on "Feuille 2" becomes 'Feuille
    // 2'!$A$1:$N$39.
    const QString value = QuotedSheetName(mData->name) + QLatin1Char('!') + CellRangeName(*range, true);
    existing.text().set(Utf8(value).constData());
}

QString XlsxSheet::PrintArea() const
{
    const pugi::xml_node n = mBook->d->PrintAreaName(*mData);
    if (!n)
        return {};
    QStringList parts;
    // Each comma-separated area loses its sheet prefix: 'Feuille 2'!$A$1:$N$39 gives "$A$1:$N$39".
    for (QString part : Str(n.text().get()).split(QLatin1Char(','))) {
        const qsizetype bang = part.lastIndexOf(QLatin1Char('!'));
        parts << (bang >= 0 ? part.mid(bang + 1) : part);
    }
    return parts.join(QLatin1Char(','));
}

// ---- XlsxWorkbook ----------------------------------------------------------------------

XlsxWorkbook::XlsxWorkbook() : d(std::make_unique<XlsxWorkbookData>()) {}

// Defined here, where XlsxWorkbookData is complete, so the unique_ptr can delete it.
XlsxWorkbook::~XlsxWorkbook() = default;

bool XlsxWorkbook::Open(const QString& templatePath)
{
    // Each open starts from empty data, so nothing from an earlier workbook survives.
    d = std::make_unique<XlsxWorkbookData>();
    try {
        d->open = d->Load(this, templatePath);
    } catch (const std::bad_alloc&) {
        // No template needs memory the workbench cannot give: such a file is not one.
        d = std::make_unique<XlsxWorkbookData>();
        d->error = QStringLiteral("Le modèle « %1 » n'est pas un classeur lisible : la mémoire manque pour l'ouvrir")
                       .arg(templatePath);
    }
    // After a failure only the error message is kept, so no partly loaded parts, sheets or handles
    // remain.
    if (!d->open) {
        const QString error = d->error;
        d = std::make_unique<XlsxWorkbookData>();
        d->error = error;
    }
    return d->open;
}

bool XlsxWorkbook::IsOpen() const
{
    return d->open;
}

QString XlsxWorkbook::TemplatePath() const
{
    return d->templatePath;
}

QString XlsxWorkbook::ErrorString() const
{
    return d->error;
}

QStringList XlsxWorkbook::SheetNames() const
{
    QStringList names;
    for (const auto& s : d->sheets)
        names << s->name;
    return names;
}

XlsxSheet* XlsxWorkbook::Sheet(const QString& name)
{
    for (const auto& s : d->sheets)
        if (s->name.compare(name, Qt::CaseInsensitive) == 0)
            return s->api.get();
    return nullptr;
}

XlsxSheet* XlsxWorkbook::ActiveSheet()
{
    if (d->sheets.empty())
        return nullptr;
    // activeTab counts every sheet; when it points at a chart sheet or at nothing, the first
    // worksheet is returned.
    const int active = d->workbook.child("workbook").child("bookViews").child("workbookView").attribute("activeTab").as_int();
    for (const auto& s : d->sheets)
        if (s->index == active)
            return s->api.get();
    return d->sheets.front()->api.get();
}

void XlsxWorkbook::SetCaption(const QString& caption)
{
    d->caption = XmlSafe(caption);
}

QString XlsxWorkbook::Caption() const
{
    return d->caption;
}

bool XlsxWorkbook::SaveAs(const QString& path)
{
    const auto fail = [&](const QString& reason) {
        d->error = QStringLiteral("Le classeur n'a pas pu être enregistré dans « %1 » : %2").arg(path, reason);
        return false;
    };
    if (!d->open)
        return fail(QStringLiteral("aucun classeur n'est ouvert."));
    const QFileInfo target(path);
    const QFileInfo source(d->templatePath);
    // The template is never overwritten, whether named by the same absolute path or reached
    // through a link to the same file.
    if (target.absoluteFilePath() == source.absoluteFilePath()
        || (target.exists() && target.canonicalFilePath() == source.canonicalFilePath()))
        return fail(QStringLiteral("c'est le modèle lui-même, qui ne doit pas être remplacé."));
    QString why;
    const QByteArray bytes = d->Package(why);
    if (bytes.isEmpty())
        return fail(why);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
