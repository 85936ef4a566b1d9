// Long lines of a text document, held in short blocks.
//
// Qt lays out and shapes a block of its text document as a whole, after every
// edit of it and for every paint: a block of millions of characters takes
// seconds each time, and word wrap makes a block without a blank take time
// that grows with the square of its length. So no block is longer than
// LongestBlock characters: a longer line is held as several blocks, its
// pieces. Two marks in each block's format say how it is held: whether the
// block continues the line of the block before, and whether its line goes on
// in the next block. Both, because an edit that removes blocks whole leaves
// the surviving block with the format of another one; the blocks beyond the
// edit still know what stands between them and it. The marks never reach the
// text: Text() and LineText() join the pieces of a line without a line break.
//
// TLongLines owns this: every block is a whole line or a piece of one, the
// marks say which, no piece is empty and no block is longer than LongestBlock.
// It restores that after every change of the document, whatever made it, in
// the change's own undo step. Undo and redo bring back states that were whole
// when they were made, so they find nothing to repair, and an undo is not even
// looked at: the redo history stays as it is.
//
// Two things it needs from whoever edits the document:
// - Line breaks enter through Insert. Qt's own insertion of a line break gives
//   the new block the format of the block it splits, which here would make a
//   new line a piece of the old one.
// - A change that Qt records as a single command (a key that deletes one
//   character or types one without a selection) and that needs a repair runs
//   inside an edit block: only then can the repair join its undo step. See
//   RemovalByKey and Outgrows.
#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QTextDocument;

class TLongLines : public QObject {
public:
    static constexpr int LongestBlock = 4096;

    // Takes care of the document from now on; it must hold whole lines.
    explicit TLongLines(QTextDocument* document);

    // How many characters fill a row of the view, if its font gives every
    // character the same width; 0 if not. A piece without a blank then ends
    // with a full row, so that no cut shows as a short row.
    void SetCharactersPerRow(int count) { perRow_ = count; }

    // Whether a block continues the line of the block before it.
    static bool ContinuesLine(const QTextBlock& block);

    // ---- Reading the text

    // The whole text in the file format (Windows-1252, CR LF line breaks).
    // between, if set, is called after each window of a quarter million
    // characters (the document must not change then).
    std::string Text(const std::function<void()>& between = {}) const;
    // The text between two positions of the document: '\n' for a line
    // break, nothing where a line goes on in the next block.
    QString LineText(int from, int to) const;
    // How many blocks continue a line: the breaks between blocks that are no line breaks.
    std::size_t PieceBreakCount() const;

    // ---- Editing

    // Replaces the cursor's selection by pane text ('\n' a line break) as one
    // edit block; the cursor ends after the text.
    void Insert(QTextCursor& cursor, QStringView text);

    // What Delete (forward) or Backspace removes at a caret without a
    // selection, where Qt's own key would not do it right: the character
    // beyond a break between pieces (Qt would remove the break), or a removal
    // that changes how the line is held, a line break or the last character of
    // a piece, which must run as an edit block so that its repair joins its
    // undo step. Null where the key may be left to Qt.
    QTextCursor RemovalByKey(const QTextCursor& caret, bool forward) const;

    // Whether adding characters to the caret's block makes it too long, so
    // that typing them must run as an edit block.
    static bool Outgrows(const QTextCursor& caret, int added);

    // A cursor's position at a break between pieces, moved to the side of the
    // break where a key that acts forward (or backward) finds the line's next
    // (or previous) character; elsewhere the cursor as it is. Its anchor stays.
    QTextCursor TowardsCharacter(QTextCursor cursor, bool forward) const;

    // The cursor moved by op (by words, or to the end of the line) as in a
    // document that holds each line in one block: a break between pieces is
    // no word's end or line's end. KeepAnchor keeps its anchor.
    QTextCursor MovedInLines(const QTextCursor& cursor, QTextCursor::MoveOperation op,
                             QTextCursor::MoveMode mode) const;

    // Restores the invariant between two positions now, inside an edit block
    // that the caller holds open: for a change that Qt has made in it and
    // reports only when the block ends, together with later ones elsewhere.
    void Repair(int from, int to);

private:
    class TEditor;
    // The position that lies offset characters of LineText after from.
    int PositionAfter(int from, int offset) const;
    void DocumentChanged(int position, int added);
    void Repair(TEditor& editor, int from, int to);
    void MarkPieces(TEditor& editor, int from, int to);
    void Reshape(TEditor& editor, int from, int to);
    QTextBlock JoinEmpty(TEditor& editor, const QTextBlock& block);
    QTextBlock Cut(TEditor& editor, const QTextBlock& block);

    QTextDocument* document_;
    int perRow_ = 0;
    mutable std::optional<std::size_t> pieceBreaks_;  // counted on demand, forgotten on every change
};

// Compares pane text, fed chunk by chunk, with the text that a document holds
// in whole lines and pieces, so that a large text is never copied whole for it.
class TShownTextComparer {
public:
    explicit TShownTextComparer(const QTextDocument* document);

    void Feed(QStringView chunk);
    bool Equal() const;

private:
    QTextBlock block_;
    QString line_;
    qsizetype position_ = 0;
    bool equal_ = true;
};
