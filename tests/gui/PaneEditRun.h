// Edits of a real pane, given by places in its text, checked against a plain
// model of the text.
//
// A place counts the characters of the pane's text with a line break as one.
// Each edit selects from one place to another (the caret at the second), then
// acts as a user would: a key, the clipboard, a drop, an input method. The
// model does the same to a plain string and keeps its own history of states
// for undo and redo. After every edit the pane's text must equal the model's,
// and every block of the pane's document must be a whole line or a piece of
// one: none longer than a block may be, no piece empty.
//
// Each edit is one undo step: the run marks the document unmodified after
// each, so that Qt merges no typing or deleting across two edits.
//
// For the keys that move or delete by words or to a line's end, and the
// arrows, the model is a plain QPlainTextEdit that holds each line in one
// block: the pane must leave the same text and put its anchor and caret at
// the same places. (Ctrl+K acts only where the platform binds it: on X11.)
#pragma once

#include <QPlainTextEdit>
#include <QPoint>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <random>
#include <utility>
#include <vector>

class TMemo;

struct TEdit {
    enum TKind {
        Delete, Backspace, Type, Return, Paste, Drop, Commit, Cut, Undo, Redo,
        // Keys whose model is a plain pane:
        WordLeft, WordRight, SelectWordLeft, SelectWordRight, DeleteWordBack, DeleteWordForward, DeleteToLineEnd,
        CharLeft, CharRight, SelectCharRight,
    };
    TEdit() = default;
    TEdit(TKind kind, int anchor = 0, int caret = 0, QString text = {}, bool atPieceEnd = false)
        : kind(kind), anchor(anchor), caret(caret), text(std::move(text)), atPieceEnd(atPieceEnd)
    {
    }

    TKind kind = Delete;
    int anchor = 0;  // where the selection starts
    int caret = 0;   // where it ends; a drop lands here, whatever is selected
    QString text;    // typed (one key), pasted, dropped or committed
    // Where a line is cut at a place: at the end of the piece before the cut,
    // not at the start of the next (the same place in the text either way).
    bool atPieceEnd = false;
};

// One line of C++ that makes the edit, for a failure report; a long text
// shortened unless whole.
QString Describe(const TEdit& edit, bool whole = false);
const char* KindName(TEdit::TKind kind);

class TPaneEditRun {
public:
    // The pane must be shown.
    explicit TPaneEditRun(TMemo& pane);

    // Loads the text ('\n' a line break) and applies the edits in turn. The
    // first failure, naming the edit; empty if there is none.
    QString Run(const QString& text, const std::vector<TEdit>& edits);

    // A run of random edits from the seed over a text of long lines, cuts and
    // empty lines. On a failure: the seed, the failure and the shortest list of
    // edits found within a few seconds that still fails; else empty.
    QString RunRandom(quint32 seed, int edits);

    // Between places in the pane's text and positions in its document (the
    // pane's text must equal the model's).
    int Position(int place, bool atPieceEnd = false) const;
    int Place(int position) const;

private:
    struct TFailure {
        int edit = -1;  // the index of the edit that failed
        QString what;
    };
    TFailure Replay(const QString& text, const std::vector<TEdit>& edits);
    void Load(const QString& text);
    QString Apply(const TEdit& edit);
    void ApplyToPane(const TEdit& edit, int anchor, int caret);
    // The point a drop at the caret's place aims at, with the caret put there.
    QPoint DropPoint(int caret, bool atPieceEnd);
    // What a plain pane does with a key at a selection: its text, anchor and caret.
    struct TPlain {
        QString text;
        int anchor = 0;
        int caret = 0;
    };
    TPlain OnPlainPane(const TEdit& edit, const QString& text, int anchor, int caret);
    QString Check() const;
    TEdit RandomEdit(std::mt19937& random) const;
    std::vector<int> PlacesOfInterest() const;
    std::vector<TEdit> Shrink(const QString& text, std::vector<TEdit> edits);

    TMemo& pane_;
    std::unique_ptr<QPlainTextEdit> plain_;  // the model of keys by words and lines
    std::vector<QString> states_;  // the model's history
    std::size_t now_ = 0;          // the model's state now
};

// Texts for runs: digits without a blank, so that each character tells where it stood.
QString Digits(int length);
// The text that the random run of a seed starts from.
QString RandomStartText(quint32 seed);
