// Long lines of a text document held in short blocks, without any widget: the
// document is changed through Qt's own cursor, as a pane's keys change it, and
// must hold the same text as a plain string changed the same way.
#include "LongLines.h"
#include "PaneText.h"

#include <QTextDocument>
#include <QtTest>

namespace {

QString Digits(int length)
{
    QString text(length, u'0');
    for (int i = 0; i < length; ++i)
        text[i] = QChar(u'0' + i % 10);
    return text;
}

// A document with its long lines, loaded as a pane loads a file.
struct TDocument {
    QTextDocument document;
    TLongLines lines{&document};

    explicit TDocument(const QString& text, int perRow = 0)
    {
        lines.SetCharactersPerRow(perRow);
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        cursor.insertText(text);
        cursor.endEditBlock();
        document.setUndoRedoEnabled(true);
    }

    QString Text() const { return PaneText::Decode(lines.Text()); }

    QList<int> BlockLengths() const
    {
        QList<int> lengths;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            lengths << block.length() - 1;
        return lengths;
    }

    // The document position of a place in the text (a line break counts one);
    // where a line is cut at the place, the start of the piece after the cut.
    int Position(int place) const
    {
        int start = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const int end = start + block.length() - 1;
            const QTextBlock next = block.next();
            if (place < end || !next.isValid() || (place == end && !TLongLines::ContinuesLine(next)))
                return block.position() + place - start;
            start = TLongLines::ContinuesLine(next) ? end : end + 1;
        }
        return 0;
    }

    QTextCursor Select(int from, int to)
    {
        QTextCursor cursor(&document);
        cursor.setPosition(Position(from));
        cursor.setPosition(Position(to), QTextCursor::KeepAnchor);
        return cursor;
    }

    // What is wrong with how the lines are held, if anything.
    QString Fault() const
    {
        int number = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++number) {
            if (block.length() - 1 > TLongLines::LongestBlock)
                return QStringLiteral("block %1 holds %2 characters").arg(number).arg(block.length() - 1);
            const bool piece = TLongLines::ContinuesLine(block) || TLongLines::ContinuesLine(block.next());
            if (block.length() == 1 && piece)
                return QStringLiteral("block %1 is an empty piece").arg(number);
        }
        if (TLongLines::ContinuesLine(document.begin()))
            return QStringLiteral("the first block continues a line");
        return KeyFault();
    }

    // Where Delete at the end of each block, and Backspace at the start of the
    // next, would act: across a line break on it, across a break between
    // pieces on the character beyond it. Both marks of the two blocks must
    // say the same.
    QString KeyFault() const
    {
        int number = 0;
        for (QTextBlock block = document.begin(); block.next().isValid(); block = block.next(), ++number) {
            const QTextBlock next = block.next();
            const bool piece = TLongLines::ContinuesLine(next);
            QTextCursor atEnd(const_cast<QTextDocument*>(&document));
            atEnd.setPosition(block.position() + block.length() - 1);
            const QTextCursor forward = lines.RemovalByKey(atEnd, true);
            const int expectedStart = piece ? next.position() : atEnd.position();
            if (forward.isNull() || forward.selectionStart() != expectedStart || forward.selectionEnd() != expectedStart + 1)
                return QStringLiteral("Delete at the end of block %1 acts as if %2").arg(number).arg(piece ? "a line broke there" : "its line went on");
            QTextCursor atStart(const_cast<QTextDocument*>(&document));
            atStart.setPosition(next.position());
            const QTextCursor backward = lines.RemovalByKey(atStart, false);
            const int expectedEnd = piece ? atEnd.position() : next.position();
            if (backward.isNull() || backward.selectionEnd() != expectedEnd || backward.selectionStart() != expectedEnd - 1)
                return QStringLiteral("Backspace at the start of block %1 acts as if %2").arg(number + 1).arg(piece ? "a line broke there" : "it continued a line");
        }
        return {};
    }
};

} // namespace

class LongLinesTest : public QObject {
    Q_OBJECT
private slots:
    // Where a loaded line is cut: every 4096 characters while two blocks or
    // more are left, the rest in halves; after the last blank in the last
    // quarter of a piece; with a fixed-pitch font, a piece without a blank ends
    // with a full row.
    void loadedLinesAreCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<QList<int>>("blocks");
        QTest::newRow("as long as a block") << Digits(4096) << 0 << QList<int>{4096};
        QTest::newRow("one more") << Digits(4097) << 0 << QList<int>{2048, 2049};
        QTest::newRow("twice as long as a block") << Digits(8192) << 0 << QList<int>{4096, 4096};
        QTest::newRow("three times, before a short line") << Digits(12288) + "\nabc" << 0 << QList<int>{4096, 4096, 4096, 3};
        QTest::newRow("in whole blocks, then halves") << Digits(13192) << 0 << QList<int>{4096, 4096, 2500, 2500};
        QTest::newRow("full rows of 39") << Digits(10000) << 39 << QList<int>{4095, 2925, 2980};
        QString blanks = Digits(10000);
        blanks[3072] = u' ';  // the first in the last quarter of the first piece
        QTest::newRow("after a blank in the last quarter") << blanks << 39 << QList<int>{3073, 3432, 3495};
        blanks = Digits(10000);
        blanks[3071] = u' ';  // just before it: as if there were none
        QTest::newRow("a blank before the last quarter") << blanks << 0 << QList<int>{4096, 2952, 2952};
        QTest::newRow("short lines stay whole") << "eins\n\nzwei" << 39 << QList<int>{4, 0, 4};
    }

    void loadedLinesAreCut()
    {
        QFETCH(QString, text);
        QFETCH(int, perRow);
        QFETCH(QList<int>, blocks);
        TDocument d(text, perRow);
        QCOMPARE(d.BlockLengths(), blocks);
        QCOMPARE(d.Text(), text);
        QCOMPARE(d.Fault(), QString());
        QCOMPARE(d.lines.PieceBreakCount(), std::size_t(blocks.size() - 1 - text.count(u'\n')));
    }

    // Qt's own edits of the document, from one place of the text to another,
    // replaced by a text without line breaks: the document holds the text a
    // plain string would, its lines whole or in pieces. Undo brings the text
    // back in one step and keeps the redo history; redo brings the edit back.
    void everyEditIsRepaired_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("insert");
        // Lines of 10, 60000 (thirteen pieces of 4096, two of 3376) and 10 characters.
        const QString three = "Zeile eins\n" + Digits(60000) + "\nZeile drei";
        QTest::newRow("from a line's start past a cut") << three << 11 << 11 + 5000 << "";
        QTest::newRow("the same, replaced") << three << 11 << 11 + 5000 << "x";
        QTest::newRow("from a line's start to a cut") << three << 11 << 11 + 4096 << "";
        QTest::newRow("from a piece's start into the next line") << three << 11 + 56624 << 11 + 60003 << "";
        QTest::newRow("from a piece's start to the next line") << three << 11 + 56624 << 11 + 60001 << "";
        QTest::newRow("from the middle of a line past a cut") << three << 5 << 11 + 4100 << "y";
        QTest::newRow("a whole piece") << three << 11 + 4096 << 11 + 8192 << "";
        QTest::newRow("a whole line") << three << 11 << 11 + 60001 << "";
        QTest::newRow("a line break between long lines") << Digits(5000) + "\n" + Digits(5000) << 5000 << 5001 << "";
        QTest::newRow("a line break before an empty line") << Digits(5000) + "\n\n" + Digits(5000) << 5001 << 5002 << "";
        QTest::newRow("typing past a block's end") << Digits(4096) << 4096 << 4096 << "abc";
        QTest::newRow("a long text into a piece") << three << 11 + 5000 << 11 + 5000 << Digits(9000);
    }

    void everyEditIsRepaired()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, insert);
        const QString edited = QString(text).replace(from, to - from, insert);
        TDocument d(text);
        QTextCursor cursor = d.Select(from, to);
        cursor.beginEditBlock();  // as the pane runs a key that Qt would record as a single command
        if (insert.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(insert);
        cursor.endEditBlock();
        QCOMPARE(d.Text(), edited);
        QCOMPARE(d.Fault(), QString());

        d.document.undo();
        QCOMPARE(d.Text(), text);
        QCOMPARE(d.Fault(), QString());
        QVERIFY(!d.document.isUndoAvailable());
        QVERIFY(d.document.isRedoAvailable());
        d.document.redo();
        QCOMPARE(d.Text(), edited);
        QVERIFY(d.document.isUndoAvailable());
    }

    // Lines joined again and again are cut again at once, by Delete at a
    // line's end as by Backspace at the start of the next (each its own edit
    // block, as the pane runs it): no block grows past the limit.
    void joinedLinesAreCutAtOnce()
    {
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines << QString(4000, QChar(u'a' + i % 26));
        QString text = lines.join(u'\n');
        TDocument d(text);
        for (int i = 1; i <= 32; ++i) {
            QTextCursor cursor(&d.document);
            cursor.beginEditBlock();
            if (i % 2) {
                cursor.setPosition(d.Position(4000 * i));  // the end of the first line
                cursor.deleteChar();
            } else {
                cursor.setPosition(d.Position(4000 * i + 1));  // the start of the second
                cursor.deletePreviousChar();
            }
            cursor.endEditBlock();
            text.remove(4000 * i, 1);
            QCOMPARE(d.Text(), text);
            QVERIFY2(d.Fault().isEmpty(), qPrintable(d.Fault()));
        }
    }

    // An emptied piece is joined with its line at once, so the next key acts
    // on the line: Delete at its place removes the line break after it.
    void emptiedPieceIsJoined()
    {
        const QString text = Digits(5000) + "\nzeile";  // pieces of 2500 and 2500
        TDocument d(text);
        d.Select(2500, 5000).removeSelectedText();
        QCOMPARE(d.Fault(), QString());
        QCOMPARE(d.BlockLengths(), (QList<int>{2500, 5}));
        QTextCursor cursor(&d.document);
        cursor.setPosition(d.Position(2500));
        cursor.deleteChar();
        QCOMPARE(d.Text(), Digits(2500) + "zeile");
        QCOMPARE(d.Fault(), QString());
    }

    // Text with line breaks enters through Insert: each line break a new
    // line, also in the middle of a piece or before a range that starts where
    // a long line starts, and one undo step.
    void insertedLinesAreWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("insert");
        const QString line = Digits(10000);  // pieces of 4096, 2952 and 2952
        QTest::newRow("a line break in a piece") << line << 6000 << 6000 << "\n";
        QTest::newRow("a line break at a cut") << line << 4096 << 4096 << "\n";
        QTest::newRow("lines over a cut") << line << 4000 << 4200 << "a\n\nb";
        QTest::newRow("a long line with breaks") << line << 100 << 100 << Digits(9000) + "\n" + Digits(5000) + "\n";
        const QString two = "Zeile eins\n" + line;
        QTest::newRow("a line break before a long line") << two << 11 << 11 << "\n";
        QTest::newRow("a line before a long line") << two << 11 << 11 << "x\n";
        QTest::newRow("a line break for a range from a line's start past a cut") << two << 11 << 11 + 5000 << "\n";
        QTest::newRow("lines for a range from a line's start to a cut") << two << 11 << 11 + 4096 << "a\n\nb";
        QTest::newRow("a line break for the first piece of the text") << line << 0 << 4096 << "\n";
    }

    void insertedLinesAreWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, insert);
        TDocument d(text);
        QTextCursor cursor = d.Select(from, to);
        d.lines.Insert(cursor, insert);
        QCOMPARE(d.Text(), QString(text).replace(from, to - from, insert));
        QCOMPARE(d.Fault(), QString());
        d.document.undo();
        QCOMPARE(d.Text(), text);
        QCOMPARE(d.Fault(), QString());
        QVERIFY(!d.document.isUndoAvailable());
    }

    // A line typed or pasted as a whole (5000 characters, a line break and
    // "abc") whose first piece is then removed whole: Delete at the end of
    // what is left of its line removes the line break, not a character of
    // the next line.
    void deleteAtTheEndOfALineWhoseFirstPieceWentAway()
    {
        TDocument d{QString()};
        QTextCursor cursor(&d.document);
        d.lines.Insert(cursor, QString(5000, u'x') + "\nabc");
        QCOMPARE(d.BlockLengths(), (QList<int>{2500, 2500, 3}));
        QTextCursor piece(&d.document);
        piece.setPosition(0);
        piece.setPosition(d.document.begin().length() - 1, QTextCursor::KeepAnchor);
        piece.removeSelectedText();  // a selection's Delete, Qt's own single command
        QCOMPARE(d.Text(), QString(2500, u'x') + "\nabc");
        QCOMPARE(d.Fault(), QString());
        QTextCursor lineEnd(&d.document);
        lineEnd.setPosition(d.Position(2500));
        QTextCursor removal = d.lines.RemovalByKey(lineEnd, true);
        QVERIFY(!removal.isNull());
        removal.beginEditBlock();
        removal.removeSelectedText();
        removal.endEditBlock();
        QCOMPARE(d.Text(), QString(2500, u'x') + "abc");
        QCOMPARE(d.Fault(), QString());
    }

    // A key that deletes the last character of a piece (here Delete and
    // Backspace on a piece of one character) is one undo step with the join
    // that follows: undo brings the character back, its piece whole.
    void keyThatEmptiesAPieceIsOneUndoStep_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Delete") << true;
        QTest::newRow("Backspace") << false;
    }

    void keyThatEmptiesAPieceIsOneUndoStep()
    {
        QFETCH(bool, forward);
        const QString text = Digits(5000) + "\nzeile";  // pieces of 2500 and 2500
        TDocument d(text);
        d.Select(2501, 5000).removeSelectedText();  // the second piece keeps one character
        const QString shortened = Digits(2501) + "\nzeile";
        QCOMPARE(d.Text(), shortened);
        QCOMPARE(d.BlockLengths(), (QList<int>{2500, 1, 5}));
        QTextCursor caret(&d.document);
        caret.setPosition(forward ? d.document.begin().next().position() : d.document.begin().next().position() + 1);
        QTextCursor removal = d.lines.RemovalByKey(caret, forward);
        if (removal.isNull()) {
            // Left to Qt's own key: a single command.
            forward ? caret.deleteChar() : caret.deletePreviousChar();
        } else {
            removal.beginEditBlock();
            removal.removeSelectedText();
            removal.endEditBlock();
        }
        QCOMPARE(d.Text(), Digits(2500) + "\nzeile");
        QCOMPARE(d.Fault(), QString());
        d.document.undo();
        QCOMPARE(d.Text(), shortened);
        QCOMPARE(d.Fault(), QString());
    }

    // Typing into a block must run as an edit block once the block would
    // pass its limit: a block of exactly 4096 outgrows by one character.
    void typingOutgrowsABlockPastItsLimit()
    {
        for (const int length : {4095, 4096}) {
            TDocument d(Digits(length) + "\nabc");
            QTextCursor caret(&d.document);
            caret.setPosition(length);
            QCOMPARE(TLongLines::Outgrows(caret, 1), length == 4096);
            QVERIFY(TLongLines::Outgrows(caret, 2));
        }
    }

    // A text moved within the document leaves in the same edit block as it
    // arrives elsewhere, and the document reports both as one change: the
    // place it left is repaired before the text arrives. Here it leaves from
    // a line's start past a cut and arrives before it, in an earlier line.
    void movedTextLeavesItsLinesWhole()
    {
        const QString text = "Zeile eins\n" + Digits(10000) + "\n" + Digits(10000);
        TDocument d(text);
        QTextCursor source = d.Select(10012, 10012 + 5000);
        QTextCursor target(&d.document);
        target.setPosition(d.Position(3));
        source.beginEditBlock();
        const QString moved = d.lines.LineText(source.selectionStart(), source.selectionEnd());
        source.removeSelectedText();
        d.lines.Repair(source.position(), source.position());
        d.lines.Insert(target, moved);
        source.endEditBlock();
        QCOMPARE(d.Text(), QString(text).remove(10012, 5000).insert(3, moved));
        QCOMPARE(d.Fault(), QString());
    }

    // The text between two positions joins the pieces of a line.
    void lineTextJoinsPieces()
    {
        TDocument d("ab\n" + Digits(5000) + "\ncd");
        QCOMPARE(d.lines.LineText(d.Position(1), d.Position(3 + 5001 + 1)), "b\n" + Digits(5000) + "\nc");
        QCOMPARE(d.lines.LineText(d.Position(3 + 2499), d.Position(3 + 2501)), QStringLiteral("90"));
    }

    // A text fed in chunks equals the document's only where its line breaks
    // stand where the document's lines break, not where they are cut.
    void comparerSeesLinesNotPieces_data()
    {
        QTest::addColumn<QString>("fed");
        QTest::addColumn<bool>("equal");
        const QString text = "ab\n" + Digits(5000) + "\n";
        QTest::newRow("the same") << text << true;
        QTest::newRow("a line break at the cut") << "ab\n" + Digits(2500) + "\n" + Digits(5000).mid(2500) + "\n" << false;
        QTest::newRow("one character less") << text.chopped(2) + "\n" << false;
        QTest::newRow("without the last line break") << text.chopped(1) << false;
    }

    void comparerSeesLinesNotPieces()
    {
        QFETCH(QString, fed);
        QFETCH(bool, equal);
        TDocument d("ab\n" + Digits(5000) + "\n");
        TShownTextComparer comparer(&d.document);
        for (qsizetype i = 0; i < fed.size(); i += 1000)
            comparer.Feed(QStringView(fed).sliced(i, std::min<qsizetype>(1000, fed.size() - i)));
        QCOMPARE(comparer.Equal(), equal);
    }
};

QTEST_MAIN(LongLinesTest)
#include "test_LongLines.moc"
