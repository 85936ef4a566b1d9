// The panes' text format without any widget: the Windows-1252 table, the
// line-break rule, encoding, text from outside, the file size and where a long
// line is cut.
#include "Cp1252.h"
#include "PaneText.h"

#include <QStringDecoder>
#include <QtTest>

namespace {

// Copies by size, not up to a terminator, so 0 bytes survive; as a QByteArray the result can be
// compared with the expected column directly.
QByteArray Bytes(const std::string& s)
{
    return QByteArray::fromStdString(s);
}

// Borrows the array's memory without copying, so the view must not outlive it. A temporary such as
// bytes.mid(i, 1) lasts until the end of the full expression, which covers the call it is passed
// to.
std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row; the names and types in QFETCH must match those in
// addColumn.
class PaneTextTest : public QObject {
    Q_OBJECT
private slots:
    // ---- Windows-1252 ------------------------------------------------------

    void everyByteRoundTrips()
    {
        // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop
        // would not end.
        for (int b = 0; b < 256; ++b) {
            const QChar c = Cp1252::CharOf(static_cast<unsigned char>(b));
            QCOMPARE(Cp1252::ByteOf(c), b);
            const bool high = b >= 0x80 && b < 0xA0;
            // These five bytes map to the control character of the same number, 0x81 to U+0081, so
            // they too can make the round trip.
            const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
            if (!high || undefined)
                QCOMPARE(c.unicode(), char16_t(b));  // as in Latin-1
        }
        // The loop checks bytes such as 0x80 only for the round trip, which two swapped entries
        // would also pass. These lines pin both ends of the special range to their real
        // characters.
        QCOMPARE(Cp1252::CharOf(0x80), QChar(0x20AC));
        QCOMPARE(Cp1252::CharOf(0x9F), QChar(0x0178));
    }

    // The table is ours; where the system's converter exists, it agrees.
    void tableAgreesWithTheSystemsConverter()
    {
        QStringDecoder decoder("windows-1252");
        if (!decoder.isValid())
            QSKIP("no windows-1252 converter on this system");
        QByteArray all(256, '\0');
        // Each byte stands at the index of its own value, so one comparison covers the whole table
        // in each direction.
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString expected = decoder.decode(all);
        QCOMPARE(expected.size(), 256);
        QCOMPARE(Cp1252::Decode(View(all)), expected);
        QCOMPARE(Bytes(Cp1252::Encode(expected)), all);
    }

    void encodeAndSanitize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The literal is split because a hex escape takes every hex digit that follows: unsplit,
        // the e would become part of \xDF.
        QTest::newRow("umlauts") << "Grüße" << QByteArray("Gr\xFC\xDF" "e");
        QTest::newRow("euro, dagger, Y umlaut") << "€†Ÿ" << QByteArray("\x80\x86\x9F");
        QTest::newRow("undefined bytes' characters") << "\u0081\u009D" << QByteArray("\x81\x9D");
        // U+0080 has no byte of its own, since 0x80 is the euro sign.
        QTest::newRow("C1 control without a byte") << "a\u0080b" << QByteArray("a?b");
        QTest::newRow("l with stroke, Omega, CJK") << "łΩ中" << QByteArray("???");
        QTest::newRow("surrogate pair: one ?") << "x\U0001F600y" << QByteArray("x?y");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "a" << QByteArray("?a");
        // Both sides give the length 3, or the text would end at its 0.
        QTest::newRow("0 and Ctrl-Z kept") << QString::fromUtf16(u"a\0\x1A", 3) << QByteArray("a\0\x1A", 3);
    }

    void encodeAndSanitize()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Bytes(Cp1252::Encode(text)), bytes);
        QCOMPARE(Cp1252::Sanitize(text), Cp1252::Decode(View(bytes)));
    }

    // ---- Decoding: the line-break rule -------------------------------------

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The size the text has when saved, not the number of bytes read: "a\n\rb" is 4 bytes, but
        // its two breaks count 2 each, so 1 + 2 + 2 + 1 = 6.
        QTest::addColumn<qsizetype>("fileSize");  // with CR LF line breaks
        QTest::newRow("empty") << QByteArray() << "" << qsizetype(0);
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb" << qsizetype(4);
        QTest::newRow("CR") << QByteArray("a\rb") << "a\nb" << qsizetype(4);
        QTest::newRow("LF") << QByteArray("a\nb") << "a\nb" << qsizetype(4);
        QTest::newRow("LF CR: two") << QByteArray("a\n\rb") << "a\n\nb" << qsizetype(6);
        QTest::newRow("CR CR LF: two") << QByteArray("a\r\r\nb") << "a\n\nb" << qsizetype(6);
        QTest::newRow("at the ends") << QByteArray("\na\r") << "\na\n" << qsizetype(5);
        QTest::newRow("0 ends the text") << QByteArray("ab\0cd", 5) << "ab" << qsizetype(2);
        QTest::newRow("0 first") << QByteArray("\0ab", 3) << "" << qsizetype(0);
        QTest::newRow("Windows-1252") << QByteArray("\x80\xE4\x81") << "€ä\u0081" << qsizetype(3);
    }

    // Whole, and one byte at a time (a CR LF split between two pieces is one break).
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(qsizetype, fileSize);
        QCOMPARE(PaneText::Decode(View(bytes)), text);

        // One decoder takes all the pieces, as it must remember a CR from the call before. No
        // closing call follows, so a CR has to give its break at once and an LF after it nothing:
        // "a\r\nb" arrives as "a", "\n", "", "b".
        PaneText::TDecoder decoder;
        QString pieces, chunk;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const bool more = decoder.Decode(View(bytes.mid(i, 1)), chunk);
            // Each call must replace the chunk, not add to it, or earlier characters would be
            // counted twice here. A false result means that a 0 has ended the text.
            pieces += chunk;
            if (!more)
                break;
        }
        QCOMPARE(pieces, text);
        QCOMPARE(decoder.Length(), text.size());
        // Length and size are running totals over all pieces and must agree with the figures for
        // the whole text.
        QCOMPARE(qsizetype(decoder.FileSize()), fileSize);
        QCOMPARE(qsizetype(PaneText::FileSize(text)), fileSize);
    }

    // ---- Encoding and text from outside ------------------------------------

    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("line breaks of every kind") << "a\nb\u2029c\u2028d" << QByteArray("a\r\nb\r\nc\r\nd");
        QTest::newRow("at the ends") << "\nä\n" << QByteArray("\r\n\xE4\r\n");
        QTest::newRow("unencodable") << "ł\n\U0001F600" << QByteArray("?\r\n?");
        // Encoding does not normalise a lone CR; FromOutside is what turns it into a line break.
        QTest::newRow("CR kept as it is") << "a\rb" << QByteArray("a\rb");
        // U+009F and U+0100 have no byte and become "?", while U+0081 keeps its own.
        QTest::newRow("the edges of Latin-1") << QString::fromUtf16(u"~\u00A0\u00FF\u20AC\u0081\u009F\u0100")
                                              << QByteArray("~\xA0\xFF\x80\x81?\x3F");
    }

    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Bytes(PaneText::Encode(text)), bytes);
        // The size must match the encoded bytes exactly, also where characters and bytes differ:
        // "ł\n\U0001F600" has 4 UTF-16 units and gives 4 bytes, the break growing to two and the
        // surrogate pair shrinking to one.
        QCOMPARE(PaneText::FileSize(text), std::size_t(bytes.size()));
        // Starts with content to show that appending keeps what is already there.
        std::string appended = "x";
        PaneText::AppendEncoded(text, appended);
        QCOMPARE(Bytes(appended), "x" + bytes);
    }

    void fromOutside_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CR LF") << "a\r\nb" << "a\nb";
        QTest::newRow("CR") << "a\rb" << "a\nb";
        QTest::newRow("LF CR: two") << "a\n\rb" << "a\n\nb";
        QTest::newRow("CR CR LF: two") << "a\r\r\nb" << "a\n\nb";
        QTest::newRow("separators") << "a\u2028b\u2029c" << "a\nb\nc";
        QTest::newRow("0 ends it") << QString::fromUtf16(u"ab\0cd", 5) << "ab";
        QTest::newRow("unencodable") << "Grüße ł \U0001F600" << "Grüße ? ?";
        QTest::newRow("CR at the end") << "a\r" << "a\n";
    }

    void fromOutside()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PaneText::FromOutside(text), expected);
    }

    // ---- Cutting long lines ------------------------------------------------

    void pieceEnd_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("limit");
        // The length of the first piece, which is also the index where the next one starts.
        QTest::addColumn<int>("end");
        QTest::newRow("short enough") << "abcdefgh" << 8 << 8;
        QTest::newRow("no blank: at the limit") << "abcdefghij" << 8 << 8;
        // Blanks stand at 4 and 7; the later one counts, and the cut after it falls at 8.
        QTest::newRow("after the last blank") << "abcd ef ghij" << 8 << 8;
        // With a limit of 8 the last quarter starts at index 6. The blank there stays with the
        // first piece, so the cut is at 7.
        QTest::newRow("blank in the last quarter") << "abcdef ghij" << 8 << 7;
        QTest::newRow("blank too early: at the limit") << "ab cdefghij" << 8 << 8;
        QTest::newRow("blank just past the limit ignored") << "abcdefgh ij" << 8 << 8;
        // The last quarter of a block's 4096 characters starts at index 3072.
        const auto blankAt = [](int index) { return QString(5000, u'x').replace(index, 1, u' '); };
        QTest::newRow("blank opening the last quarter") << blankAt(3072) << 4096 << 3073;
        // One index earlier than the row above, and the blank no longer counts: the cut goes to
        // 4096, not 3072.
        QTest::newRow("blank just before the last quarter") << blankAt(3071) << 4096 << 4096;
        QTest::newRow("blank ending the first limit characters") << blankAt(4095) << 4096 << 4096;
    }

    void pieceEnd()
    {
        QFETCH(QString, line);
        QFETCH(int, limit);
        QFETCH(int, end);
        // QCOMPARE wants the same type on both sides, hence the cast of the int column.
        QCOMPARE(PaneText::PieceEnd(line, limit), qsizetype(end));
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(PaneTextTest)
#include "test_PaneText.moc"
