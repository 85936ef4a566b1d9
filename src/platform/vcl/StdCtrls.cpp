#include "StdCtrls.h"

#include "Cp1252.h"
#include "Forms.h"
#include "Streams.h"
#include "SysUtils.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <array>

TLabel::TLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

namespace {

// Text entering the pane from the keyboard or the clipboard: line breaks of
// any kind become paragraph breaks, a 0 character ends it (as it ends a file),
// and characters that Windows-1252 cannot hold become "?".
QString ForPane(QString text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return Cp1252::Sanitize(text);
}

// Windows-1252 to UTF-16, one unit for each byte (the five bytes that the code
// page leaves undefined decode to U+0081 ... U+009D, as the converter has them).
const std::array<QChar, 256>& Cp1252Units()
{
    static const std::array<QChar, 256> units = [] {
        std::string all(256, '\0');
        for (std::size_t b = 0; b < all.size(); ++b)
            all[b] = char(b);
        const QString decoded = Cp1252::Decode(all);
        std::array<QChar, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b)
            table[b] = decoded.size() == 256 ? decoded[qsizetype(b)] : QChar(u'?');
        return table;
    }();
    return units;
}

// The Windows-1252 byte of a character, or -1 if the code page cannot hold it.
int Cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    const std::array<QChar, 256>& units = Cp1252Units();
    for (int b = 0x80; b < 0xA0; ++b)
        if (units[std::size_t(b)] == c)
            return b;
    return -1;
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // Whatever way text enters (keys, input methods, paste, drop, undo), a
    // character that Windows-1252 cannot hold is replaced by "?" at once.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (!loading_ && !replacing_ && added > 0) {
            pendingPosition_ = position;
            pendingLength_ = added;
        }
    });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (replacing_ || loading_)
            return;
        if (pendingLength_ > 0) {
            const int position = pendingPosition_, length = pendingLength_;
            pendingLength_ = 0;
            ReplaceUnencodable(position, length);
        }
        RaiseChange();
    });
}

void TMemo::RaiseChange()
{
    if (OnChange)
        TApplication::HandleEvent(OnChange);
}

std::string TMemo::Text() const
{
    // Line by line into a result of the right size, so that saving a large
    // text makes no copy of it on the way.
    const QTextDocument* doc = document();
    std::string result;
    result.reserve(std::size_t(doc->characterCount() - 1 + doc->blockCount() - 1));
    bool encodable = true;
    for (QTextBlock block = doc->begin(); encodable && block.isValid(); block = block.next()) {
        if (block != doc->begin())
            result += "\r\n";
        const QString line = block.text();  // keeps no-break spaces, unlike toPlainText
        for (QChar c : line) {
            const int byte = c == QChar::LineSeparator ? '\n' : Cp1252Byte(c);
            if (byte < 0) {
                encodable = false;
                break;
            }
            if (byte == '\n')
                result += '\r';
            result += char(byte);
        }
    }
    if (encodable)
        return result;

    // A character that the code page cannot hold (which the pane never lets in):
    // the encoder replaces it.
    QString text = doc->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const std::string bytes = Cp1252::Encode(text);
    result.clear();
    for (char c : bytes) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

void TMemo::Clear()
{
    loading_ = true;
    clear();
    loading_ = false;
}

// A large file is held as its bytes and this text only: no copies on the way.
QString TMemo::PaneText(std::string_view bytes)
{
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);

    // The length first, so that a text above capacity is refused before it is built.
    std::size_t characters = 0, breaks = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            ++breaks;
        } else {
            ++characters;
        }
    }
    if (characters + 2 * breaks > Capacity)
        throw EInvalidOperation("Text exceeds memo capacity");

    const std::array<QChar, 256>& units = Cp1252Units();
    QString text(qsizetype(characters + breaks), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            *out++ = QLatin1Char('\n');
        } else {
            *out++ = units[static_cast<unsigned char>(c)];
        }
    }
    return text;
}

void TMemo::ShowLoaded(const QString& text)
{
    // Compared line by line, so that a large pane is not copied whole for it;
    // only a shown text of the same length can be equal.
    bool differs = document()->characterCount() - 1 != text.size();
    qsizetype at = 0;
    for (QTextBlock block = document()->begin(); !differs && block.isValid(); block = block.next()) {
        const QString line = block.text();
        differs = QStringView(text).mid(at, line.size()) != line ||
            (at + line.size() < text.size() && text[at + line.size()] != QLatin1Char('\n'));
        at += line.size() + 1;
    }

    loading_ = true;
    setPlainText(text);
    loading_ = false;
    if (differs)
        RaiseChange();
}

void TMemo::LoadFromBytes(std::string_view bytes)
{
    ShowLoaded(PaneText(bytes));
}

void TMemo::LoadFromFile(const QString& fileName)
{
    // The file's bytes go as soon as they are decoded, before the pane takes its copy.
    const QString text = PaneText(ReadFileUpToNul(fileName, Capacity));
    ShowLoaded(text);
}

void TMemo::SaveToFile(const QString& fileName) const
{
    SaveFileReplacing(fileName, Text());
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    // Shift+Return would insert a line separator: a Return is a line break, whatever the modifiers.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::ReplaceUnencodable(int position, int length)
{
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(std::min(position + length, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    QString added = cursor.selectedText();
    // Paragraph breaks show as U+2029 here; they are line breaks, not characters to replace.
    added.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    added.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const QString safe = Cp1252::Sanitize(added);
    if (safe == added)
        return;

    // Sanitize gives one "?" per code point: walk both texts from the end so
    // that earlier positions stay valid while surrogate pairs shrink to one.
    replacing_ = true;
    qsizetype from = added.size();
    qsizetype to = safe.size();
    while (from > 0 && to > 0) {
        const bool pair = from >= 2 && added[from - 1].isLowSurrogate() && added[from - 2].isHighSurrogate();
        const qsizetype width = pair ? 2 : 1;
        from -= width;
        --to;
        if (pair || added[from] != safe[to]) {
            cursor.setPosition(position + int(from));
            cursor.setPosition(position + int(from + width), QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("?"));
        }
    }
    replacing_ = false;
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText())
        insertPlainText(ForPane(source->text()));
}
