// A text pane on its own: lines longer than a block may be, and the capacity
// on every way that text comes in.
#include "GuiTestBase.h"
#include "PaneText.h"
#include "PaneEditRun.h"
#include "LongLines.h"
#include "StdCtrls.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QtTest>

Q_DECLARE_METATYPE(std::vector<TEdit>)


namespace {

QByteArray Bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// Digits without a blank, so that every character tells where it stood.
QByteArray DigitBytes(qsizetype length)
{
    return Digits(int(length)).toLatin1();
}

qsizetype LongestBlock(const QTextDocument* document)
{
    qsizetype longest = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        longest = std::max<qsizetype>(longest, block.length() - 1);
    return longest;
}

// The caret's place in the text: the characters before it, a line break
// counted once, a break between pieces not at all.
int CaretPlace(const TMemo& memo)
{
    const int position = memo.textCursor().position();
    int breaks = 0;
    for (QTextBlock block = memo.document()->begin().next(); block.isValid() && block.position() <= position;
         block = block.next())
        breaks += TLongLines::ContinuesLine(block);
    return position - breaks;
}

// Far below the length of the long lines here; a block that long would still
// be laid out at once.
constexpr qsizetype ShortBlock = 8192;

// A shown pane that counts its change events.
struct Pane {
    TMemo memo{nullptr};
    int changes = 0;
    Pane()
    {
        memo.resize(321, 313);
        memo.OnChange = [this] { ++changes; };
        memo.show();
        if (!QTest::qWaitForWindowExposed(&memo))
            qWarning("pane not exposed");
        memo.setFocus();
    }
    void Load(const QByteArray& bytes)
    {
        memo.LoadFromBytes(View(bytes));
        changes = 0;
    }
    // Puts the caret a number of characters before the end of the text.
    void PlaceCaretBeforeEnd(int characters)
    {
        QTextCursor cursor(memo.document());
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, characters);
        memo.setTextCursor(cursor);
    }
    void Drop(const QString& text)
    {
        QMimeData data;
        data.setText(text);
        const QPoint at = memo.cursorRect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo.viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo.viewport(), &drop);
    }
    void Commit(const QString& text)
    {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(&memo, &commit);
    }
};

void Paste(QWidget* widget, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class PaneTest : public GuiTestBase {
    Q_OBJECT
private slots:

    // ---- Long lines --------------------------------------------------------

    // Whatever its lines, a loaded text comes back byte for byte, is copied
    // as it is, and no block of the pane is long.
    void longLinesKeepTheirText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("one line without a blank") << DigitBytes(100000);
        QByteArray blanks = DigitBytes(100000);
        for (qsizetype i = 3000; i < blanks.size(); i += 3000)
            blanks[i] = ' ';
        QTest::newRow("a blank every 3000") << blanks;
        QTest::newRow("prose") << QByteArray("Ein Wort nach dem anderen. ").repeated(2000);
        QTest::newRow("long and short lines") << DigitBytes(20000) + "\r\n\r\nkurz\r\n" + DigitBytes(9000) + "\r\n";
        QTest::newRow("just at a cut") << DigitBytes(4096) + "\r\n" + DigitBytes(4097) + "\r\n" + DigitBytes(8192);
        // Loaded in pieces of 64 KiB: a piece may begin in a line that the last one began.
        QTest::newRow("lines across the pieces of a load") << (DigitBytes(10000) + "\r\n").repeated(10);
    }

    void longLinesKeepTheirText()
    {
        QFETCH(QByteArray, text);
        Pane pane;
        pane.Load(text);
        QCOMPARE(Bytes(pane.memo.Text()), text);
        QVERIFY(LongestBlock(pane.memo.document()) <= ShortBlock);

        pane.memo.selectAll();
        pane.memo.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(text).replace("\r\n", "\n"));

        // The same text again is no change; the same with a line break where a line was cut is one.
        pane.memo.LoadFromBytes(View(text));
        QCOMPARE(pane.changes, 0);
        QByteArray broken = text;
        broken.insert(4096, "\r\n");
        pane.memo.LoadFromBytes(View(broken));
        QCOMPARE(pane.changes, 1);
        QCOMPARE(Bytes(pane.memo.Text()), broken);
    }

    // Shown in the pane's font, a line without blanks fills every row, also
    // where it is cut, and after typing at its end. (Typing within it leaves
    // a short row where its block ends.)
    void longLineFillsEveryRow()
    {
        Pane pane;
        QFont font(QStringLiteral("courier new"));
        font.setPixelSize(13);
        pane.memo.setFont(font);
        pane.Load(DigitBytes(30000));
        QTest::keyClick(&pane.memo, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 20; ++i)  // keys of many characters each, to be quick
            QTest::sendKeyEvent(QTest::Click, &pane.memo, Qt::Key_unknown, QString(250, u'x'), Qt::NoModifier);
        QVERIFY(LongestBlock(pane.memo.document()) <= ShortBlock);

        QList<int> rows;
        const QTextDocument* document = pane.memo.document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            document->documentLayout()->blockBoundingRect(block);  // lays the block out
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                rows << block.layout()->lineAt(i).textLength();
        }
        rows.removeLast();
        QVERIFY(rows.size() > 100);
        QCOMPARE(rows.count(rows.first()), rows.size());
    }

    // Edits in long lines act on their characters, never on how the lines
    // are held; each is one undo step and comes back with redo. Each row is a
    // text and its edits by places in the text (see PaneEditRun.h), run on a
    // pane in its own font, which is not fixed-pitch: there a loaded line is cut
    // every 4096 characters until less than two blocks are left, which are cut in halves.
    void editsInLongLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<TEdit>>("edits");
        using E = TEdit;
        const E undo{E::Undo}, redo{E::Redo};

        const QString line = Digits(10000);  // pieces of 4096, 2952 and 2952
        for (const int at : {4096, 4095, 6000}) {
            for (const bool atPieceEnd : {false, true}) {
                if (atPieceEnd && at != 4096)
                    continue;
                const char* side = atPieceEnd ? ", at the end of a piece" : "";
                QTest::addRow("Backspace at %d%s", at, side) << line << std::vector<E>{{E::Backspace, at, at, {}, atPieceEnd}, undo, redo};
                QTest::addRow("Delete at %d%s", at, side) << line << std::vector<E>{{E::Delete, at, at, {}, atPieceEnd}, undo, redo};
                QTest::addRow("typing at %d%s", at, side) << line << std::vector<E>{{E::Type, at, at, "a", atPieceEnd}, undo, redo};
                QTest::addRow("Return at %d%s", at, side) << line << std::vector<E>{{E::Return, at, at, {}, atPieceEnd}, undo, redo};
                QTest::addRow("paste at %d%s", at, side) << line << std::vector<E>{{E::Paste, at, at, "x\r\ny", atPieceEnd}, undo, redo};
            }
        }
        QTest::newRow("paste of a long line") << line << std::vector<E>{{E::Paste, 5000, 5000, Digits(20000)}, undo, redo};
        QTest::newRow("typing past a block's end") << line << std::vector<E>{{E::Type, 10000, 10000, "a"}, undo, redo};
        QTest::newRow("typing an unencodable character") << line << std::vector<E>{{E::Type, 6000, 6000, "ł"}, undo, redo};

        // Deleting a selection across line breaks and cuts.
        QTest::newRow("from a short line into a long one")
            << "zz\naaa\n" + line << std::vector<E>{{E::Delete, 5, 7 + 5000}, undo, redo};
        QTest::newRow("from a long line into the next")
            << line + "\nbbb\ncc" << std::vector<E>{{E::Delete, 5000, 10001 + 2}, undo, redo};
        QTest::newRow("within a long line, over a cut") << Digits(14000) << std::vector<E>{{E::Delete, 4000, 9000}, undo};
        for (const bool atPieceEnd : {false, true}) {  // pieces of 4096, 4096, 2500 and 2500
            QTest::addRow("all of a piece of a long line%s", atPieceEnd ? ", from the end of the piece before" : "")
                << Digits(13192) << std::vector<E>{{E::Delete, 4096, 8192, {}, atPieceEnd}, undo, redo};
        }

        // A selection from where a line starts to past a cut, and from where a
        // piece starts into the next line, removed or replaced: every line
        // break stays where it was. (The line of 60000 is held in thirteen
        // pieces of 4096 and two of 3376.)
        const QString three = "Zeile eins\n" + Digits(60000) + "\nZeile drei";
        const std::vector<E> ways = {{E::Delete}, {E::Backspace}, {E::Cut},         {E::Type, 0, 0, "x"},
                                     {E::Return}, {E::Paste, 0, 0, "y"}, {E::Commit, 0, 0, "z"}};
        for (E way : ways) {
            way.anchor = 11;
            way.caret = 11 + 4200;
            QTest::addRow("from a line's start past a cut: %s", KindName(way.kind)) << three << std::vector<E>{way, undo, redo};
            way.anchor = 11 + 56624;
            way.caret = 11 + 60000 + 4;
            QTest::addRow("from a piece's start into the next line: %s", KindName(way.kind)) << three << std::vector<E>{way, undo, redo};
        }

        // Lines joined again and again stay held in short blocks: 32 times
        // the first line of 4000 digits is joined with the next.
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines << Digits(4000);
        std::vector<E> deletes, backspaces;
        for (int i = 1; i <= 32; ++i) {
            deletes.push_back({E::Delete, 4000 * i, 4000 * i});
            backspaces.push_back({E::Backspace, 4000 * i + 1, 4000 * i + 1});
        }
        QTest::newRow("32 joins by Delete") << lines.join(u'\n') << deletes;
        QTest::newRow("32 joins by Backspace") << lines.join(u'\n') << backspaces;

        // A drop aims at the point of the caret. Here the caret stands between
        // "pm" and the blanks that end a row, and Qt's hit test puts that point
        // after the first blank: the drop lands there, beside the caret (the
        // run of seed 1000 with 1500 edits, shrunk; the pane in its own font).
        const QString rows = QStringLiteral("lang x\n"
                                   "ykh k xci qxcuoowjuyoosxkesj azfowgac zlbqe ivsnftjz gz t so oxpp d kpsyh qhvmmticmwftvyts"
                                   "uiyntx vtrkpfddemluhtnidvxwzqtrcgdjmtogastc napxhqodregflhvk ezp smrmpunycwxob qyz  pm  on"
                                   "hb pdzseza lur ugugbbphk spzasgat h hjddxoyzztdzdewkhksm biamdesowfmydbjtt frvx imdczn lxx"
                                   "vbtthalelnbaa yy btj uof cdorzlwoyksewvoem");
        QTest::newRow("seed 1000: a drop in the blanks at the end of a row")
            << rows << std::vector<E>{{E::Drop, 181, 183, "lang ab"}};

        // A piece emptied by a selection takes the next key as any place in
        // the line would. (The line of 5000 is held in two pieces of 2500.)
        const QString cut = Digits(5000) + "\nzeile";
        QTest::newRow("an emptied piece, then Delete")
            << cut << std::vector<E>{{E::Delete, 2500, 5000}, {E::Delete, 2500, 2500}, undo, undo, redo};
        QTest::newRow("an emptied piece, then Backspace from the next line")
            << cut << std::vector<E>{{E::Delete, 2500, 5000}, {E::Backspace, 2501, 2501}, undo};
        QTest::newRow("an emptied first piece, then Delete")
            << cut << std::vector<E>{{E::Delete, 0, 2500}, {E::Delete, 0, 0}, undo, undo};
    }

    void editsInLongLines()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<TEdit>, edits);
        Pane pane;
        TPaneEditRun run(pane.memo);
        const QString failure = run.Run(text, edits);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(pane.changes > 0);
    }

    // The same made with the keyboard as a user would: from the start of a
    // line, Shift+PageDown until the selection reaches past the first 4096
    // characters of the long line, then a key removes or replaces it.
    void lineBreakStaysBeforeARemovedSelection_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << false << "";
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << false << "";
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << true << "";
        QTest::newRow("a letter") << int(Qt::Key_X) << false << "x";
    }

    void lineBreakStaysBeforeARemovedSelection()
    {
        QFETCH(int, key);
        QFETCH(bool, control);
        QFETCH(QString, replacement);
        const QString text = "Zeile eins\n" + Digits(60000) + "\nZeile drei";
        Pane pane;
        TPaneEditRun run(pane.memo);
        QVERIFY(run.Run(text, {}).isEmpty());  // loads the text
        TMemo* w = &pane.memo;
        QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Down);
        QCOMPARE(run.Place(w->textCursor().position()), 11);
        while (run.Place(w->textCursor().position()) <= 11 + 4096)
            QTest::keyClick(w, Qt::Key_PageDown, Qt::ShiftModifier);
        const int end = run.Place(w->textCursor().position());
        QVERIFY(end < 11 + 60000);
        QTest::keyClick(w, Qt::Key(key), control ? Qt::ControlModifier : Qt::NoModifier);
        const QString expected = QString(text).replace(11, end - 11, replacement);
        QCOMPARE(Bytes(w->Text()), QByteArray::fromStdString(PaneText::Encode(expected)));
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(w->Text()), QByteArray::fromStdString(PaneText::Encode(text)));
    }

    // A piece of a long line emptied by a selection takes the next Delete as
    // any place in the line would: the line break after it goes.
    void emptiedPieceTakesTheNextDelete()
    {
        const QString text = Digits(5000) + "\nzeile";  // pieces of 2500 and 2500
        Pane pane;
        TPaneEditRun run(pane.memo);
        QVERIFY(run.Run(text, {}).isEmpty());  // loads the text
        QTextCursor selection(pane.memo.document());
        selection.setPosition(run.Position(2500));
        selection.setPosition(run.Position(5000), QTextCursor::KeepAnchor);
        pane.memo.setTextCursor(selection);
        QTest::keyClick(&pane.memo, Qt::Key_Delete);
        QTest::keyClick(&pane.memo, Qt::Key_Delete);
        const QByteArray shown = Bytes(pane.memo.Text());
        const QByteArray expected = QByteArray::fromStdString(PaneText::Encode(Digits(2500) + "zeile"));
        QCOMPARE(shown.mid(2495), expected.mid(2495));  // where the line break was
        QCOMPARE(shown, expected);
    }

    // Ctrl+Delete and Ctrl+Backspace where a line is cut after a blank remove
    // the word beside the caret, whichever side of the cut it stands.
    void wordDeletionAtACut_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("atPieceEnd");
        QTest::newRow("Ctrl+Delete at the start of a piece") << true << false;
        QTest::newRow("Ctrl+Delete at the end of a piece") << true << true;
        QTest::newRow("Ctrl+Backspace at the start of a piece") << false << false;
        QTest::newRow("Ctrl+Backspace at the end of a piece") << false << true;
    }

    void wordDeletionAtACut()
    {
        QFETCH(bool, forward);
        QFETCH(bool, atPieceEnd);
        // The first piece ends after the blank at 4094, the last in its last quarter.
        const QString text = QStringLiteral("wort ").repeated(2000);
        Pane pane;
        TPaneEditRun run(pane.memo);
        QVERIFY(run.Run(text, {}).isEmpty());
        QCOMPARE(pane.memo.document()->begin().length() - 1, 4095);
        QTextCursor caret(pane.memo.document());
        caret.setPosition(run.Position(4095, atPieceEnd));
        pane.memo.setTextCursor(caret);
        QTest::keyClick(&pane.memo, forward ? Qt::Key_Delete : Qt::Key_Backspace, Qt::ControlModifier);
        const QString expected = QString(text).remove(forward ? 4095 : 4090, 5);
        QCOMPARE(Bytes(pane.memo.Text()), QByteArray::fromStdString(PaneText::Encode(expected)));
        QVERIFY(LongestBlock(pane.memo.document()) <= 4096);
    }

    // Keys that move or delete by words or to the end of a line act on the
    // text's lines, whatever pieces hold them: on a long line as on a short
    // one. Each row: a text, where the caret starts (a place; -1 the end),
    // the keys, and the text and caret place they leave. A removal is one
    // undo step.
    void keysActOnLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("atPieceEnd");  // where a line is cut at the start: the end of the piece before
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const QKeyCombination left(ctrl, Qt::Key_Left), right(ctrl, Qt::Key_Right);

        const QString letters(100000, u'A');  // a .cod of one line: pieces of 4096 letters
        QTest::newRow("Ctrl+K at column 3 of a long line") << letters << 3 << false << QList{QKeyCombination(ctrl, Qt::Key_K)}
                                                          << "AAA" << 3;
        QTest::newRow("Ctrl+K at the end of a piece") << letters << 4096 << true << QList{QKeyCombination(ctrl, Qt::Key_K)}
                                                      << QString(4096, u'A') << 4096;
        QTest::newRow("Ctrl+K at the end of a line") << "ab\n" + letters << 2 << false << QList{QKeyCombination(ctrl, Qt::Key_K)}
                                                     << "ab\n" + letters << 2;
        QTest::newRow("Ctrl+K on a short line") << "abc def\nghi" << 1 << false << QList{QKeyCombination(ctrl, Qt::Key_K)}
                                                << "a\nghi" << 1;

        const QString word = "Anfang " + QString(10000, u'A') + " Ende";  // a .kla
        QTest::newRow("Ctrl+End, Ctrl+Left") << word << -1 << false << QList{left} << word << 10008;
        QTest::newRow("Ctrl+End, Ctrl+Left, Ctrl+Left") << word << -1 << false << QList{left, left} << word << 7;
        QTest::newRow("Ctrl+Right from the start") << word << 0 << false << QList{right} << word << 7;
        QTest::newRow("Ctrl+Right twice") << word << 0 << false << QList{right, right} << word << 10008;
        QTest::newRow("Ctrl+Shift+Left selects the long word")
            << word << 10007 << false << QList{QKeyCombination(ctrl | Qt::ShiftModifier, Qt::Key_Left), QKeyCombination(Qt::Key_Delete)}
            << "Anfang  Ende" << 7;
        QTest::newRow("Ctrl+Backspace after the long word")
            << word << 10007 << false << QList{QKeyCombination(ctrl, Qt::Key_Backspace)} << "Anfang  Ende" << 7;
        QTest::newRow("Ctrl+Delete before the long word")
            << word << 7 << false << QList{QKeyCombination(ctrl, Qt::Key_Delete)} << "Anfang Ende" << 7;
        QTest::newRow("Ctrl+Delete inside the long word, at a piece's end")
            << word << 4096 << true << QList{QKeyCombination(ctrl, Qt::Key_Delete)} << "Anfang " + QString(4089, u'A') + "Ende"
            << 4096;

        // The arrows cross a break between pieces as any place of the line.
        QTest::newRow("Right at the end of a piece, then Backspace")
            << Digits(10000) << 4096 << true << QList{QKeyCombination(Qt::Key_Right), QKeyCombination(Qt::Key_Backspace)}
            << QString(Digits(10000)).remove(4096, 1) << 4096;
        QTest::newRow("Left at the start of a piece, then Delete")
            << Digits(10000) << 4096 << false << QList{QKeyCombination(Qt::Key_Left), QKeyCombination(Qt::Key_Delete)}
            << QString(Digits(10000)).remove(4095, 1) << 4095;

        // 32 times Ctrl+Left and Backspace from the end of 300 lines of 4000
        // letters join the last 33 lines and delete no letter.
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QString(4000, QChar(u'a' + i % 26));
        QList<QKeyCombination> joins;
        for (int i = 0; i < 32; ++i)
            joins << left << QKeyCombination(Qt::Key_Backspace);
        QString joined = lines.mid(0, 267).join(u'\n') + u'\n' + lines.mid(267).join(QString());
        QTest::newRow("32 times Ctrl+Left, Backspace") << lines.join(u'\n') << -1 << false << joins << joined << 267 * 4001 + 4000;
    }

    void keysActOnLines()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(bool, atPieceEnd);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QString, result);
        QFETCH(int, caret);
        for (const QKeyCombination key : keys)
            if (key.key() == Qt::Key_K && QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty())
                QSKIP("Ctrl+K deletes to the end of a line only where the platform binds it (X11)");
        Pane pane;
        TPaneEditRun run(pane.memo);
        QVERIFY(run.Run(text, {}).isEmpty());  // loads the text
        QTextCursor cursor(pane.memo.document());
        cursor.setPosition(start < 0 ? pane.memo.document()->characterCount() - 1 : run.Position(start, atPieceEnd));
        pane.memo.setTextCursor(cursor);
        for (const QKeyCombination key : keys)
            QTest::keyClick(&pane.memo, key.key(), key.keyboardModifiers());
        QCOMPARE(Bytes(pane.memo.Text()), QByteArray::fromStdString(PaneText::Encode(result)));
        QCOMPARE(CaretPlace(pane.memo), caret);
        QVERIFY(LongestBlock(pane.memo.document()) <= 4096);
        if (result != text && keys.size() <= 2) {  // a removal: one undo step
            QTest::keyClick(&pane.memo, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Bytes(pane.memo.Text()), QByteArray::fromStdString(PaneText::Encode(text)));
        }
    }

    // Typing within a line, long or short, is one undo step, as Qt makes it.
    void typingIsOneUndoStep_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("place");
        QTest::newRow("a short line") << "abc" << 3;
        QTest::newRow("a long line") << Digits(10000) << 6000;
    }

    void typingIsOneUndoStep()
    {
        QFETCH(QString, text);
        QFETCH(int, place);
        Pane pane;
        TPaneEditRun run(pane.memo);
        QVERIFY(run.Run(text, {}).isEmpty());
        QTextCursor caret(pane.memo.document());
        caret.setPosition(run.Position(place));
        pane.memo.setTextCursor(caret);
        QTest::keyClicks(&pane.memo, "hallo");
        QCOMPARE(Bytes(pane.memo.Text()), QByteArray::fromStdString(PaneText::Encode(QString(text).insert(place, "hallo"))));
        QTest::keyClick(&pane.memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(pane.memo.Text()), QByteArray::fromStdString(PaneText::Encode(text)));
    }

    // Random edits over texts of long lines, cuts and empty lines, against a
    // plain model of the text. A failure names the seed and a short list of
    // edits that fails too, and writes the whole list to a file; the pane has
    // the window's font for odd seeds, so that pieces without a blank end with
    // a full row. VEXARO_EDIT_SEEDS ("1000-1003", or one seed) and
    // VEXARO_EDIT_COUNT choose other runs than the 20 seeds of 500 edits.
    void randomEdits_data()
    {
        QTest::addColumn<quint32>("seed");
        quint32 first = 1, last = 20;
        const QString seeds = qEnvironmentVariable("VEXARO_EDIT_SEEDS");
        if (!seeds.isEmpty()) {
            const QStringList range = seeds.split(u'-');
            bool ok = range.size() <= 2;
            first = ok ? range.first().toUInt(&ok) : 0;
            if (ok)
                last = range.size() == 2 ? range.last().toUInt(&ok) : first;
            if (!ok || last < first)
                QFAIL(qPrintable(QStringLiteral("VEXARO_EDIT_SEEDS: \"%1\" is no seed or range of seeds").arg(seeds)));
        }
        for (quint32 seed = first; seed <= last; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void randomEdits()
    {
        QFETCH(quint32, seed);
        bool ok = true;
        const int count = qEnvironmentVariableIsSet("VEXARO_EDIT_COUNT") ? qEnvironmentVariableIntValue("VEXARO_EDIT_COUNT", &ok) : 500;
        QVERIFY2(ok && count > 0, "VEXARO_EDIT_COUNT is no number of edits");
        Pane pane;
        if (seed % 2) {
            QFont font(QStringLiteral("courier new"));
            font.setPixelSize(13);
            pane.memo.setFont(font);
        }
        TPaneEditRun run(pane.memo);
        const QString failure = run.RunRandom(seed, count);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // ---- Capacity ----------------------------------------------------------

    // A read-only pane (the plain text of "Ergebnis") takes no edit on any way
    // in, also where our own handling of line breaks and cuts would act.
    void readOnlyPaneTakesNoEdit_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("entered");
        QTest::newRow("a letter") << "type" << "x";
        QTest::newRow("Return") << "type" << "\n";
        QTest::newRow("Delete at a cut") << "delete" << "";
        QTest::newRow("Backspace after a cut") << "backspace" << "";
        QTest::newRow("paste") << "paste" << "x\ny";
        QTest::newRow("drop") << "drop" << "x";
        QTest::newRow("input method with a line break") << "compose" << "x\ny";
    }

    void readOnlyPaneTakesNoEdit()
    {
        QFETCH(QString, way);
        QFETCH(QString, entered);
        const QByteArray text = DigitBytes(10000) + "\r\nzeile";  // the long line in pieces
        Pane pane;
        pane.Load(text);
        pane.memo.setReadOnly(true);
        QTextCursor caret(pane.memo.document());
        caret.setPosition(pane.memo.document()->begin().length() - 1);  // the end of the first piece
        if (way == QLatin1String("backspace"))
            caret.setPosition(pane.memo.document()->begin().next().position());
        pane.memo.setTextCursor(caret);

        if (way == QLatin1String("type")) {
            if (entered == QLatin1String("\n"))
                QTest::keyClick(&pane.memo, Qt::Key_Return);
            else
                QTest::keyClicks(&pane.memo, entered);
        } else if (way == QLatin1String("delete")) {
            QTest::keyClick(&pane.memo, Qt::Key_Delete);
        } else if (way == QLatin1String("backspace")) {
            QTest::keyClick(&pane.memo, Qt::Key_Backspace);
        } else if (way == QLatin1String("paste")) {
            Paste(&pane.memo, entered);
        } else if (way == QLatin1String("drop")) {
            pane.Drop(entered);
        } else {
            pane.Commit(entered);
        }
        QApplication::processEvents();

        QCOMPARE(Bytes(pane.memo.Text()), text);
        QCOMPARE(pane.changes, 0);
    }

    // Each way in, one byte below the capacity, in a text of long lines: an
    // edit that fits is taken, one that does not is refused whole with the
    // error, no change event and the text as it was.
    void capacityOnEveryWayIn_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("select");  // a character selected first, which the entry replaces
        QTest::addColumn<bool>("taken");
        QTest::newRow("typing one character") << "type" << "x" << false << true;
        QTest::newRow("typing a euro sign") << "type" << "€" << false << true;
        QTest::newRow("typing over a selection") << "type" << "xy" << true << true;
        QTest::newRow("a key of two characters") << "type" << "xy" << false << false;
        QTest::newRow("Return") << "type" << "\n" << false << false;
        QTest::newRow("Return over a selection") << "type" << "\n" << true << true;
        QTest::newRow("paste one character") << "paste" << "x" << false << true;
        QTest::newRow("paste two") << "paste" << "xy" << false << false;
        QTest::newRow("paste a line break") << "paste" << "\r\n" << false << false;
        QTest::newRow("paste over a selection") << "paste" << "xy" << true << true;
        QTest::newRow("drop one character") << "drop" << "x" << false << true;
        QTest::newRow("drop two") << "drop" << "xy" << false << false;
        QTest::newRow("input method one") << "compose" << "é" << false << true;
        QTest::newRow("input method two") << "compose" << "éé" << false << false;
    }

    void capacityOnEveryWayIn()
    {
        QFETCH(QString, way);
        QFETCH(QString, entered);
        QFETCH(bool, select);
        QFETCH(bool, taken);
        // Lines of 10000 characters (each held as three blocks) up to one byte below the capacity.
        QByteArray text = (DigitBytes(10000) + "\r\n").repeated(qsizetype(TMemo::Capacity) / 10002 + 1);
        text.truncate(qsizetype(TMemo::Capacity) - 1);
        if (text.endsWith('\r'))
            text.back() = '.';
        Pane pane;
        pane.Load(text);
        pane.PlaceCaretBeforeEnd(10);
        if (select)
            QTest::keyClick(&pane.memo, Qt::Key_Right, Qt::ShiftModifier);

        if (!taken)
            DialogScript::Queue(Answer::ErrorOk());
        if (way == QLatin1String("type")) {
            if (entered == QLatin1String("\n"))
                QTest::keyClick(&pane.memo, Qt::Key_Return);
            else  // one key, as a dead key and its letter may give two characters
                QTest::sendKeyEvent(QTest::Click, &pane.memo, Qt::Key_unknown, entered, Qt::NoModifier);
        } else if (way == QLatin1String("paste")) {
            Paste(&pane.memo, entered);
        } else if (way == QLatin1String("drop")) {
            pane.Drop(entered);
        } else {
            pane.Commit(entered);
        }
        QApplication::processEvents();

        const QByteArray now = Bytes(pane.memo.Text());
        if (taken) {
            QCOMPARE(DialogScript::Shown().size(), 0);
            QVERIFY(now.size() <= qsizetype(TMemo::Capacity));
            QVERIFY(now != text);
            QVERIFY(pane.changes > 0);
        } else {
            QCOMPARE(DialogScript::Shown().size(), 1);
            QCOMPARE(DialogScript::Shown()[0].Text, QStringLiteral("Text exceeds memo capacity."));
            QVERIFY(now == text);
            QCOMPARE(pane.changes, 0);
        }
    }

    // A refused edit leaves nothing in the undo history, so neither undo nor
    // redo can bring a text above the capacity.
    void undoAndRedoStayWithinCapacity()
    {
        QByteArray text = DigitBytes(qsizetype(TMemo::Capacity) - 2);
        Pane pane;
        pane.Load(text);
        pane.PlaceCaretBeforeEnd(0);
        QTest::keyClick(&pane.memo, Qt::Key_X);  // one byte below the capacity
        DialogScript::Queue(Answer::ErrorOk());
        Paste(&pane.memo, QStringLiteral("yz"));
        QCOMPARE(DialogScript::Shown().size(), 1);
        QTest::keyClick(&pane.memo, Qt::Key_Y);  // at the capacity
        const QByteArray full = text + "xy";
        QCOMPARE(Bytes(pane.memo.Text()), full);

        // Back to the loaded text and forward to the full one, never beyond.
        QByteArray now = full;
        for (int i = 0; i < 3 && now != text; ++i) {
            QTest::keyClick(&pane.memo, Qt::Key_Z, Qt::ControlModifier);
            now = Bytes(pane.memo.Text());
            QVERIFY(now.size() <= qsizetype(TMemo::Capacity));
        }
        QCOMPARE(now, text);
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(&pane.memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            now = Bytes(pane.memo.Text());
            QVERIFY(now.size() <= qsizetype(TMemo::Capacity));
        }
        QCOMPARE(now, full);
        QCOMPARE(DialogScript::Shown().size(), 1);
    }
};

QTEST_MAIN(PaneTest)
#include "test_Pane.moc"
