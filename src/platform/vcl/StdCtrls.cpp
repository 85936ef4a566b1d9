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
    // toRawText keeps no-break spaces, which toPlainText would turn into blanks.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const std::string bytes = Cp1252::Encode(text);

    std::string result;
    result.reserve(bytes.size() + bytes.size() / 16);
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

std::string TMemo::UniformLineBreaks(std::string_view bytes, std::size_t& lengthWithCrLf)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            text += '\n';
            ++breaks;
        } else if (c == '\n') {
            text += '\n';
            ++breaks;
        } else {
            text += c;
        }
    }
    lengthWithCrLf = text.size() + breaks;
    return text;
}

void TMemo::LoadFromBytes(std::string_view bytes)
{
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);

    std::size_t length = 0;
    const std::string text = UniformLineBreaks(bytes, length);
    if (length > Capacity)
        throw EInvalidOperation("Text exceeds memo capacity");

    const QString newText = Cp1252::Decode(text);
    QString shown = document()->toRawText();
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const bool differs = newText != shown;

    loading_ = true;
    setPlainText(newText);
    loading_ = false;
    if (differs)
        RaiseChange();
}

void TMemo::LoadFromFile(const QString& fileName)
{
    LoadFromBytes(ReadFileUpToNul(fileName, Capacity));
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
