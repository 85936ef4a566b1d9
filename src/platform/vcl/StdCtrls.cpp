#include "StdCtrls.h"

#include "Cp1252.h"
#include "ErrorDisplay.h"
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
        ErrorDisplay::HandleEvent(OnChange);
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
            const int byte = c == QChar::LineSeparator ? '\n' : Cp1252::ByteOf(c);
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

namespace {

// Turns a text in the file format, block by block, into pane text: every
// CR LF, lone CR and lone LF one "\n" (so LF CR is two), bytes decoded from
// Windows-1252, and the first 0 byte ends the text.
class TPaneTextDecoder {
public:
    // Decodes one block into chunk; false once a 0 byte has ended the text.
    bool Decode(std::string_view block, QString& chunk)
    {
        chunk.resize(qsizetype(block.size()));
        QChar* out = chunk.data();
        for (const char c : block) {
            if (c == '\0') {
                ended_ = true;
                break;
            }
            const bool lfOfCrLf = c == '\n' && afterCr_;
            afterCr_ = c == '\r';
            if (lfOfCrLf)
                continue;
            if (c == '\r' || c == '\n') {
                *out++ = QLatin1Char('\n');
                ++breaks_;
            } else {
                *out++ = Cp1252::CharOf(static_cast<unsigned char>(c));
                ++characters_;
            }
        }
        chunk.truncate(out - chunk.data());
        return !ended_;
    }

    qsizetype Length() const { return qsizetype(characters_ + breaks_); }
    std::size_t LengthWithCrLf() const { return characters_ + 2 * breaks_; }

private:
    bool afterCr_ = false;
    bool ended_ = false;
    std::size_t characters_ = 0;
    std::size_t breaks_ = 0;
};

// Compares pane text, fed chunk by chunk, with the text that a document shows,
// so that a large pane is never copied whole for it.
class TTextComparer {
public:
    explicit TTextComparer(const QTextDocument* document) : block_(document->begin()), line_(block_.text()) {}

    void Feed(QStringView chunk)
    {
        for (qsizetype i = 0; equal_ && i < chunk.size(); ++i) {
            const QChar c = chunk[i];
            if (position_ < line_.size()) {
                equal_ = line_[position_++] == c;
            } else if (c == QLatin1Char('\n') && block_.next().isValid()) {
                block_ = block_.next();
                line_ = block_.text();
                position_ = 0;
            } else {
                equal_ = false;
            }
        }
    }

    bool Equal() const { return equal_ && position_ == line_.size() && !block_.next().isValid(); }

private:
    QTextBlock block_;
    QString line_;
    qsizetype position_ = 0;
    bool equal_ = true;
};

// A text in memory as a source of blocks.
class TBytesSource {
public:
    explicit TBytesSource(std::string_view bytes) : bytes_(bytes) {}
    bool Next(std::string_view& block)
    {
        if (done_)
            return false;
        block = bytes_;
        done_ = true;
        return true;
    }
    void Rewind() { done_ = false; }

private:
    std::string_view bytes_;
    bool done_ = false;
};

} // namespace

// Two passes over the source. The first measures the text, so that one above
// capacity is refused before the pane changes, and compares it with the shown
// one; the second hands it to the pane block by block. The pane never holds
// the old and the new text at once, and the new one is never copied whole.
template <class Source>
void TMemo::Load(Source& source)
{
    TPaneTextDecoder measure;
    TTextComparer comparer(document());
    QString chunk;
    std::string_view block;
    while (source.Next(block)) {
        const bool more = measure.Decode(block, chunk);
        if (measure.LengthWithCrLf() > Capacity)
            throw EInvalidOperation("Text exceeds memo capacity");
        comparer.Feed(chunk);
        if (!more)
            break;
    }
    const bool differs = !comparer.Equal();
    const qsizetype length = measure.Length();

    source.Rewind();
    struct Loading {
        TMemo& memo;
        explicit Loading(TMemo& m) : memo(m) { memo.loading_ = true; }
        ~Loading()
        {
            memo.document()->setUndoRedoEnabled(true);
            memo.loading_ = false;
        }
    } loading(*this);
    setPlainText(QString()); // caret, selection and undo history start afresh, as with any new text
    document()->setUndoRedoEnabled(false);
    {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        TPaneTextDecoder decoder;
        qsizetype inserted = 0;
        while (inserted < length && source.Next(block)) {
            const bool more = decoder.Decode(block, chunk);
            chunk.truncate(length - inserted); // a file that grew meanwhile: only what was measured
            cursor.insertText(chunk);
            inserted += chunk.size();
            if (!more)
                break;
        }
        cursor.endEditBlock();
    }
    moveCursor(QTextCursor::Start);
    if (differs)
        RaiseChange();
}

void TMemo::LoadFromBytes(std::string_view bytes)
{
    TBytesSource source(bytes);
    Load(source);
}

void TMemo::LoadFromFile(const QString& fileName)
{
    TFileReader source(fileName);
    Load(source);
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
