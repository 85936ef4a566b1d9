// The text format of a pane, apart from any widget.
//
// Files hold Windows-1252 bytes with CR LF line breaks. In the pane the same
// text is a QString whose line breaks are '\n' (Qt's text document shows them
// as U+2029 between its blocks). A pane takes at most Capacity bytes, counted
// in the file format.
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <string>
#include <string_view>

namespace PaneText {

inline constexpr std::size_t Capacity = 16 * 1024 * 1024;

// The bytes a text takes in a file: one for each character, two (CR LF) for
// each line break.
constexpr std::size_t FileSize(std::size_t characters, std::size_t lineBreaks)
{
    return characters + 2 * lineBreaks;
}
std::size_t FileSize(QStringView paneText);

// A line break as Qt hands it over: '\n', the paragraph separator between the
// blocks of a text document, or the line separator of Shift+Return.
constexpr bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Turns a text in the file format, piece by piece, into pane text: every
// CR LF, lone CR and lone LF one '\n' (so LF CR is two), bytes decoded from
// Windows-1252, and the first 0 byte ends the text. A CR LF may be split
// between two pieces.
class TDecoder {
public:
    // Decodes one piece into chunk (replacing what it held); false once a 0
    // byte has ended the text.
    bool Decode(std::string_view piece, QString& chunk);

    // What was decoded so far: its length in the pane and its size in a file.
    qsizetype Length() const { return qsizetype(characters_ + breaks_); }
    std::size_t FileSize() const { return PaneText::FileSize(characters_, breaks_); }

private:
    bool afterCr_ = false;
    bool ended_ = false;
    std::size_t characters_ = 0;
    std::size_t breaks_ = 0;
};

// The whole of a text in the file format as pane text.
QString Decode(std::string_view bytes);

// Appends pane text in the file format: each line break (IsLineBreak) CR LF,
// every other character its Windows-1252 byte, "?" where it has none.
void AppendEncoded(QStringView paneText, std::string& bytes);
std::string Encode(QStringView paneText);

// Text entering the pane from outside (clipboard, drop): every CR LF, lone
// CR, lone LF and separator one '\n', a 0 character ends it, and characters
// that Windows-1252 cannot hold become "?".
QString FromOutside(QStringView text);

// Where to end the first piece of a line that is longer than limit (> 0): just
// after the last blank in the last quarter of the first limit characters, so
// that the cut falls where word wrap would break anyway; at limit if there is none.
qsizetype PieceEnd(QStringView line, qsizetype limit);

} // namespace PaneText
