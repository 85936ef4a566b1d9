#include "StdCtrls.h"

#include "Cp1252.h"
#include "Forms.h"
#include "Streams.h"
#include "SysUtils.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

TLabel::TLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

// How a long line is held.
//
// Qt lays out and shapes a block of its text document as a whole, after every
// edit of it and for every paint: a block of millions of characters takes
// seconds each time, and word wrap makes a block without a blank take time
// that grows with the square of its length. So no block is longer than
// LongestBlock characters: a longer line is held as several blocks, each after
// the first marked as continuing the line before it. The marks never reach
// the text: Text(), copying and the comparison of loaded texts join such
// blocks without a line break, and the capacity counts no bytes for them.
namespace {

constexpr int LongestBlock = 4096;
constexpr int ContinuesLine = QTextFormat::UserProperty;

bool Continues(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(ContinuesLine);
}

QTextBlockFormat ContinuationFormat()
{
    QTextBlockFormat format;
    format.setProperty(ContinuesLine, true);
    return format;
}

// The text between two positions, as the document holds it (U+2029 between
// blocks). Inside an edit block, so that moving the cursor lays nothing out.
QString DocumentText(QTextCursor& cursor, int from, int to)
{
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// What entering a key would insert, if anything (Qt inserts the text of a key
// unless it is a control character or Ctrl is held without Alt).
QString InsertedBy(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(modifiers & ~Qt::ShiftModifier))
        return QStringLiteral("\n");
    const QString text = event->text();
    if (text.isEmpty() || modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return {};
    const QChar c = text[0];
    if (c.isPrint() || c.isHighSurrogate() || c.category() == QChar::Other_Format ||
        c.category() == QChar::Other_PrivateUse)
        return text;
    return {};
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // Whatever way text enters (keys, input methods, paste, drop, undo), it is
    // adjusted at once: characters that Windows-1252 cannot hold become "?",
    // and blocks stay short.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        continuations_.reset();
        if (loading_ || adjusting_)
            return;
        pendingFrom_ = position;
        pendingTo_ = position + added;
    });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_ || adjusting_)
            return;
        if (pendingFrom_ >= 0) {
            const int from = pendingFrom_, to = pendingTo_;
            pendingFrom_ = pendingTo_ = -1;
            AdjustAfterEdit(from, to);
        }
        RaiseChange();
    });
}

void TMemo::RaiseChange()
{
    if (OnChange)
        TApplication::HandleEvent(OnChange);
}

// ---- Reading the text --------------------------------------------------------

std::string TMemo::Text() const
{
    // Block by block into a result of the right size, so that saving a large
    // text makes no copy of it on the way.
    const QTextDocument* doc = document();
    std::string result;
    result.reserve(std::size_t(doc->characterCount() - 1 + doc->blockCount() - 1));
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin() && !Continues(block))
            result += "\r\n";
        PaneText::AppendEncoded(block.text(), result);  // block.text() keeps no-break spaces, unlike toPlainText
    }
    return result;
}

// The pane text between two positions: '\n' for a line break, nothing where
// a line continues in the next block.
QString TMemo::LineText(int from, int to) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && !Continues(block))
            text += QLatin1Char('\n');
        const int start = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), block.length() - 1);
        if (end > start)
            text += QStringView(block.text()).sliced(start, end - start);
    }
    return text;
}

QMimeData* TMemo::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    const QTextCursor cursor = textCursor();
    data->setText(LineText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

// ---- Loading -------------------------------------------------------------------

namespace {

// Compares pane text, fed chunk by chunk, with the text that a document
// shows, so that a large pane is never copied whole for it.
class TTextComparer {
public:
    explicit TTextComparer(const QTextDocument* document) : block_(document->begin()), line_(block_.text()) {}

    void Feed(QStringView chunk)
    {
        qsizetype i = 0;
        while (equal_ && i < chunk.size()) {
            if (position_ < line_.size()) {
                const qsizetype n = std::min(chunk.size() - i, line_.size() - position_);
                equal_ = chunk.sliced(i, n) == QStringView(line_).sliced(position_, n);
                i += n;
                position_ += n;
                continue;
            }
            const QTextBlock next = block_.next();
            if (!next.isValid() || (!Continues(next) && chunk[i] != u'\n')) {
                equal_ = false;
                break;
            }
            i += Continues(next) ? 0 : 1;
            block_ = next;
            line_ = block_.text();
            position_ = 0;
        }
    }

    bool Equal() const
    {
        if (!equal_ || position_ != line_.size())
            return false;
        for (QTextBlock block = block_.next(); block.isValid(); block = block.next())
            if (!Continues(block) || block.length() > 1)
                return false;
        return true;
    }

private:
    QTextBlock block_;
    QString line_;
    qsizetype position_ = 0;
    bool equal_ = true;
};

// A text in memory as a source of pieces.
class TBytesSource {
public:
    explicit TBytesSource(std::string_view bytes) : bytes_(bytes) {}
    bool Next(std::string_view& piece)
    {
        if (done_)
            return false;
        piece = bytes_;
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
// one; the second hands it to the pane piece by piece. The pane never holds
// the old and the new text at once, and the new one is never copied whole.
template <class Source>
void TMemo::Load(Source& source)
{
    PaneText::TDecoder measure;
    TTextComparer comparer(document());
    QString chunk;
    std::string_view piece;
    while (source.Next(piece)) {
        const bool more = measure.Decode(piece, chunk);
        if (measure.FileSize() > Capacity)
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
        cursor.beginEditBlock();  // nothing is laid out before the long lines are cut
        PaneText::TDecoder decoder;
        qsizetype inserted = 0;
        while (inserted < length && source.Next(piece)) {
            const bool more = decoder.Decode(piece, chunk);
            chunk.truncate(length - inserted); // a file that grew meanwhile: only what was measured
            cursor.insertText(chunk);
            inserted += chunk.size();
            if (!more)
                break;
        }
        QTextCursor adjust(document());
        KeepBlocksShort(adjust, 0, document()->characterCount() - 1);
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

void TMemo::Clear()
{
    loading_ = true;
    clear();
    loading_ = false;
}

// ---- Capacity ------------------------------------------------------------------

std::size_t TMemo::ContinuationCount() const
{
    if (!continuations_) {
        std::size_t count = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            count += Continues(block);
        continuations_ = count;
    }
    return *continuations_;
}

bool TMemo::Admits(std::size_t addedBytes) const
{
    // Counting every block break as a line break (two bytes) gives an upper
    // bound at once; only near the capacity are the continued lines counted.
    const QTextDocument* doc = document();
    const std::size_t bound = std::size_t(doc->characterCount() - 1 + doc->blockCount() - 1);
    if (bound + addedBytes <= Capacity)
        return true;
    const QTextCursor cursor = textCursor();
    const std::size_t removed =
        PaneText::FileSize(LineText(cursor.selectionStart(), cursor.selectionEnd()));
    if (bound - 2 * ContinuationCount() - removed + addedBytes <= Capacity)
        return true;
    TApplication::HandleEvent([] { throw EInvalidOperation("Text exceeds memo capacity"); });
    return false;
}

// ---- Edits -------------------------------------------------------------------

// Inserts pane text at the cursor, each '\n' a new line (never a continuation,
// whatever block the cursor is in).
void TMemo::InsertLines(QTextCursor& cursor, QStringView text)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const QStringView line = text.sliced(start, (end < 0 ? text.size() : end) - start);
        if (!line.isEmpty())
            cursor.insertText(line.toString());
        if (end < 0)
            break;
        cursor.insertBlock(QTextBlockFormat());
        start = end + 1;
    }
}

// Characters that the code page cannot hold become "?": walked from the end,
// so that earlier positions stay valid while surrogate pairs shrink to one.
void TMemo::ReplaceUnencodable(QTextCursor& cursor, int from, int to)
{
    const QString added = DocumentText(cursor, from, to);
    for (qsizetype i = added.size(); i > 0;) {
        const bool pair = i >= 2 && added[i - 1].isLowSurrogate() && added[i - 2].isHighSurrogate();
        const qsizetype width = pair ? 2 : 1;
        i -= width;
        if (pair || (!PaneText::IsLineBreak(added[i]) && Cp1252::ByteOf(added[i]) < 0)) {
            cursor.setPosition(from + int(i));
            cursor.setPosition(from + int(i + width), QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("?"));
        }
    }
}

// Splits the blocks between two positions that are longer than LongestBlock,
// and joins a continuation with the block before it where either is empty
// (it would show as an empty line that the text does not have).
void TMemo::KeepBlocksShort(QTextCursor& cursor, int from, int to)
{
    QTextDocument* doc = document();
    QTextBlock block = doc->findBlock(from);
    if (block.previous().isValid())
        block = block.previous();
    while (block.isValid()) {
        const QTextBlock previous = block.previous();
        if (Continues(block) && previous.isValid() && (block.length() == 1 || previous.length() == 1)) {
            const QTextBlockFormat format = previous.blockFormat();
            const int at = block.position();
            cursor.setPosition(at - 1);
            cursor.deleteChar();
            cursor.setBlockFormat(format);
            block = doc->findBlock(at - 1);
            continue;
        }
        int start = block.position();
        const int end = start + block.length() - 1;
        for (int length = end - start; length > LongestBlock;) {
            const QString piece = DocumentText(cursor, start, start + LongestBlock + 1);
            const int cut = int(PaneText::PieceEnd(piece, LongestBlock));
            cursor.setPosition(start + cut);
            cursor.insertBlock(ContinuationFormat());
            start += cut + 1;
            length -= cut;
        }
        block = doc->findBlock(start);
        if (block.position() > to + 1 && !(block.next().isValid() && Continues(block.next())))
            break;
        block = block.next();
    }
}

// Adjusts what the last edit of the user brought in, as part of that edit
// (one undo step with it).
void TMemo::AdjustAfterEdit(int from, int to)
{
    adjusting_ = true;
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    to = std::min(to, document()->characterCount() - 1);
    ReplaceUnencodable(cursor, from, to);
    KeepBlocksShort(cursor, from, std::min(to, document()->characterCount() - 1));
    cursor.endEditBlock();
    adjusting_ = false;
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    const QString inserted = InsertedBy(event);
    if (!inserted.isEmpty()) {
        if (!Admits(PaneText::FileSize(inserted))) {
            event->accept();
            return;
        }
        // Return (with Shift too) starts a new line, never a line separator or a continuation.
        if (inserted == QLatin1String("\n")) {
            QTextCursor cursor = textCursor();
            cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
    }

    // Backspace and Delete where a line continues in the next block remove
    // the character beyond the block break, as they would within a block.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
        const QTextBlock block = cursor.block();
        if (backspace && cursor.atBlockStart() && Continues(block)) {
            cursor.setPosition(block.position() - 1);
            cursor.deletePreviousChar();
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Delete) && cursor.atBlockEnd() && block.next().isValid() &&
            Continues(block.next())) {
            cursor.setPosition(block.next().position());
            cursor.deleteChar();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const QString committed = event->commitString();
    if (!committed.isEmpty() && !Admits(PaneText::FileSize(committed))) {
        event->accept();
        return;
    }
    const int start = textCursor().selectionStart();
    QPlainTextEdit::inputMethodEvent(event);
    // A line break committed into a continued line starts a new line.
    const int end = textCursor().position();
    for (QTextBlock block = document()->findBlock(start).next(); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (Continues(block)) {
            QTextCursor cursor(block);
            cursor.joinPreviousEditBlock();
            cursor.setBlockFormat(QTextBlockFormat());
            cursor.endEditBlock();
        }
    }
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    const QString text = PaneText::FromOutside(source->text());
    if (!Admits(PaneText::FileSize(text)))
        return;
    QTextCursor cursor = textCursor();
    const int from = cursor.selectionStart();
    adjusting_ = true;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertLines(cursor, text);
    const int to = cursor.position();
    KeepBlocksShort(cursor, from, to);
    cursor.endEditBlock();
    adjusting_ = false;
    setTextCursor(cursor);
    ensureCursorVisible();
    RaiseChange();
}
