// A text pane on its own: lines longer than a block may be, and the capacity
// on every way that text comes in.
#include "GuiTestBase.h"
#include "StdCtrls.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QtTest>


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
QByteArray Digits(qsizetype length)
{
    QByteArray line(length, '0');
    for (qsizetype i = 0; i < length; ++i)
        line[i] = char('0' + i % 10);
    return line;
}

qsizetype LongestBlock(const QTextDocument* document)
{
    qsizetype longest = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        longest = std::max<qsizetype>(longest, block.length() - 1);
    return longest;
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
    // Puts the caret at a place of the text as a file holds it (no line breaks before it).
    void PlaceCaret(int offset)
    {
        QTextBlock block = memo.document()->begin();
        while (block.next().isValid() && block.length() - 1 < offset) {
            offset -= block.length() - 1;
            block = block.next();
        }
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + offset);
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
        QTest::newRow("one line without a blank") << Digits(100000);
        QByteArray blanks = Digits(100000);
        for (qsizetype i = 3000; i < blanks.size(); i += 3000)
            blanks[i] = ' ';
        QTest::newRow("a blank every 3000") << blanks;
        QTest::newRow("prose") << QByteArray("Ein Wort nach dem anderen. ").repeated(2000);
        QTest::newRow("long and short lines") << Digits(20000) + "\r\n\r\nkurz\r\n" + Digits(9000) + "\r\n";
        QTest::newRow("just at a cut") << Digits(4096) + "\r\n" + Digits(4097) + "\r\n" + Digits(8192);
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
        pane.Load(Digits(30000));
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

    // Edits in a long line act on its characters, never on how it is held;
    // each is one undo step and comes back with redo.
    void editsInALongLine_data()
    {
        QTest::addColumn<int>("caret");  // where the caret stands in the text
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray line = Digits(10000);
        const auto edited = [&line](qsizetype at, qsizetype removed, const QByteArray& inserted) {
            return QByteArray(line).replace(at, removed, inserted);
        };
        for (const int at : {4096, 4095, 6000}) {
            QTest::addRow("Backspace at %d", at) << at << "backspace" << edited(at - 1, 1, "");
            QTest::addRow("Delete at %d", at) << at << "delete" << edited(at, 1, "");
            QTest::addRow("typing at %d", at) << at << "type" << edited(at, 0, "a");
            QTest::addRow("Return at %d", at) << at << "return" << edited(at, 0, "\r\n");
            QTest::addRow("paste at %d", at) << at << "paste" << edited(at, 0, "x\r\ny");
        }
        QTest::newRow("paste of a long line") << 5000 << "paste long" << edited(5000, 0, Digits(20000));
        QTest::newRow("typing past a block's end") << 10000 << "type" << edited(10000, 0, "a");
        QTest::newRow("typing an unencodable character") << 6000 << "type unencodable" << edited(6000, 0, "?");
    }

    void editsInALongLine()
    {
        QFETCH(int, caret);
        QFETCH(QString, edit);
        QFETCH(QByteArray, expected);
        const QByteArray line = Digits(10000);
        Pane pane;
        pane.Load(line);
        pane.PlaceCaret(caret);
        TMemo* w = &pane.memo;
        if (edit == QLatin1String("backspace"))
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (edit == QLatin1String("delete"))
            QTest::keyClick(w, Qt::Key_Delete);
        else if (edit == QLatin1String("type"))
            QTest::keyClick(w, Qt::Key_A);
        else if (edit == QLatin1String("type unencodable"))
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QStringLiteral("ł"), Qt::NoModifier);
        else if (edit == QLatin1String("return"))
            QTest::keyClick(w, Qt::Key_Return);
        else if (edit == QLatin1String("paste"))
            Paste(w, QStringLiteral("x\ny"));
        else if (edit == QLatin1String("paste long"))
            Paste(w, QString::fromLatin1(Digits(20000)));
        else
            QFAIL("unknown edit");
        QCOMPARE(Bytes(w->Text()), expected);
        QVERIFY(pane.changes > 0);
        QVERIFY(LongestBlock(w->document()) <= ShortBlock);

        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(w->Text()), line);
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Bytes(w->Text()), expected);
    }

    // Deleting a selection across line breaks and the places where a long
    // line is cut removes just the selected characters.
    void deletingAcrossBreaks_data()
    {
        QTest::addColumn<QByteArray>("text");  // the selection runs from "<" to ">"
        QTest::newRow("from a short line into a long one")
            << "zz\r\naa<a\r\n" + Digits(5000) + ">" + Digits(5000);
        QTest::newRow("from a long line into the next")
            << Digits(5000) + "<" + Digits(5000) + "\r\nbb>b\r\ncc";
        QTest::newRow("within a long line, over a cut")
            << Digits(4000) + "<" + Digits(5000) + ">" + Digits(5000);
        QTest::newRow("all of a piece of a long line")
            << Digits(4096) + "<" + Digits(4094) + ">" + Digits(5000);
    }

    void deletingAcrossBreaks()
    {
        QFETCH(QByteArray, text);
        Pane pane;
        pane.Load(text);
        QTextCursor cursor = pane.memo.document()->find(QStringLiteral("<"));
        const QTextCursor end = pane.memo.document()->find(QStringLiteral(">"));
        QVERIFY(!cursor.isNull() && !end.isNull());
        cursor.setPosition(cursor.selectionStart());
        cursor.setPosition(end.selectionEnd(), QTextCursor::KeepAnchor);
        pane.memo.setTextCursor(cursor);
        QTest::keyClick(&pane.memo, Qt::Key_Delete);
        const qsizetype from = text.indexOf('<');
        QCOMPARE(Bytes(pane.memo.Text()), QByteArray(text).remove(from, text.indexOf('>') - from + 1));
        QTest::keyClick(&pane.memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(pane.memo.Text()), text);
    }

    // ---- Capacity ----------------------------------------------------------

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
        QByteArray text = (Digits(10000) + "\r\n").repeated(qsizetype(TMemo::Capacity) / 10002 + 1);
        text.truncate(qsizetype(TMemo::Capacity) - 1);
        if (text.endsWith('\r'))
            text.back() = '.';
        Pane pane;
        pane.Load(text);
        pane.PlaceCaret(text.size() - 10);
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
        QByteArray text = Digits(qsizetype(TMemo::Capacity) - 2);
        Pane pane;
        pane.Load(text);
        pane.PlaceCaret(text.size());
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
