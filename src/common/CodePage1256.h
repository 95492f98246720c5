#pragma once
// Texts written to the code-page 1256 files of the system (the settings file, the bank
// reference, the search results file). The code page has é, è, à, ç and the Arabic letters
// but no capital É, Ç, Ô, nor Ø or Ł: such a letter is written as its plain letter, so that
// what the file gives back is what the operator saw. A character with no plain form either
// cannot be written at all; the inputs that feed these files refuse it when it is typed.
#include <QByteArray>
#include <QString>

/// `text` with every character the code page lacks replaced by its plain form: accents and
/// other marks dropped (É -> E, Ç -> C, ó -> o), compatibility forms taken apart (Arabic
/// presentation forms, ligatures), Arabic-Indic digits (U+0660-0669, U+06F0-06F9) as 0-9,
/// and a few letters with a fixed plain form (Ø -> O, Ł -> L, Æ -> AE, ß -> ss, ...).
/// Characters with no plain form are left as they are.
QString FoldToCodePage1256(const QString& text);

/// The distinct characters of `text` that have no form in the code page, even folded, in
/// the order they first appear; empty when the whole text can be written.
QString UnwritableInCodePage1256(const QString& text);

/// `text` folded and encoded in code page 1256; a character with no form at all is written
/// as "?" (never as the encoder's substitution control character).
QByteArray EncodeCodePage1256(const QString& text);

/// French sentence naming the characters refused for `file` (as UnwritableInCodePage1256
/// gives them), e.g. « Le caractère « 中 » (U+4E2D) ne peut pas être enregistré dans le
/// fichier des réglages : il est refusé. »
QString UnwritableCharactersMessage(const QString& characters, const QString& file);
