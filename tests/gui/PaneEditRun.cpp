/*
 * Drives a real pane and a plain string model through the same edits and compares the two after
 * each one. Load puts both at the same text and restarts the model's history. Apply then works out
 * the model's next text from the state at now_, sends the pane real keys, clipboard or drop
 * events, moves the history on, and lets Check compare text and blocks. Position and Place read
 * the pane's blocks against that same state, so they hold only while pane and model agree, which
 * fixes the order of the steps in Apply. RunRandom makes its edits up from a seed, and after a
 * failure Shrink replays ever shorter lists to find a small one that still fails.
 */
#include "PaneEditRun.h"

#include "Cp1252.h"
#include "PaneText.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <optional>

namespace {

// The longest block the pane's document may hold.
constexpr int LongestBlock = 4096;

// Past this length the run inserts only short texts, so that it stays quick.
constexpr int LargeText = 40000;

// Text from the clipboard, a drop or an input method as the pane takes it.
QString FromOutside(QString text)
{
    // CR LF has to go first: if single CRs were turned first, each CR LF would end as two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return Cp1252::Sanitize(text);
}

QString Quoted(const QString& text, bool whole = false)
{
    // Text of up to 40 characters is quoted in full. A longer one that counts through the digits
    // becomes a call, such as Digits(4097), which still compiles in a pasted edit.
    if (text.size() > 40 && !whole) {
        if (text == Digits(int(text.size())))
            return QStringLiteral("Digits(%1)").arg(text.size());
        return QStringLiteral("\"%1...\" /* %2 characters */").arg(text.left(20)).arg(text.size());
    }
    QString quoted = text;
    // Backslashes are doubled before any other escape is added; later, the backslashes of \" and
    // \n would be doubled too.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    quoted.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
    return u'"' + quoted + u'"';
}

// Letters in words of up to twelve, with a blank between them.
QString Prose(int length, std::mt19937& random)
{
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        // The first character is a letter; after that a blank comes with a chance of one in eight.
        // The length is exact either way.
        if (!text.isEmpty() && random() % 8 == 0)
            text += u' ';
        else
            text += QChar(char16_t(u'a' + random() % 26));
    }
    return text;
}

// A text to paste, drop or commit: mostly a few characters, now and then a
// line break, a CR LF or a run longer than a block.
QString Snippet(std::mt19937& random, bool shortOnly)
{
    // With shortOnly nothing is drawn here, so the same generator goes on differently for a large
    // text than for a small one.
    if (!shortOnly && random() % 5 == 0) {
        // 3000 to 6499 characters, so some of these fit into one block of 4096 and others must be
        // cut.
        const int length = 3000 + int(random() % 3500);
        QString text = random() % 2 ? Digits(length) : Prose(length, random);
        // The line break overwrites a character instead of being inserted, so the text keeps its
        // length.
        if (random() % 3 == 0)
            text[int(random() % uint(length))] = u'\n';
        return text;
    }
    static const QString pieces[] = {QStringLiteral("x"),   QStringLiteral("ab"),   QStringLiteral("\n"),
                                     QStringLiteral("\r\n"), QStringLiteral("ä ß"), QStringLiteral("x\ny"),
                                     QStringLiteral(" "),   QStringLiteral("\n\n"), QStringLiteral("lang ")};
    QString text;
    for (int n = 1 + int(random() % 3); n > 0; --n)
        text += pieces[random() % (sizeof pieces / sizeof *pieces)];
    return text;
}

// The text a run starts from: a few lines, each empty, short, near a block's
// length or two, or longer; of digits or of words.
QString StartText(std::mt19937& random)
{
    // One below, at and one above one block (4096) and two blocks (8192): a line of 4097 needs at
    // least two blocks, one of 8193 at least three.
    static const int lengths[] = {0, 1, 12, 4095, 4096, 4097, 5000, 8191, 8192, 8193, 9000, 13000};
    QStringList lines;
    // Four to eight lines. Eight of 13000 characters come to more than LargeText, so a run can be
    // large from its first edit.
    for (int n = 4 + int(random() % 5); n > 0; --n) {
        const int length = lengths[random() % (sizeof lengths / sizeof *lengths)];
        lines << (random() % 2 ? Digits(length) : Prose(length, random));
    }
    return lines.join(u'\n');
}

} // namespace

// The character at index i is i % 10, so the one at 4096 is a 6; a missing or doubled character
// shows as a break in the sequence.
QString Digits(int length)
{
    QString text(length, u'0');
    for (int i = 0; i < length; ++i)
        text[i] = QChar(u'0' + i % 10);
    return text;
}

const char* KindName(TEdit::TKind kind)
{
    // Indexed by the value of the kind, so the order must be that of TEdit::TKind. Describe puts
    // each name behind "TEdit::", so the spelling must match the enumerator too.
    static const char* const names[] = {"Delete",         "Backspace",      "Type",           "Return",
                                        "Paste",          "Drop",           "Commit",         "Cut",
                                        "Undo",           "Redo",           "WordLeft",       "WordRight",
                                        "SelectWordLeft", "SelectWordRight", "DeleteWordBack", "DeleteWordForward",
                                        "DeleteToLineEnd", "CharLeft",      "CharRight",      "SelectCharRight"};
    return names[kind];
}

namespace {

// The key of an edit whose model is a plain pane; Key_unknown for the others.
std::pair<Qt::Key, Qt::KeyboardModifiers> KeyOf(TEdit::TKind kind)
{
    // Both OnPlainPane and the default case of ApplyToPane take their key from here, so the plain
    // pane and the real one get the same key press.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    switch (kind) {
    case TEdit::WordLeft:
        return {Qt::Key_Left, ctrl};
    case TEdit::WordRight:
        return {Qt::Key_Right, ctrl};
    case TEdit::SelectWordLeft:
        return {Qt::Key_Left, ctrl | shift};
    case TEdit::SelectWordRight:
        return {Qt::Key_Right, ctrl | shift};
    case TEdit::DeleteWordBack:
        return {Qt::Key_Backspace, ctrl};
    case TEdit::DeleteWordForward:
        return {Qt::Key_Delete, ctrl};
    case TEdit::DeleteToLineEnd:
        return {Qt::Key_K, ctrl};
    case TEdit::CharLeft:
        return {Qt::Key_Left, Qt::NoModifier};
    case TEdit::CharRight:
        return {Qt::Key_Right, Qt::NoModifier};
    case TEdit::SelectCharRight:
        return {Qt::Key_Right, shift};
    default:
        return {Qt::Key_unknown, Qt::NoModifier};
    }
}

// Follows from KeyOf alone: a kind that gets a key there is compared with the plain pane without
// further changes.
bool ByPlainPane(TEdit::TKind kind)
{
    return KeyOf(kind).first != Qt::Key_unknown;
}

} // namespace

QString Describe(const TEdit& edit, bool whole)
{
    QString line = QStringLiteral("{TEdit::%1, %2, %3").arg(QLatin1String(KindName(edit.kind))).arg(edit.anchor).arg(edit.caret);
    // An empty text is written out when atPieceEnd follows, because the constructor takes the text
    // first: {TEdit::Delete, 4096, 4096, "", true}.
    if (!edit.text.isEmpty() || edit.atPieceEnd)
        line += QStringLiteral(", ") + Quoted(edit.text, whole);
    if (edit.atPieceEnd)
        line += QStringLiteral(", true");
    return line + u'}';
}

// The pane is held by reference and must outlive the run. The plain pane belongs to the run and is
// filled anew for each key.
TPaneEditRun::TPaneEditRun(TMemo& pane) : pane_(pane), plain_(std::make_unique<QPlainTextEdit>())
{
    plain_->resize(pane.size());
}

// ---- Places and positions --------------------------------------------------
//
// The blocks of the document hold the text without its line breaks; where two
// blocks meet, the model's text tells whether a line break stands there or the
// line goes on in the next block.

int TPaneEditRun::Position(int place, bool atPieceEnd) const
{
    // The walk keeps two counts: start counts places, in which a cut takes no room, while
    // block.position() counts document positions, in which every block boundary takes one. Say
    // Digits(5000) lies in blocks of 4096 and 904 characters: place 4096 is position 4096 at the
    // end of the first piece, or position 4097 at the start of the second.
    const QString& text = states_[now_];
    int start = 0;  // the place where the block starts
    for (QTextBlock block = pane_.document()->begin(); block.isValid(); block = block.next()) {
        // QTextBlock::length counts the separator after the block, hence the one less.
        const int end = start + block.length() - 1;
        const bool last = !block.next().isValid();
        const bool cut = !last && end < text.size() && text[end] != u'\n';
        // A place at the end of a block belongs to it if a line break follows. At a cut it belongs
        // there only with atPieceEnd; otherwise the loop goes on and finds it at the start of the
        // next piece. The last block takes whatever is left, clamped to its length.
        if (place < end || last || (place == end && (!cut || atPieceEnd)))
            return block.position() + std::clamp(place - start, 0, block.length() - 1);
        // A line break uses up one place between two blocks; a cut uses none.
        start = cut ? end : end + 1;
    }
    return 0;
}

int TPaneEditRun::Place(int position) const
{
    // The reverse of Position, except that the two positions at a cut give the same place: with
    // blocks of 4096 and 904, both 4096 and 4097 give 4096. Apply relies on this when it compares
    // selections with the plain pane.
    const QString& text = states_[now_];
    int start = 0;
    for (QTextBlock block = pane_.document()->begin(); block.isValid(); block = block.next()) {
        const int end = start + block.length() - 1;
        // The limit only matters for a position past the end of the document, which ends up at the
        // end of the last block.
        if (position < block.position() + block.length() || !block.next().isValid())
            return start + std::min(position - block.position(), block.length() - 1);
        start = end < text.size() && text[end] != u'\n' ? end : end + 1;
    }
    return 0;
}

// ---- Running edits -----------------------------------------------------------

void TPaneEditRun::Load(const QString& text)
{
    const std::string bytes = PaneText::Encode(text);
    pane_.LoadFromBytes(bytes);
    // From here on states_ holds at least one state. Position, Place and Check index it without
    // asking, so a load must come before them.
    states_ = {text};
    now_ = 0;
}

QString TPaneEditRun::Run(const QString& text, const std::vector<TEdit>& edits)
{
    const TFailure failure = Replay(text, edits);
    // An index of -1 covers both a clean run, where the message is empty, and a failure right
    // after loading, where there is no edit to name.
    if (failure.edit < 0)
        return failure.what;
    return QStringLiteral("edit %1, %2: %3").arg(failure.edit).arg(Describe(edits[failure.edit]), failure.what);
}

TPaneEditRun::TFailure TPaneEditRun::Replay(const QString& text, const std::vector<TEdit>& edits)
{
    // Every replay starts from a fresh load, so its outcome does not depend on edits tried before.
    Load(text);
    QString failure = Check();
    if (!failure.isEmpty())
        return {-1, QStringLiteral("after loading: ") + failure};
    for (int i = 0; i < int(edits.size()); ++i) {
        failure = Apply(edits[i]);
        if (!failure.isEmpty())
            return {i, failure};
    }
    return {};
}

// Applies the edit to the pane and to the model, and compares them.
QString TPaneEditRun::Apply(const TEdit& edit)
{
    const QString& text = states_[now_];
    // Places are clamped because a list shortened by Shrink may lack the edits that made the text
    // long enough for them.
    const int anchor = std::clamp(edit.anchor, 0, int(text.size()));
    const int caret = std::clamp(edit.caret, 0, int(text.size()));
    const int from = std::min(anchor, caret), to = std::max(anchor, caret);

    // What the edit does to the model: the text it makes, or none.
    std::optional<QString> next;
    // Works on a copy of the state; with nothing selected, from equals to and the replacement is a
    // plain insertion.
    const auto replaced = [&](const QString& by) { return QString(text).replace(from, to - from, by); };
    switch (edit.kind) {
    case TEdit::Delete:
        // Without a selection one character goes. At a cut that is the first character of the next
        // piece, since the cut itself is not part of the text. At the end of the text no new state
        // arises.
        if (from < to || from < text.size())
            next = QString(text).remove(from, std::max(to - from, 1));
        break;
    case TEdit::Backspace:
        if (from < to)
            next = replaced({});
        else if (from > 0)
            next = QString(text).remove(from - 1, 1);
        break;
    case TEdit::Type:
        next = replaced(Cp1252::Sanitize(edit.text));
        break;
    case TEdit::Return:
        next = replaced(QStringLiteral("\n"));
        break;
    case TEdit::Paste:
    case TEdit::Commit:
        next = replaced(FromOutside(edit.text));
        break;
    case TEdit::Drop: {
        // It lands where the point it aims at lies, as Qt's hit test finds it:
        // in the blanks at the end of a row that may be a place beside the caret.
        const int lands = Place(pane_.cursorForPosition(DropPoint(caret, edit.atPieceEnd)).position());
        next = QString(text).insert(lands, FromOutside(edit.text));
        break;
    }
    case TEdit::Cut:
        if (from < to)
            next = replaced({});
        break;
    case TEdit::Undo:
    case TEdit::Redo:
        break;
    default:
        break;
    }
    std::optional<TPlain> plain;
    if (ByPlainPane(edit.kind)) {
        plain = OnPlainPane(edit, text, anchor, caret);
        // A key that only moves or selects leaves next empty, so it adds no state that a later
        // undo would have to step through.
        if (plain->text != text)
            next = plain->text;
    }
    // Copied now because text refers into states_, and growing that vector below may move or free
    // what it refers to.
    const QString selected = text.mid(from, to - from);

    // The model's state must still be the old one here: ApplyToPane turns places into positions
    // with it.
    ApplyToPane(edit, anchor, caret);
    pane_.document()->setModified(false);  // the next edit is an undo step of its own

    if (next) {
        // A new state drops those that could be redone: with states A, B, C and now_ at B, an edit
        // to D leaves A, B, D. Undo at the first state and redo at the last leave the model as it
        // is.
        states_.resize(now_ + 1);
        states_.push_back(*next);
        ++now_;
    } else if (edit.kind == TEdit::Undo && now_ > 0) {
        --now_;
    } else if (edit.kind == TEdit::Redo && now_ + 1 < states_.size()) {
        ++now_;
    }
    if (edit.kind == TEdit::Cut && from < to) {
        // The clipboard must hold the selection as the model has it, so a cut inside the selection
        // must not turn up as a line break.
        const QString copied = QGuiApplication::clipboard()->text();
        if (copied != selected)
            return QStringLiteral("cut %1 characters, model %2").arg(copied.size()).arg(selected.size());
    }
    QString failure = Check();
    // Only after Check has found the texts equal do places in the pane mean anything. They are
    // compared instead of positions, because the plain pane has no cuts and its positions are
    // places already.
    if (failure.isEmpty() && plain) {
        const QTextCursor now = pane_.textCursor();
        const int anchorPlace = Place(now.anchor()), caretPlace = Place(now.position());
        if (anchorPlace != plain->anchor || caretPlace != plain->caret)
            failure = QStringLiteral("the selection goes from %1 to %2, in a plain pane from %3 to %4")
                          .arg(anchorPlace)
                          .arg(caretPlace)
                          .arg(plain->anchor)
                          .arg(plain->caret);
    }
    return failure;
}

QPoint TPaneEditRun::DropPoint(int caret, bool atPieceEnd)
{
    QTextCursor cursor(pane_.document());
    // Sets the pane's real caret and scrolls to it, so that the point lies in the visible part.
    // The point is in viewport coordinates, which is why the drop events go to the viewport.
    cursor.setPosition(Position(caret, atPieceEnd));
    pane_.setTextCursor(cursor);
    pane_.ensureCursorVisible();
    return pane_.cursorRect().center();
}

TPaneEditRun::TPlain TPaneEditRun::OnPlainPane(const TEdit& edit, const QString& text, int anchor, int caret)
{
    plain_->setPlainText(text);
    QTextCursor cursor(plain_->document());
    // Anchor first, then caret with KeepAnchor: a selection running backwards stays backwards,
    // which matters to the arrow and word keys.
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    plain_->setTextCursor(cursor);
    const auto [key, modifiers] = KeyOf(edit.kind);
    QTest::keyClick(plain_.get(), key, modifiers);
    QStringList lines;  // block by block: toPlainText would turn no-break spaces into blanks
    for (QTextBlock block = plain_->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return {lines.join(u'\n'), plain_->textCursor().anchor(), plain_->textCursor().position()};
}

void TPaneEditRun::ApplyToPane(const TEdit& edit, int anchor, int caret)
{
    TMemo* pane = &pane_;
    // Undo and redo work on the document's history and need no selection. For a drop only a caret
    // is set, since the model inserts without replacing anything.
    if (edit.kind != TEdit::Undo && edit.kind != TEdit::Redo) {
        QTextCursor cursor(pane->document());
        cursor.setPosition(Position(anchor, edit.atPieceEnd));
        if (edit.kind != TEdit::Drop)
            cursor.setPosition(Position(caret, edit.atPieceEnd), QTextCursor::KeepAnchor);
        pane->setTextCursor(cursor);
    }
    switch (edit.kind) {
    case TEdit::Delete:
        QTest::keyClick(pane, Qt::Key_Delete);
        break;
    case TEdit::Backspace:
        QTest::keyClick(pane, Qt::Key_Backspace);
        break;
    case TEdit::Type:
        // The text travels in the event itself, so characters without a key of their own, such as
        // ł, can be typed.
        QTest::sendKeyEvent(QTest::Click, pane, Qt::Key_unknown, edit.text, Qt::NoModifier);
        break;
    case TEdit::Return:
        QTest::keyClick(pane, Qt::Key_Return);
        break;
    case TEdit::Paste:
        // The text goes in raw, with any CR LF in it; turning it into single line breaks is the
        // pane's part, which FromOutside mirrors in the model.
        QGuiApplication::clipboard()->setText(edit.text);
        QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
        break;
    case TEdit::Drop: {
        // Where the caret stands now, which the pane shows.
        const QPoint at = DropPoint(caret, edit.atPieceEnd);
        // The three events only point to this object, so it has to live until the drop has been
        // sent.
        QMimeData data;
        data.setText(edit.text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane->viewport(), &drop);
        break;
    }
    case TEdit::Commit: {
        QInputMethodEvent commit;
        commit.setCommitString(edit.text);
        QCoreApplication::sendEvent(pane, &commit);
        break;
    }
    case TEdit::Cut:
        // Emptied first, so that a cut which copies nothing cannot pass with text left from an
        // earlier edit.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(pane, Qt::Key_X, Qt::ControlModifier);
        break;
    case TEdit::Undo:
        QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
        break;
    case TEdit::Redo:
        QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    default: {
        const auto [key, modifiers] = KeyOf(edit.kind);
        QTest::keyClick(pane, key, modifiers);
        break;
    }
    }
}

// Compares the pane with the model, and looks at every block.
QString TPaneEditRun::Check() const
{
    const QString& text = states_[now_];
    const std::string expected = PaneText::Encode(text);
    const std::string shown = pane_.Text();
    if (shown != expected) {
        // If one text is only the beginning of the other, the mismatch lies at the end of the
        // shorter one. So at is at most the size of either, and the substr below stays in range.
        const auto [a, b] = std::mismatch(shown.begin(), shown.end(), expected.begin(), expected.end());
        const qsizetype at = a - shown.begin();
        const auto around = [at](const std::string& s) {
            const qsizetype from = std::max<qsizetype>(at - 12, 0);
            return QString::fromLatin1(s.substr(std::size_t(from), 24)).replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        };
        return QStringLiteral("the pane's text (%1 bytes) differs from the model's (%2 bytes) at byte %3: \"%4\", "
                              "model \"%5\" (| a line break)")
            .arg(shown.size())
            .arg(expected.size())
            .arg(at)
            .arg(around(shown), around(expected));
    }
    int start = 0, number = 0;
    // Whether the block before ended in a cut. An empty block is fine between two line breaks, as
    // the middle one of "a\n\nb", but not next to a cut, where it would be a piece without
    // characters.
    bool cutBefore = false;
    for (QTextBlock block = pane_.document()->begin(); block.isValid(); block = block.next(), ++number) {
        const int length = block.length() - 1;
        const int end = start + length;
        const bool cutAfter = block.next().isValid() && end < text.size() && text[end] != u'\n';
        if (length > LongestBlock)
            return QStringLiteral("block %1 holds %2 characters").arg(number).arg(length);
        if (length == 0 && (cutBefore || cutAfter))
            return QStringLiteral("block %1 is an empty piece of a line").arg(number);
        cutBefore = cutAfter;
        start = cutAfter ? end : end + 1;
    }
    return {};
}

// ---- Random runs ---------------------------------------------------------------

// Where the text begins and ends, where lines break and where they are cut,
// and one character either side: where edits go wrong if they do.
std::vector<int> TPaneEditRun::PlacesOfInterest() const
{
    const QString& text = states_[now_];
    // Some values added below lie at -1 or past the end until the clamp at the end. Duplicates
    // stay in and make those places likelier. The list holds at least two entries, so RandomEdit
    // can take a remainder by its size even for an empty text.
    std::vector<int> places = {0, int(text.size())};
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == u'\n')
            places.insert(places.end(), {i - 1, i, i + 1, i + 2});
    for (QTextBlock block = pane_.document()->begin(); block.isValid(); block = block.next()) {
        const int place = Place(block.position());
        places.insert(places.end(), {place - 1, place, place + 1});
    }
    for (int& place : places)
        place = std::clamp(place, 0, int(text.size()));
    return places;
}

TEdit TPaneEditRun::RandomEdit(std::mt19937& random) const
{
    // Repeated entries are weights: Delete stands three times among 29, Redo once.
    static const TEdit::TKind kinds[] = {
        TEdit::Delete,         TEdit::Delete,          TEdit::Delete,         TEdit::Backspace,
        TEdit::Backspace,      TEdit::Backspace,       TEdit::Type,           TEdit::Type,
        TEdit::Type,           TEdit::Return,          TEdit::Paste,          TEdit::Paste,
        TEdit::Drop,           TEdit::Commit,          TEdit::Cut,            TEdit::Cut,
        TEdit::Undo,           TEdit::Undo,            TEdit::Redo,           TEdit::WordLeft,
        TEdit::WordRight,      TEdit::SelectWordLeft,  TEdit::SelectWordRight, TEdit::DeleteWordBack,
        TEdit::DeleteWordForward, TEdit::DeleteToLineEnd, TEdit::CharLeft,    TEdit::CharRight,
        TEdit::SelectCharRight};
    const QString& text = states_[now_];
    const int length = int(text.size());
    const bool large = length > LargeText;
    TEdit edit;
    edit.kind = kinds[random() % (sizeof kinds / sizeof *kinds)];
    if (large && random() % 3 == 0)
        edit.kind = TEdit::Cut;  // keeps the text from growing without end

    const std::vector<int> interesting = PlacesOfInterest();
    // Half of the places come from the interesting ones, half from anywhere; length + 1 lets the
    // end of the text be drawn too.
    const auto place = [&] {
        return random() % 2 ? interesting[random() % interesting.size()] : int(random() % uint(length + 1));
    };
    edit.anchor = place();
    // Of six cases, two leave a bare caret, one selects up to 20 characters either way, two select
    // to any place, and one selects up to 6000 either way, far enough to reach over a whole block.
    switch (random() % 6) {
    case 0:
    case 1:
        edit.caret = edit.anchor;
        break;
    case 2:
        edit.caret = edit.anchor + int(random() % 41) - 20;
        break;
    case 3:
    case 4:
        edit.caret = place();
        break;
    default:
        edit.caret = edit.anchor + int(random() % 12001) - 6000;
        break;
    }
    edit.caret = std::clamp(edit.caret, 0, length);
    edit.atPieceEnd = random() % 2;

    switch (edit.kind) {
    case TEdit::Type: {
        // Windows-1252 has € but not ł, so one of these keys puts Sanitize to work in the model.
        static const QString keys = QStringLiteral("abcxyz0189 äß€ł");
        edit.text = keys[random() % keys.size()];
        break;
    }
    case TEdit::Paste:
    case TEdit::Drop:
    case TEdit::Commit:
        edit.text = Snippet(random, large);
        break;
    default:
        break;
    }
    return edit;
}

QString RandomStartText(quint32 seed)
{
    // StartText is the first to draw from a fresh generator, here as in RunRandom, so the same
    // seed gives the same text in both.
    std::mt19937 random(seed);
    return StartText(random);
}

QString TPaneEditRun::RunRandom(quint32 seed, int count)
{
    // One generator serves the start text and then each edit in turn; one draw more or less
    // anywhere changes all that follows for a seed. The edits also depend on where the pane has
    // cut its lines, through PlacesOfInterest.
    std::mt19937 random(seed);
    const QString start = StartText(random);
    Load(start);
    QString failure = Check();
    std::vector<TEdit> edits;
    while (failure.isEmpty() && int(edits.size()) < count) {
        // Stored before it is applied, so when the loop stops, the failing edit is the last in the
        // list.
        edits.push_back(RandomEdit(random));
        failure = Apply(edits.back());
    }
    if (failure.isEmpty())
        return {};

    QStringList lines;
    QString report;
    for (const QString& line : start.split(u'\n'))
        lines << QString::number(line.size());
    const QString header = QStringLiteral("seed %1: edit %2 of a text of lines of %3 characters: %4\n")
                               .arg(seed)
                               .arg(edits.size() - 1)
                               .arg(lines.join(QStringLiteral(", ")), failure);
    // The whole list goes into a file: a message of the test is cut short.
    const QString name = QDir::current().absoluteFilePath(QStringLiteral("pane-edits-seed-%1.txt").arg(seed));
    QFile file(name);
    // A file that cannot be opened does not spoil the report, which then just leaves out its name.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    const auto list = [](const std::vector<TEdit>& list, bool whole) {
        QString lines;
        for (const TEdit& edit : list)
            lines += QStringLiteral("    ") + Describe(edit, whole) + QStringLiteral(",\n");
        return lines;
    };
    const QString startText = QStringLiteral("the text: StartText of seed %1, lines of %2 characters\n").arg(seed).arg(lines.join(QStringLiteral(", ")));
    if (written)
        file.write((header + startText + QStringLiteral("all %1 edits:\n").arg(edits.size()) + list(edits, true)).toUtf8());
    const std::vector<TEdit> shrunk = Shrink(start, edits);
    // Shrink returns only the edits, so they are run once more for their message, which may differ
    // from that of the full list. Long texts are shortened here but written whole to the file.
    report = header + (written ? QStringLiteral("all edits in %1\n").arg(name) : QString()) +
             QStringLiteral("fails with these %1 edits too (").arg(shrunk.size()) + Run(start, shrunk) + "):\n" + list(shrunk, false);
    if (written)
        file.write((QStringLiteral("\nfails with these %1 edits too:\n").arg(shrunk.size()) + list(shrunk, true)).toUtf8());
    return report;
}

// Leaves out as many edits as it can while the run still fails, halves of
// the list first, then quarters, down to single edits; for a few seconds at most.
std::vector<TEdit> TPaneEditRun::Shrink(const QString& text, std::vector<TEdit> edits)
{
    QElapsedTimer timer;
    timer.start();
    // The list in edits fails at every step, because a shorter one replaces it only after failing
    // itself. Any failure counts, not just the first one seen.
    for (std::size_t chunk = std::max<std::size_t>(edits.size() / 2, 1); chunk >= 1; chunk /= 2) {
        for (std::size_t at = 0; at < edits.size() && edits.size() > 1;) {
            // Asked between replays only, so one that has begun runs to its end even past the 20
            // seconds.
            if (timer.elapsed() > 20000)
                return edits;
            std::vector<TEdit> fewer = edits;
            // The limit keeps the last chunk inside the list: with 5 edits and chunks of 2, the
            // third chunk takes only the fifth edit.
            fewer.erase(fewer.begin() + qsizetype(at), fewer.begin() + qsizetype(std::min(at + chunk, fewer.size())));
            const TFailure failure = Replay(text, fewer);
            if (failure.edit >= 0) {
                // Edits after the failing one are not needed: if 5 of 10 are left out and the rest
                // fails at index 2, only 3 stay. The place at is not moved on, since the edits
                // that followed the removed chunk now stand there.
                fewer.resize(std::size_t(failure.edit) + 1);
                edits = std::move(fewer);
            } else {
                at += chunk;
            }
        }
        if (chunk == 1)
            break;
    }
    return edits;
}
