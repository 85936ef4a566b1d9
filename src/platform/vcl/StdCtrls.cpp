#include "StdCtrls.h"

#include "Cp1252.h"
#include "ErrorDisplay.h"
#include "Streams.h"
#include "SysUtils.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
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

// The text between two positions as the document holds it (U+2029 between
// blocks), without a copy of the blocks it lies in. Only inside an edit block:
// elsewhere, moving a cursor lays out the block that it reaches.
QString DocumentText(QTextCursor& cursor, int from, int to)
{
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// Whether a block must be cut, or joined with the one before it: a
// continuation where either is empty would show as an empty line that the
// text does not have.
bool MustCut(const QTextBlock& block)
{
    return block.length() - 1 > LongestBlock;
}
bool MustJoin(const QTextBlock& block)
{
    const QTextBlock previous = block.previous();
    return previous.isValid() && (block.length() == 1 || previous.length() == 1) && Continues(block);
}

// The blocks an edit between two positions may have made too long or empty:
// from the one before it to the one after it.
template <class Visit>
void ForEachBlockAround(const QTextDocument* document, int from, int to, Visit&& visit)
{
    QTextBlock block = document->findBlock(from);
    if (block.previous().isValid())
        block = block.previous();
    QTextBlock last = document->findBlock(to);
    if (last.next().isValid())
        last = last.next();
    while (block.isValid()) {
        const bool final = block == last;  // a block keeps its identity while others are cut or joined
        const QTextBlock next = visit(block);  // the block to look at next
        if (final)
            break;
        block = next;
    }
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
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        continuations_.reset();
        changed_ = true;
    });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // An edit block that changed nothing (a refused drop) ends with this
        // signal too, but without a change of the contents before it.
        if (loading_ || !changed_) {
            changed_ = false;
            return;
        }
        changed_ = false;
        RaiseChange();
    });
}

void TMemo::RaiseChange()
{
    if (OnChange)
        ErrorDisplay::HandleEvent(OnChange);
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

bool TMemo::Admits(std::size_t addedBytes)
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
    ErrorDisplay::HandleEvent([] { throw EInvalidOperation("Text exceeds memo capacity"); });
    return false;
}

// ---- Edits -------------------------------------------------------------------
//
// An edit that brings in a line break, a character outside the code page or a
// block too long runs as one edit block with the adjustment it needs, so that
// undo and redo take both back at once. Plain typing within a short block and
// deleting are left to Qt, which merges typing into one undo step. Nothing is
// laid out or scrolled inside an edit block: the layout of the changed blocks
// is brought up to date only when it ends.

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

// Cuts the blocks around an edit that are longer than LongestBlock, and joins
// a continuation with the block before it where either is empty. Inside an
// edit block, so that nothing is laid out before all is done.
void TMemo::KeepBlocksShort(QTextCursor& cursor, int from, int to)
{
    QTextDocument* doc = document();
    int perRow = -1;  // measured when first needed
    ForEachBlockAround(doc, from, to, [&](const QTextBlock& block) {
        if (MustJoin(block)) {
            const QTextBlockFormat format = block.previous().blockFormat();
            const int at = block.position() - 1;
            cursor.setPosition(at);
            cursor.deleteChar();
            cursor.setBlockFormat(format);
            return doc->findBlock(at);  // the joined block, looked at again
        }
        if (!MustCut(block))
            return block.next();
        int start = block.position();
        for (int length = block.length() - 1; length > LongestBlock;) {
            // A line loaded or pasted is cut into whole blocks; a block that
            // grew by typing in halves, so that the next cut is far off.
            const int limit = length >= 2 * LongestBlock ? LongestBlock : length / 2;
            const QString piece = DocumentText(cursor, start, start + limit + 1);
            int cut = int(PaneText::PieceEnd(piece, limit));
            // A piece without a blank ends with a full row, so that the cut
            // does not show as a short row.
            if (!QStringView(piece).first(limit).contains(u' ')) {
                if (perRow < 0)
                    perRow = CharactersPerRow();
                if (perRow > 0 && limit >= perRow)
                    cut = limit - limit % perRow;
            }
            cursor.setPosition(start + cut);
            cursor.insertBlock(ContinuationFormat());
            start += cut + 1;
            length -= cut;
        }
        return doc->findBlock(start).next();
    });
}

// How many characters fill a row of the pane, if its font gives every
// character the same width; 0 if not.
int TMemo::CharactersPerRow() const
{
    const QFont font = document()->defaultFont();
    if (!QFontInfo(font).fixedPitch())
        return 0;
    QTextLayout probe(QString(LongestBlock, u'x'), font);
    probe.setTextOption(document()->defaultTextOption());
    probe.beginLayout();
    QTextLine row = probe.createLine();
    row.setLineWidth(viewport()->width() - 2 * document()->documentMargin());  // as the pane lays out its text
    probe.endLayout();
    return row.textLength();
}

template <class Change>
void TMemo::Edit(Change&& change)
{
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    const int from = textCursor().selectionStart();
    change();
    KeepBlocksShort(cursor, std::min(from, textCursor().position()), textCursor().position());
    cursor.endEditBlock();
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    const QTextCursor caret = textCursor();
    const QString inserted = InsertedBy(event);
    if (!inserted.isEmpty()) {
        // Return (with Shift too) starts a new line, never a line separator.
        const QString text = inserted == QLatin1String("\n") ? inserted : Cp1252::Sanitize(inserted);
        if (!Admits(PaneText::FileSize(text))) {
            event->accept();
            return;
        }
        if (text == inserted && text != QLatin1String("\n") && caret.block().length() - 1 + text.size() <= LongestBlock) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        InsertAtCaret(text);
        ensureCursorVisible();
        event->accept();
        return;
    }

    // Backspace and Delete where a line continues in the next block remove
    // the character beyond the block break, as they would within a block.
    const QTextBlock block = caret.block();
    const bool plainKey = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (plainKey && !caret.hasSelection()) {
        if (event->key() == Qt::Key_Backspace && caret.atBlockStart() && Continues(block)) {
            Edit([&] {
                QTextCursor cursor(block);
                cursor.setPosition(block.position() - 1);
                cursor.deletePreviousChar();
            });
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete && caret.atBlockEnd() && block.next().isValid() &&
            Continues(block.next())) {
            Edit([&] {
                QTextCursor cursor(block.next());
                cursor.deleteChar();
            });
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty() && event->replacementLength() == 0) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QString committed = PaneText::FromOutside(event->commitString());
    if (!Admits(PaneText::FileSize(committed))) {
        event->accept();
        return;
    }
    // A commit that brings a line break or makes its block too long is
    // inserted as typed text is; the input method's own event keeps the rest.
    const bool own = committed.contains(QLatin1Char('\n')) ||
                     textCursor().block().length() - 1 + committed.size() > LongestBlock;
    QInputMethodEvent forwarded(event->preeditString(), event->attributes());
    forwarded.setCommitString(own ? QString() : committed, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&forwarded);
    if (own) {
        InsertAtCaret(committed);
        ensureCursorVisible();
    }
    event->accept();
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    const QString text = PaneText::FromOutside(source->text());
    if (Admits(PaneText::FileSize(text)))
        InsertAtCaret(text);
}

// Replaces the selection by pane text (already within the code page), as one
// undo step. Paste and drop may run inside an edit block of Qt's: the caller
// makes the caret visible once the layout is up to date.
void TMemo::InsertAtCaret(const QString& text)
{
    Edit([&] {
        QTextCursor cursor = textCursor();
        cursor.removeSelectedText();
        InsertLines(cursor, text);  // the pane's own cursor moves along
    });
}
