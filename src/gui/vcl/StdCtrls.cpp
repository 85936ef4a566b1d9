#include "StdCtrls.h"

#include "Background.h"
#include "Cp1252.h"
#include "ErrorDisplay.h"
#include "Streams.h"
#include "SysUtils.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

TLabel::TLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

namespace {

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

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), lines_(document())
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    lines_.SetCharactersPerRow(CharactersPerRow());
    connect(document(), &QTextDocument::contentsChange, this, [this] { changed_ = true; });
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
    return lines_.Text();
}

std::string TMemo::TextInPieces()
{
    TBreaks breaks(this);
    return lines_.Text([&breaks] { breaks.Between(); });
}

QMimeData* TMemo::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    const QTextCursor cursor = textCursor();
    data->setText(lines_.LineText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

// ---- Loading -------------------------------------------------------------------

namespace {

// A text in memory as a source of pieces, as large as a file's blocks: the
// decoder then never holds the whole text decoded at once.
class TBytesSource {
public:
    static constexpr std::size_t PieceSize = 64 * 1024;

    explicit TBytesSource(std::string_view bytes) : bytes_(bytes) {}
    bool Next(std::string_view& piece)
    {
        if (offset_ >= bytes_.size())
            return false;
        piece = bytes_.substr(offset_, PieceSize);
        offset_ += piece.size();
        return true;
    }
    void Rewind() { offset_ = 0; }

private:
    std::string_view bytes_;
    std::size_t offset_ = 0;
};

} // namespace

// Two passes over the source. The first measures the text, so that one above
// capacity is refused before the pane changes, and compares it with the shown
// one; the second hands it to the pane piece by piece. The pane never holds
// the old and the new text at once, and the new one is never copied whole.
// A large text takes a while: between pieces the window goes on painting (its
// input eaten meanwhile), so each piece goes in as an edit block of its own,
// after which the document has cut its long lines; the piece may go on a line
// that the last one began.
template <class Source>
void TMemo::Load(Source& source)
{
    TBreaks breaks(this);
    PaneText::TDecoder measure;
    TShownTextComparer comparer(document());
    QString chunk;
    std::string_view piece;
    while (source.Next(piece)) {
        const bool more = measure.Decode(piece, chunk);
        if (measure.FileSize() > Capacity)
            throw EInvalidOperation("Text exceeds memo capacity");
        comparer.Feed(chunk);
        if (!more)
            break;
        breaks.Between();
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
        PaneText::TDecoder decoder;
        qsizetype inserted = 0;
        while (inserted < length && source.Next(piece)) {
            const bool more = decoder.Decode(piece, chunk);
            chunk.truncate(length - inserted); // a file that grew meanwhile: only what was measured
            // An edit block: nothing is laid out before the long lines are cut.
            // Its line breaks start new lines, also in a piece of a long line.
            lines_.Insert(cursor, chunk);
            inserted += chunk.size();
            if (!more)
                break;
            breaks.Between();
        }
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
        PaneText::FileSize(lines_.LineText(cursor.selectionStart(), cursor.selectionEnd()));
    if (bound - 2 * lines_.PieceBreakCount() - removed + addedBytes <= Capacity)
        return true;
    ErrorDisplay::HandleEvent([] { throw EInvalidOperation("Text exceeds memo capacity"); });
    return false;
}

// ---- Edits -------------------------------------------------------------------
//
// The pane's document keeps its long lines right by itself (see LongLines).
// What is left here: text comes in through one place that turns line breaks
// into lines and replaces what the code page cannot hold; keys that Qt would
// record as a single command and that change how a line is held run as edit
// blocks; plain typing and deleting within a block are left to Qt, which merges
// them into one undo step. The caller of an edit makes the caret visible once
// the layout is up to date.

namespace {

// The keys that move or delete by words or to the end of a line, as Qt's own
// text control acts on them (a delete by words removes a selection if there
// is one; Ctrl+K removes from the anchor to the end of the line).
struct TWordOrLineKey {
    QKeySequence::StandardKey Key;
    QTextCursor::MoveOperation Operation;
    QTextCursor::MoveMode Mode;
    bool Removes;
    bool KeepsSelection;  // a removal that takes a selection as it is
};
constexpr TWordOrLineKey WordOrLineKeys[] = {
    {QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor, false, false},
    {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor, false, false},
    {QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor, false, false},
    {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor, false, false},
    {QKeySequence::DeleteEndOfWord, QTextCursor::NextWord, QTextCursor::KeepAnchor, true, true},
    {QKeySequence::DeleteStartOfWord, QTextCursor::PreviousWord, QTextCursor::KeepAnchor, true, true},
    {QKeySequence::DeleteEndOfLine, QTextCursor::EndOfBlock, QTextCursor::KeepAnchor, true, false},
};

} // namespace

// Keys that act on words or lines, and the arrows beside a break between
// pieces: they act on the text as its lines stand, never on how they are held.
bool TMemo::ActsOnLines(QKeyEvent* event)
{
    for (const TWordOrLineKey& key : WordOrLineKeys) {
        if (!event->matches(key.Key))
            continue;
        if (key.Removes && isReadOnly())
            return false;  // Qt's own control ignores it
        const QTextCursor caret = textCursor();
        QTextCursor moved = key.KeepsSelection && caret.hasSelection()
            ? caret
            : lines_.MovedInLines(caret, key.Operation, key.Mode);
        if (key.Removes && moved.hasSelection()) {
            // One undo step, with the repair of the lines it joins.
            moved.beginEditBlock();
            moved.removeSelectedText();
            moved.endEditBlock();
        }
        if (!key.Removes || moved.position() != caret.position() || moved.anchor() != caret.anchor())
            setTextCursor(moved);
        ensureCursorVisible();
        return true;
    }
    // An arrow at a break between pieces first crosses the break, which is no
    // character; then Qt moves over the character beyond it.
    const bool next = event->matches(QKeySequence::MoveToNextChar) || event->matches(QKeySequence::SelectNextChar);
    const bool previous =
        event->matches(QKeySequence::MoveToPreviousChar) || event->matches(QKeySequence::SelectPreviousChar);
    const bool selects = event->matches(QKeySequence::SelectNextChar) || event->matches(QKeySequence::SelectPreviousChar);
    if ((next || previous) && (selects || !textCursor().hasSelection()))
        setTextCursor(lines_.TowardsCharacter(textCursor(), next));
    return false;
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    if (ActsOnLines(event)) {
        event->accept();
        return;
    }
    // A read-only pane edits nothing: Qt's own keys select, copy and move.
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QTextCursor caret = textCursor();
    const QString inserted = InsertedBy(event);
    if (!inserted.isEmpty()) {
        // Return (with Shift too) starts a new line, never a line separator.
        const QString text = inserted == QLatin1String("\n") ? inserted : Cp1252::Sanitize(inserted);
        if (!Admits(PaneText::FileSize(text))) {
            event->accept();
            return;
        }
        if (text == inserted && text != QLatin1String("\n") && !TLongLines::Outgrows(caret, int(text.size()))) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        InsertAtCaret(text);
        ensureCursorVisible();
        event->accept();
        return;
    }

    const bool backspace = (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) ||
                           event->matches(QKeySequence::Backspace);
    if (backspace || event->matches(QKeySequence::Delete)) {
        QTextCursor removal = lines_.RemovalByKey(caret, !backspace);
        if (!removal.isNull()) {
            removal.removeSelectedText();
            ensureCursorVisible();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    // Qt turns input methods off for a read-only pane; one that still sends a
    // commit finds nothing to edit.
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    if (event->commitString().isEmpty() && event->replacementLength() == 0) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QString committed = PaneText::FromOutside(event->commitString());
    if (!Admits(PaneText::FileSize(committed))) {
        event->accept();
        return;
    }
    // A commit that brings a line break is inserted as typed text is; the
    // input method's own event keeps the rest.
    const bool own = committed.contains(QLatin1Char('\n'));
    QInputMethodEvent forwarded(event->preeditString(), event->attributes());
    forwarded.setCommitString(own ? QString() : committed, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&forwarded);
    if (own) {
        InsertAtCaret(committed);
        ensureCursorVisible();
    }
    event->accept();
}

void TMemo::dropEvent(QDropEvent* event)
{
    // Qt moves a text dragged within the pane (its viewport starts the drag).
    if (event->source() == viewport() && event->dropAction() == Qt::MoveAction)
        movedFrom_ = textCursor();
    QPlainTextEdit::dropEvent(event);
    movedFrom_ = QTextCursor();
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText() || isReadOnly())
        return;
    const QString text = PaneText::FromOutside(source->text());
    // A text moved within the pane is gone from where it was when the drop
    // inserts it, in Qt's one edit block: the place it left is repaired first,
    // and the text keeps its size.
    const bool moved = !movedFrom_.isNull() && !movedFrom_.hasSelection();
    if (moved)
        lines_.Repair(movedFrom_.position(), movedFrom_.position());
    if (moved || Admits(PaneText::FileSize(text)))
        InsertAtCaret(text);
}

// Replaces the selection by pane text (already within the code page), as one
// undo step. Paste and drop may run inside an edit block of Qt's.
void TMemo::InsertAtCaret(const QString& text)
{
    QTextCursor cursor = textCursor();
    lines_.Insert(cursor, text);  // the pane's own cursor moves along
}

// How many characters fill a row of the pane, if its font gives every
// character the same width; 0 if not.
int TMemo::CharactersPerRow() const
{
    const QFont font = document()->defaultFont();
    if (!QFontInfo(font).fixedPitch())
        return 0;
    QTextLayout probe(QString(TLongLines::LongestBlock, u'x'), font);
    probe.setTextOption(document()->defaultTextOption());
    probe.beginLayout();
    QTextLine row = probe.createLine();
    row.setLineWidth(viewport()->width() - 2 * document()->documentMargin());  // as the pane lays out its text
    probe.endLayout();
    return row.textLength();
}

void TMemo::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    lines_.SetCharactersPerRow(CharactersPerRow());
}

void TMemo::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        lines_.SetCharactersPerRow(CharactersPerRow());
}
