// Labels and multi-line text panes.
#pragma once

#include "LongLines.h"
#include "PaneText.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(const QString& caption, QWidget* parent);
};

// A multi-line text pane. It wraps words at its right edge, has no scroll
// bars, takes Return as a line break and passes Tab on to the next control.
//
// As far as anything outside sees, its text is Windows-1252 with CR LF line
// breaks (see PaneText). A character that the code page cannot hold is
// replaced by "?" as it enters the pane, so the pane always shows exactly what
// will be saved. Its document holds long lines in pieces (see LongLines).
// Made read-only, it takes no edit, by key, input method, paste or drop. Every
// key acts on the text's lines, never on the pieces that hold them: a word
// or line ends where the text says.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    // The largest text a pane takes, in bytes with CR LF line breaks. Loading
    // a larger one fails with EInvalidOperation; an edit that would make the
    // text larger is refused whole with the same error shown.
    static constexpr std::size_t Capacity = PaneText::Capacity;

    explicit TMemo(QWidget* parent);

    // Raised by every edit of the user and by loading a different text; not by Clear.
    std::function<void()> OnChange;

    std::string Text() const;
    // The same for a command that copies a large pane: the window goes on
    // painting while the text is copied, its input eaten (see TBreaks).
    std::string TextInPieces();
    void Clear();

    // Loads the file whole: every CR LF, lone CR and lone LF becomes one
    // CR LF, and a 0 byte ends the text. On any error the pane stays as it was.
    void LoadFromFile(const QString& fileName);
    // Takes a text in the file format, as LoadFromFile does.
    void LoadFromBytes(std::string_view bytes);

    // Saves the text byte for byte; the old file stays intact if saving fails.
    void SaveToFile(const QString& fileName) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    template <class Source>
    void Load(Source& source);
    // Keys by words or lines, arrows at a break between pieces; true when handled.
    bool ActsOnLines(QKeyEvent* event);
    void RaiseChange();

    // Whether replacing the selection by addedBytes (file format) keeps the
    // text within Capacity; if not, the capacity error is shown.
    bool Admits(std::size_t addedBytes);

    void InsertAtCaret(const QString& text);
    int CharactersPerRow() const;

    TLongLines lines_;
    bool loading_ = false;  // the pane changes by a load or Clear: no change event
    bool changed_ = false;  // the contents changed since the last change event
    QTextCursor movedFrom_;  // during a drop: the selection, which Qt removes if the text is moved
};
