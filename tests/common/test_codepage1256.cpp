// The one folding of texts written to the code-page 1256 files: plain letters for the letters
// the code page lacks, the characters with no form at all found and never written as the
// encoder's substitution control character.
#include "common/CodePage1256.h"

#include <gtest/gtest.h>

TEST(CodePage1256, FoldingWritingAndRefusal)
{
    struct Case {
        QString text;
        QString folded;
        QString refused;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("MÉDÉA"), "MEDEA", "", "MEDEA"},
        {QStringLiteral("é è à ç ô œ"), QStringLiteral("é è à ç ô œ"), "", "\xE9 \xE8 \xE0 \xE7 \xF4 \x9C"},
        {QStringLiteral("ÇÀÎÏÔÙÛÜÈÊÂ"), "CAIIOUUUEEA", "", "CAIIOUUUEEA"},
        {QStringLiteral("Ø Ł Đ Æ ß ı Ǿ"), "O L D AE ss i O", "", "O L D AE ss i O"},
        // Arabic presentation forms are the letters they show.
        {QStringLiteral("\uFEFB\uFE8E"), QStringLiteral("لاا"), "", "\xE1\xC7\xC7"},
        // Arabic-Indic digits, of both series, are the digits 0 to 9.
        {QStringLiteral("\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"), "0123456789", "",
         "0123456789"},
        {QStringLiteral("\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9"), "0123456789", "",
         "0123456789"},
        {QStringLiteral("\u0628\u0644\u062F\u064A\u0629 \u0663\u0661"), QStringLiteral("بلدية 31"), "",
         "\xC8\xE1\xCF\xED\xC9 31"},
        {QStringLiteral("A中B😀ڤ中"), QStringLiteral("A中B😀ڤ中"), QStringLiteral("中😀ڤ"), "A?B?\?\?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FoldToCodePage1256(c.text), c.folded);
        EXPECT_EQ(UnwritableInCodePage1256(c.text), c.refused);
        EXPECT_EQ(EncodeCodePage1256(c.text), c.bytes);
    }
    EXPECT_EQ(UnwritableCharactersMessage(QStringLiteral("中😀"), QStringLiteral("le fichier")),
              QStringLiteral("Les caractères « 中 » (U+4E2D), « 😀 » (U+1F600) ne peuvent pas être enregistrés "
                             "dans le fichier : ils sont refusés."));
}
