/*
 * Reads a saved .xlsx archive into memory with libzip, keeps each part's bytes by name, and
 * answers questions about cells, styles, rows, merges, page breaks, defined names, views and
 * document properties by parsing those parts with pugixml. IsValid is true only when the
 * constructor could parse both workbook.xml and its relationships part. Sheet queries go from a
 * sheet name through the workbook's sheet list and relationships to the sheet part's path. Cell
 * and row lookups use a per-sheet document parsed once and cached, and style lookups one cached
 * styles document, while Merges, PageBreakRows and the view queries parse the sheet part again on
 * each call. A missing sheet, row, cell or attribute yields an empty pugixml node, so queries
 * answer with empty text, zero or false instead of failing.
 */
#pragma once
// Reads a saved .xlsx file back, on its own (libzip and pugixml only, nothing of the
// workbook layer), so that tests check what a spreadsheet program would find in the file.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>
#include <zip.h>

#include <map>
#include <memory>

#include "TestSupport.h"

/// The small test workbook built from tests/platform/sheet_fixture.xlsx.txt: on PAGE1 a
/// 3-row block (merged title A1:D1 30 pt high; row 2: "Libellé", C2 10, E2 5, M2 =C2+E2,
/// N2 =$C$2+C2; row 3 20 pt high: merged "Total" A3:B3, C3 =SUM(C2:C2)), print area A1:N3,
/// a page break above row 3; on PAGE2 formulas into PAGE1 (=PAGE1!C2*2,
/// =SUM(PAGE1!C2:C3), =PAGE1!$M$2). Its title is "Classeur d'essai".
inline QString SheetFixturePath()
{
    // Resolved from BinDir() one level up into tests/data, so it relies on the binary directory
    // sitting beside the tests folder.
    return QDir(BinDir()).filePath(QStringLiteral("../tests/data/sheet_fixture.xlsx"));
}

/// Fingerprint of a file's bytes (empty when it cannot be read).
inline QByteArray FileFingerprint(const QString& path)
{
    QFile f(path);
    // SHA-256 of the whole content, so two fingerprints match only for identical bytes; an
    // unreadable file gives an empty array, while an empty readable file still gives a 32-byte
    // hash.
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

class SavedWorkbook {
public:
    explicit SavedWorkbook(const QString& path)
    {
        QFile f(path);
        // An unreadable file or bytes that are not a zip archive leave the object with no parts
        // and mOk false.
        if (!f.open(QIODevice::ReadOnly))
            return;
        mBytes = f.readAll();
        zip_error_t ze;
        zip_error_init(&ze);
        // With freep set to 0 libzip does not take ownership of the buffer, which is why the bytes
        // stay in mBytes for as long as the archive is read.
        zip_source_t* src = zip_source_buffer_create(mBytes.constData(), zip_uint64_t(mBytes.size()), 0, &ze);
        zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
        zip_error_fini(&ze);
        // When zip_open_from_source fails, the source still belongs to the caller and is freed
        // here; on success the archive owns it and zip_discard releases both.
        if (!z) {
            if (src)
                zip_source_free(src);
            return;
        }
        // Each entry is read whole into a buffer sized from its stat and stored under its archive
        // name, such as "xl/workbook.xml".
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(z, zip_uint64_t(i), 0, &st);
            zip_file_t* file = zip_fopen_index(z, zip_uint64_t(i), 0);
            QByteArray data(qsizetype(st.size), '\0');
            zip_fread(file, data.data(), st.size);
            zip_fclose(file);
            mParts[QString::fromUtf8(st.name)] = data;
        }
        // zip_discard closes the archive without writing anything back.
        zip_discard(z);
        // Only these two parts decide validity; shared strings and styles may be absent, and
        // queries that need them then answer empty or zero.
        mOk = Load(QStringLiteral("xl/workbook.xml"), mWorkbook) && Load(QStringLiteral("xl/_rels/workbook.xml.rels"), mRels);
        if (mParts.contains(QStringLiteral("xl/sharedStrings.xml"))) {
            pugi::xml_document sst;
            Load(QStringLiteral("xl/sharedStrings.xml"), sst);
            // Each si entry becomes one string made of all its t texts joined, so text split over
            // several runs reads as a single value; its position in mStrings is the index a cell's
            // v refers to.
            for (pugi::xml_node si : sst.child("sst").children("si")) {
                QString text;
                for (const pugi::xpath_node& t : si.select_nodes(".//t"))
                    text += QString::fromUtf8(t.node().text().get());
                mStrings << text;
            }
        }
    }

    bool IsValid() const { return mOk; }
    // Sorted by name, since the parts are held in a QMap.
    QStringList Parts() const { return mParts.keys(); }
    QByteArray Part(const QString& name) const { return mParts.value(name); }

    /// The text shown for a cell's value: a shared or inline text, or the stored number.
    QString Value(const QString& sheet, const QString& cell) const
    {
        // A cell that is not found is an empty node, so every branch below then returns empty
        // text.
        const pugi::xml_node c = Cell(sheet, cell);
        const QString t = QString::fromUtf8(c.attribute("t").value());
        if (t == QLatin1String("s"))
            return mStrings.value(c.child("v").text().as_int());
        if (t == QLatin1String("inlineStr"))
            return QString::fromUtf8(c.child("is").child("t").text().get());
        // Any other cell gives the text of its v as stored, for example "15" for a number or a
        // formula's cached result.
        return QString::fromUtf8(c.child("v").text().get());
    }
    bool IsText(const QString& sheet, const QString& cell) const
    {
        const QString t = QString::fromUtf8(Cell(sheet, cell).attribute("t").value());
        return t == QLatin1String("s") || t == QLatin1String("inlineStr");
    }
    bool HasCell(const QString& sheet, const QString& cell) const { return bool(Cell(sheet, cell)); }
    QString Formula(const QString& sheet, const QString& cell) const
    {
        return QString::fromUtf8(Cell(sheet, cell).child("f").text().get());
    }
    /// The number format of a cell's style ("#,##0.00" for the built-in format 4).
    QString NumberFormat(const QString& sheet, const QString& cell) const
    {
        // A cell without an s attribute reads as 0 and so takes the first cell format.
        const int xfIndex = Cell(sheet, cell).attribute("s").as_int();
        const pugi::xml_node xf = Xf(xfIndex);
        const int id = xf.attribute("numFmtId").as_int();
        // Ids 0, 2 and 4 are answered from this table without reading styles.xml; any other id is
        // looked up among the custom numFmts, and one found nowhere comes back as its digits, e.g.
        // "14".
        if (id == 2)
            return QStringLiteral("0.00");
        if (id == 4)
            return QStringLiteral("#,##0.00");
        if (id == 0)
            return QStringLiteral("General");
        pugi::xml_document styles;
        // Parsed anew on each call, separately from the styles document cached by Xf.
        Load(QStringLiteral("xl/styles.xml"), styles);
        for (pugi::xml_node f : styles.child("styleSheet").child("numFmts").children("numFmt"))
            if (f.attribute("numFmtId").as_int() == id)
                return QString::fromUtf8(f.attribute("formatCode").value());
        return QString::number(id);
    }
    /// An attribute of the cell format (xf) of a cell: "fontId", "borderId"...
    int StyleAttribute(const QString& sheet, const QString& cell, const char* name) const
    {
        return Xf(Cell(sheet, cell).attribute("s").as_int()).attribute(name).as_int();
    }
    double RowHeight(const QString& sheet, int row) const
    {
        // 0 when the row is missing or has no ht attribute.
        return Row(sheet, row).attribute("ht").as_double();
    }
    QStringList Merges(const QString& sheet) const
    {
        QStringList out;
        pugi::xml_document doc;
        LoadSheet(sheet, doc);
        for (pugi::xml_node m : doc.child("worksheet").child("mergeCells").children("mergeCell"))
            out << QString::fromUtf8(m.attribute("ref").value());
        // Sorted so that comparisons do not depend on the order in which the file lists the
        // ranges.
        out.sort();
        return out;
    }
    /// Rows that start a page (a break's id is the row above it).
    QList<int> PageBreakRows(const QString& sheet) const
    {
        QList<int> out;
        pugi::xml_document doc;
        LoadSheet(sheet, doc);
        for (pugi::xml_node b : doc.child("worksheet").child("rowBreaks").children("brk"))
            out << b.attribute("id").as_int() + 1;
        return out;
    }
    QString DefinedName(const QString& name, int localSheetId) const
    {
        for (pugi::xml_node n : mWorkbook.child("workbook").child("definedNames").children("definedName"))
            if (QString::fromUtf8(n.attribute("name").value()) == name && n.attribute("localSheetId").as_int(-1) == localSheetId)
                return QString::fromUtf8(n.text().get());
        return {};
    }
    int ActiveTab() const
    {
        // 0 when bookViews or activeTab is absent.
        return mWorkbook.child("workbook").child("bookViews").child("workbookView").attribute("activeTab").as_int();
    }
    bool TabSelected(const QString& sheet) const
    {
        pugi::xml_document doc;
        LoadSheet(sheet, doc);
        // Only the first sheetView is consulted; false when the attribute is absent.
        return doc.child("worksheet").child("sheetViews").child("sheetView").attribute("tabSelected").as_bool();
    }
    QString ActiveCell(const QString& sheet) const
    {
        pugi::xml_document doc;
        LoadSheet(sheet, doc);
        return QString::fromUtf8(doc.child("worksheet").child("sheetViews").child("sheetView").child("selection").attribute("activeCell").value());
    }
    QString Title() const
    {
        pugi::xml_document core;
        Load(QStringLiteral("docProps/core.xml"), core);
        // The child is found by its qualified name, so the title reads only when the element uses
        // the prefix "dc".
        return QString::fromUtf8(core.document_element().child("dc:title").text().get());
    }
    QString WorkbookContentType() const
    {
        pugi::xml_document types;
        Load(QStringLiteral("[Content_Types].xml"), types);
        // Empty when [Content_Types].xml has no Override for "/xl/workbook.xml".
        for (pugi::xml_node o : types.child("Types").children("Override"))
            if (QString::fromUtf8(o.attribute("PartName").value()) == QLatin1String("/xl/workbook.xml"))
                return QString::fromUtf8(o.attribute("ContentType").value());
        return {};
    }
    bool FullCalcOnLoad() const { return mWorkbook.child("workbook").child("calcPr").attribute("fullCalcOnLoad").as_bool(); }
    /// Rows of a sheet in file order, to check that they stay sorted.
    QList<int> RowNumbers(const QString& sheet) const
    {
        QList<int> out;
        pugi::xml_document doc;
        LoadSheet(sheet, doc);
        // Kept in file order, unsorted, so a test can see rows written out of order.
        for (pugi::xml_node r : doc.child("worksheet").child("sheetData").children("row"))
            out << r.attribute("r").as_int();
        return out;
    }

private:
    bool Load(const QString& part, pugi::xml_document& doc) const
    {
        const QByteArray bytes = mParts.value(part);
        // parse_ws_pcdata_single keeps a whitespace-only text node when it is an element's only
        // child, so a text of " " reads back as " " rather than empty; a missing or empty part
        // returns false and leaves doc empty.
        return !bytes.isEmpty() && doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_ws_pcdata_single);
    }
    QString SheetPart(const QString& sheet) const
    {
        QString id;
        // The loop does not stop at the first match, so the last sheet with that name gives the
        // r:id; an unknown sheet leaves id empty.
        for (pugi::xml_node s : mWorkbook.child("workbook").child("sheets").children("sheet"))
            if (QString::fromUtf8(s.attribute("name").value()) == sheet)
                id = QString::fromUtf8(s.attribute("r:id").value());
        for (pugi::xml_node r : mRels.child("Relationships").children("Relationship"))
            if (QString::fromUtf8(r.attribute("Id").value()) == id)
                return QStringLiteral("xl/") + QString::fromUtf8(r.attribute("Target").value());
        return {};
    }
    bool LoadSheet(const QString& sheet, pugi::xml_document& doc) const { return Load(SheetPart(sheet), doc); }
    pugi::xml_node Row(const QString& sheet, int row) const
    {
        // operator[] creates the entry, so each sheet name is parsed once and its document kept,
        // an empty one included when the sheet is unknown.
        auto& doc = mSheetDocs[sheet];
        if (!doc) {
            doc = std::make_shared<pugi::xml_document>();
            LoadSheet(sheet, *doc);
        }
        for (pugi::xml_node r : doc->child("worksheet").child("sheetData").children("row"))
            if (r.attribute("r").as_int() == row)
                return r;
        return {};
    }
    pugi::xml_node Cell(const QString& sheet, const QString& cell) const
    {
        // Only upper-case letters are stripped to find the row: "AB12" gives row 12, then the c
        // element whose r equals "AB12" exactly is returned.
        QString digits = cell;
        digits.remove(QRegularExpression(QStringLiteral("[A-Z]")));
        for (pugi::xml_node c : Row(sheet, digits.toInt()).children("c"))
            if (QString::fromUtf8(c.attribute("r").value()) == cell)
                return c;
        return {};
    }
    pugi::xml_node Xf(int index) const
    {
        // Loaded on first use and reused by every later style lookup.
        if (!mStyles) {
            mStyles = std::make_shared<pugi::xml_document>();
            Load(QStringLiteral("xl/styles.xml"), *mStyles);
        }
        int i = 0;
        // Counting xf children in order gives the index that a cell's s attribute names; an index
        // past the end is an empty node whose attributes read 0.
        for (pugi::xml_node xf : mStyles->child("styleSheet").child("cellXfs").children("xf"))
            if (i++ == index)
                return xf;
        return {};
    }

    bool mOk = false;
    QByteArray mBytes;
    QMap<QString, QByteArray> mParts;
    pugi::xml_document mWorkbook;
    pugi::xml_document mRels;
    QStringList mStrings;
    // Mutable so that const queries can fill the caches; keyed by sheet name.
    mutable std::map<QString, std::shared_ptr<pugi::xml_document>> mSheetDocs;
    mutable std::shared_ptr<pugi::xml_document> mStyles;
};
