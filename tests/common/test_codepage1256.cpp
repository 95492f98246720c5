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
