#include "LongLines.h"

#include "PaneText.h"

#include <QTextDocument>
#include <algorithm>

namespace {

constexpr int ContinuesLineMark = QTextFormat::UserProperty;   // the block continues the line of the one before
constexpr int LineGoesOnMark = QTextFormat::UserProperty + 1;  // its line goes on in the next block

struct TMarks {
    bool continuesLine = false;
    bool lineGoesOn = false;
    bool operator==(const TMarks&) const = default;
};

TMarks MarksOf(const QTextBlock& block)
{
    if (!block.isValid())
        return {};
    const QTextBlockFormat format = block.blockFormat();
    return {format.boolProperty(ContinuesLineMark), format.boolProperty(LineGoesOnMark)};
}

// A whole line's block has no marks at all, so that its format is Qt's plain one.
QTextBlockFormat WithMarks(QTextBlockFormat format, TMarks marks)
{
    const auto mark = [&format](int property, bool on) {
        if (on)
            format.setProperty(property, true);
        else
            format.clearProperty(property);
    };
    mark(ContinuesLineMark, marks.continuesLine);
    mark(LineGoesOnMark, marks.lineGoesOn);
    return format;
}

bool IsPiece(const QTextBlock& block)
{
    const TMarks marks = MarksOf(block);
    return marks.continuesLine || marks.lineGoesOn;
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

// Inserts pane text at the cursor, each '\n' a new line, unmarked whatever
// block the cursor is in. Qt gives the blocks that a text's line breaks make
// the format of the block the text goes into: after the first line break the
// text goes into a new unmarked block, so that all its lines are whole.
void InsertLines(QTextCursor& cursor, QStringView text)
{
    const qsizetype first = text.indexOf(QLatin1Char('\n'));
    if (first != 0 && !text.isEmpty())
        cursor.insertText((first < 0 ? text : text.first(first)).toString());
    if (first < 0)
        return;
    cursor.insertBlock(QTextBlockFormat());
    if (first + 1 < text.size())
        cursor.insertText(text.sliced(first + 1).toString());
}

} // namespace

// The cursor that a repair edits with. Its edit block opens with the first
// edit, so that a change that needs no repair leaves the undo history alone:
// after a change that Qt has reported it joins the change's undo step; inside
// an edit block of a caller it is a part of that.
class TLongLines::TEditor {
public:
    TEditor(QTextDocument* document, bool joinPrevious) : cursor_(document), joinPrevious_(joinPrevious) {}

    QTextCursor& Cursor()
    {
        if (!open_) {
            if (joinPrevious_)
                cursor_.joinPreviousEditBlock();
            else
                cursor_.beginEditBlock();
            open_ = true;
        }
        return cursor_;
    }

    void SetMarks(const QTextBlock& block, TMarks marks)
    {
        if (MarksOf(block) == marks)
            return;
        QTextCursor& cursor = Cursor();
        cursor.setPosition(block.position());
        cursor.setBlockFormat(WithMarks(block.blockFormat(), marks));
    }

    void End()
    {
        if (open_)
            cursor_.endEditBlock();
        open_ = false;
    }

private:
    QTextCursor cursor_;
    bool joinPrevious_;
    bool open_ = false;
};

TLongLines::TLongLines(QTextDocument* document) : document_(document)
{
    // A document reports its changes only once it has a layout.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { DocumentChanged(position, added); });
}

bool TLongLines::ContinuesLine(const QTextBlock& block)
{
    return MarksOf(block).continuesLine;
}

// ---- Reading the text --------------------------------------------------------

std::string TLongLines::Text(const std::function<void()>& between) const
{
    // A window of the document's text at a time, which Qt copies out in one
    // piece, into a result of the right size: saving a large text makes no
    // copy of it on the way, and no block is copied on its own. The separator
    // between two blocks (U+2029) is a line break or, between pieces, nothing.
    constexpr int Window = 1 << 18;
    std::string result;
    result.reserve(std::size_t(document_->characterCount() - 1 + document_->blockCount() - 1));
    QTextCursor cursor(document_);
    QTextBlock block = document_->begin();
    const int end = document_->characterCount() - 1;
    for (int from = 0; from < end; from += Window) {
        cursor.setPosition(from);
        cursor.setPosition(std::min(from + Window, end), QTextCursor::KeepAnchor);
        const QString window = cursor.selectedText();
        qsizetype start = 0;
        for (qsizetype i = window.indexOf(QChar::ParagraphSeparator); i >= 0;
             i = window.indexOf(QChar::ParagraphSeparator, start)) {
            PaneText::AppendEncoded(QStringView(window).sliced(start, i - start), result);
            block = block.next();
            if (!ContinuesLine(block))
                result += "\r\n";
            start = i + 1;
        }
        PaneText::AppendEncoded(QStringView(window).sliced(start), result);
        if (between)
            between();
    }
    return result;
}

QString TLongLines::LineText(int from, int to) const
{
    QString text;
    for (QTextBlock block = document_->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && !ContinuesLine(block))
            text += QLatin1Char('\n');
        const int start = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), block.length() - 1);
        if (end > start)
            text += QStringView(block.text()).sliced(start, end - start);
    }
    return text;
}

std::size_t TLongLines::PieceBreakCount() const
{
    if (!pieceBreaks_) {
        std::size_t count = 0;
        for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
            count += ContinuesLine(block);
        pieceBreaks_ = count;
    }
    return *pieceBreaks_;
}

// ---- Editing -----------------------------------------------------------------

void TLongLines::Insert(QTextCursor& cursor, QStringView text)
{
    cursor.beginEditBlock();
    const int from = cursor.selectionStart();
    cursor.removeSelectedText();
    InsertLines(cursor, text);
    Repair(from, cursor.position());
    cursor.endEditBlock();
}

QTextCursor TLongLines::RemovalByKey(const QTextCursor& caret, bool forward) const
{
    if (caret.hasSelection())
        return {};
    const QTextBlock block = caret.block();
    QTextCursor removal(document_);
    removal.setPosition(caret.position());
    if (forward ? !caret.atBlockEnd() : !caret.atBlockStart()) {
        // Within the block, as Qt would; by ourselves only where it empties a piece.
        removal.movePosition(forward ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        const bool emptiesPiece = removal.selectedText().size() == block.length() - 1 && IsPiece(block);
        return emptiesPiece ? removal : QTextCursor();
    }
    const QTextBlock beyond = forward ? block.next() : block.previous();
    if (!beyond.isValid())
        return {};  // the end or the start of the text: nothing to remove
    const TMarks marks = MarksOf(block);
    if (forward ? marks.lineGoesOn : marks.continuesLine) {
        // A break between pieces: the character beyond it.
        removal.setPosition(forward ? beyond.position() : beyond.position() + beyond.length() - 1);
        removal.movePosition(forward ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        return removal;
    }
    // A line break.
    removal.movePosition(forward ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    return removal;
}

bool TLongLines::Outgrows(const QTextCursor& caret, int added)
{
    return caret.block().length() - 1 + added > LongestBlock;
}

QTextCursor TLongLines::TowardsCharacter(QTextCursor cursor, bool forward) const
{
    const QTextBlock block = document_->findBlock(cursor.position());
    const TMarks marks = MarksOf(block);
    const int offset = cursor.position() - block.position();
    int position = cursor.position();
    if (forward && offset == block.length() - 1 && marks.lineGoesOn)
        position = block.next().position();
    else if (!forward && offset == 0 && marks.continuesLine)
        position -= 1;
    else
        return cursor;
    if (cursor.hasSelection())
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    else
        cursor.setPosition(position);
    return cursor;
}

QTextCursor TLongLines::MovedInLines(const QTextCursor& cursor, QTextCursor::MoveOperation op,
                                     QTextCursor::MoveMode mode) const
{
    // The text around the cursor, its lines whole, in a document of its own
    // where Qt moves as it would in the pane if the pane held no pieces. What
    // Qt finds near the edge of that text may be an edge of the window, not
    // of a word: then the window grows.
    constexpr int Margin = 64;
    const int end = document_->characterCount() - 1;
    const int low = std::min(cursor.anchor(), cursor.position());
    const int high = std::max(cursor.anchor(), cursor.position());
    for (int reach = 2 * LongestBlock;; reach *= 4) {
        const int from = std::max(low - reach, 0);
        const int to = std::min(high + reach, end);
        const QString text = LineText(from, to);
        QTextDocument lines;
        lines.setPlainText(text);
        QTextCursor moved(&lines);
        moved.setPosition(int(LineText(from, cursor.anchor()).size()));
        moved.setPosition(int(LineText(from, cursor.position()).size()), QTextCursor::KeepAnchor);
        moved.movePosition(op, mode);
        const bool sure = (from == 0 || moved.position() > Margin) && (to == end || text.size() - moved.position() > Margin);
        if (!sure && (from > 0 || to < end))
            continue;
        QTextCursor result(document_);
        result.setPosition(PositionAfter(from, moved.anchor()));
        result.setPosition(PositionAfter(from, moved.position()), QTextCursor::KeepAnchor);
        return result;
    }
}

int TLongLines::PositionAfter(int from, int offset) const
{
    QTextBlock block = document_->findBlock(from);
    int position = from;
    while (true) {
        const int blockEnd = block.position() + block.length() - 1;
        if (offset <= blockEnd - position)
            return position + offset;
        offset -= blockEnd - position;
        const QTextBlock next = block.next();
        if (!next.isValid())
            return blockEnd;
        offset -= ContinuesLine(next) ? 0 : 1;  // a line break, or none between pieces
        if (offset < 0)
            return blockEnd;
        block = next;
        position = block.position();
    }
}

// ---- Keeping the invariant -----------------------------------------------------

void TLongLines::DocumentChanged(int position, int added)
{
    pieceBreaks_.reset();
    // An undo (or a redo with more to come) brings back a state that was
    // repaired when it was made; a repair now would end the redo history.
    if (document_->isRedoAvailable())
        return;
    TEditor editor(document_, true);
    Repair(editor, position, position + added);
    editor.End();
}

void TLongLines::Repair(int from, int to)
{
    TEditor editor(document_, false);
    Repair(editor, from, to);
    editor.End();
}

void TLongLines::Repair(TEditor& editor, int from, int to)
{
    to = std::clamp(to, 0, document_->characterCount() - 1);
    from = std::clamp(from, 0, to);
    MarkPieces(editor, from, to);
    Reshape(editor, from, to);
}

// Sets the marks of the blocks that a change between two positions has
// touched. The block before them is as it was: it tells whether the line goes
// on into the first touched block. Where the first touched block started
// before the change, Qt may have given it the format of a block that the
// change removed; every other block knows whether it continues a line: it was
// there before the change, or the change has put a line break before it
// (which enters unmarked, see Insert).
void TLongLines::MarkPieces(TEditor& editor, int from, int to)
{
    const QTextBlock last = document_->findBlock(to);
    QTextBlock block = document_->findBlock(from);
    bool continuesLine = MarksOf(block.previous()).lineGoesOn;
    while (true) {
        const QTextBlock next = block.next();
        const bool lineGoesOn = MarksOf(next).continuesLine;
        editor.SetMarks(block, {continuesLine, lineGoesOn});
        if (block == last)
            break;
        continuesLine = lineGoesOn;
        block = next;
    }
}

// Joins each empty piece with its neighbour and cuts each block that is too
// long, from the block at one position to the block at another.
void TLongLines::Reshape(TEditor& editor, int from, int to)
{
    QTextCursor end(document_);  // moves along with the joins and cuts
    end.setPosition(to);
    QTextBlock block = document_->findBlock(from);
    while (block.isValid() && block.position() <= end.position()) {
        if (block.length() == 1 && IsPiece(block))
            block = JoinEmpty(editor, block);
        else if (block.length() - 1 > LongestBlock)
            block = Cut(editor, block);
        else
            block = block.next();
    }
}

// Joins an empty piece with the block before it, or the first piece of a
// line with the block after it; returns the joined block.
QTextBlock TLongLines::JoinEmpty(TEditor& editor, const QTextBlock& block)
{
    const TMarks marks = MarksOf(block);
    const QTextBlock other = marks.continuesLine ? block.previous() : block.next();
    const TMarks joined = marks.continuesLine ? TMarks{MarksOf(other).continuesLine, marks.lineGoesOn}
                                              : TMarks{false, MarksOf(other).lineGoesOn};
    const int at = marks.continuesLine ? block.position() - 1 : block.position();  // the break between them
    QTextCursor& cursor = editor.Cursor();
    cursor.setPosition(at);
    cursor.deleteChar();
    const QTextBlock result = document_->findBlock(at);
    editor.SetMarks(result, joined);
    return result;
}

// Cuts a block that is too long into pieces; returns the block after them.
QTextBlock TLongLines::Cut(TEditor& editor, const QTextBlock& block)
{
    const TMarks marks = MarksOf(block);
    const QTextBlockFormat format = block.blockFormat();
    editor.SetMarks(block, {marks.continuesLine, true});
    QTextCursor& cursor = editor.Cursor();
    int start = block.position();
    for (int length = block.length() - 1; length > LongestBlock;) {
        // A line loaded or pasted is cut into whole blocks; a block that grew
        // by typing or joining in halves, so that the next cut is far off.
        const int limit = length >= 2 * LongestBlock ? LongestBlock : length / 2;
        const QString piece = DocumentText(cursor, start, start + limit + 1);
        int cut = int(PaneText::PieceEnd(piece, limit));
        // A piece without a blank ends with a full row, so that the cut does not show as a short row.
        if (perRow_ > 0 && limit >= perRow_ && !QStringView(piece).first(limit).contains(u' '))
            cut = limit - limit % perRow_;
        length -= cut;
        cursor.setPosition(start + cut);
        cursor.insertBlock(WithMarks(format, {true, length > LongestBlock || marks.lineGoesOn}));
        start += cut + 1;
    }
    return document_->findBlock(start).next();
}

// ---- Comparing -----------------------------------------------------------------

TShownTextComparer::TShownTextComparer(const QTextDocument* document)
    : block_(document->begin()), line_(block_.text())
{
}

void TShownTextComparer::Feed(QStringView chunk)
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
        const bool continues = TLongLines::ContinuesLine(next);
        if (!next.isValid() || (!continues && chunk[i] != u'\n')) {
            equal_ = false;
            break;
        }
        i += continues ? 0 : 1;
        block_ = next;
        line_ = block_.text();
        position_ = 0;
    }
}

bool TShownTextComparer::Equal() const
{
    if (!equal_ || position_ != line_.size())
        return false;
    for (QTextBlock block = block_.next(); block.isValid(); block = block.next())
        if (!TLongLines::ContinuesLine(block) || block.length() > 1)
            return false;
    return true;
}
