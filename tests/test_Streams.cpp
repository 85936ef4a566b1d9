// Reading and saving the panes' files: what is no regular file is refused at
// once, a save beyond the file-size limit keeps the old file and the program,
// a failure at any step keeps the old file and says what failed, and a folder
// that takes no new file still lets its files be saved.
#include "Application.h"
#include "InChild.h"
#include "OsFile.h"
#include "Streams.h"
#include "SysUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What a call threw: "<class>: <message>", or "" when it threw nothing.
QString Thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EFOpenError& e) {
        return QStringLiteral("EFOpenError: ") + QString::fromStdString(e.Message);
    } catch (const EFCreateError& e) {
        return QStringLiteral("EFCreateError: ") + QString::fromStdString(e.Message);
    } catch (const EWriteError& e) {
        return QStringLiteral("EWriteError: ") + QString::fromStdString(e.Message);
    } catch (const Exception& e) {
        return QStringLiteral("Exception: ") + QString::fromStdString(e.Message);
    }
    return QString();
}

QByteArray ReadWhole(const QString& name)
{
    TFileReader reader(name);
    QByteArray all;
    std::string_view block;
    while (reader.Next(block))
        all.append(block.data(), qsizetype(block.size()));
    return all;
}

} // namespace

class StreamsTest : public QObject {
    Q_OBJECT

private slots:
    // One folder for the whole run; each test leaves these as it found them.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(::mkfifo(QFile::encodeName(File(QStringLiteral("fifo"))).constData(), 0600) == 0);
        WriteAll(File(QStringLiteral("text.kla")), "Hallo\r\nWelt");
        QVERIFY(QFile::link(File(QStringLiteral("text.kla")), File(QStringLiteral("link.kla"))));
        QVERIFY(QFile::link(File(QStringLiteral("fifo")), File(QStringLiteral("link-fifo"))));
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("ordner")));
    }

    void readsRegularFilesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");  // empty: refused
        QTest::newRow("regular file") << "text.kla" << QByteArray("Hallo\r\nWelt");
        QTest::newRow("symbolic link to a file") << "link.kla" << QByteArray("Hallo\r\nWelt");
        QTest::newRow("FIFO") << "fifo" << QByteArray();
        QTest::newRow("symbolic link to a FIFO") << "link-fifo" << QByteArray();
        QTest::newRow("folder") << "ordner" << QByteArray();
        QTest::newRow("endless device") << QStringLiteral("/dev/zero") << QByteArray();
        QTest::newRow("empty device") << QStringLiteral("/dev/null") << QByteArray();
    }
    // A FIFO or device must neither block nor pass for a text.
    void readsRegularFilesOnly()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        name = File(name);
        if (!text.isEmpty()) {
            QCOMPARE(ReadWhole(name), text);
            return;
        }
        QCOMPARE(Thrown([&] { ReadWhole(name); }), QStringLiteral("EFOpenError: Cannot open file ") + name);
    }

    void savesOverRegularFilesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("symbolic link to a FIFO") << QStringLiteral("link-fifo");
        QTest::newRow("folder") << QStringLiteral("ordner");
    }
    // Nothing at the name is replaced or written through, and nothing blocks.
    void savesOverRegularFilesOnly()
    {
        QFETCH(QString, name);
        const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        QCOMPARE(Thrown([&] { SaveFileReplacing(File(name), "neu"); }),
                 QStringLiteral("EFCreateError: Cannot create file ") + File(name));
        QCOMPARE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(File(QStringLiteral("fifo"))).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    // A save that the file-size limit stops shows "Stream write error" with
    // its cause and keeps the old file; the process lives on. Start-up sees to that.
    void saveBeyondFileSizeLimit()
    {
        const QString name = File(QStringLiteral("alt.kla"));
        WriteAll(name, "alte Fassung");
        const int status = InChild([&] {
            std::signal(SIGXFSZ, SIG_DFL);
            TApplication::PrepareProcess();
            rlimit limit{8, 8};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
            const QString thrown = Thrown([&] { SaveFileReplacing(name, std::string(100, 'x')); });
            return thrown == QStringLiteral("EWriteError: Stream write error.\nDie Datei überschreitet die erlaubte Größe.")
                ? 0
                : 1;
        });
        QCOMPARE(status, 0);
        QCOMPARE(ReadAll(name), QByteArray("alte Fassung"));
        QCOMPARE(QDir(dir_.path()).entryList(QStringList() << QStringLiteral("alt.kla*"), QDir::Files),
                 QStringList() << QStringLiteral("alt.kla"));
    }

    void saveFailureMessages_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");  // %1: the file's name
        const QString create = QStringLiteral("EFCreateError: Cannot create file %1");
        const QString write = QStringLiteral("EWriteError: Stream write error");
        const QString full = QStringLiteral("EWriteError: Stream write error.\nDer Datenträger ist voll.");
        const QString tooLarge =
            QStringLiteral("EWriteError: Stream write error.\nDie Datei überschreitet die erlaubte Größe.");
        QTest::newRow("creating the temporary file") << int(OsFile::Call::CreateTemporary) << 1005 << create;
        QTest::newRow("not room enough") << int(OsFile::Call::Room) << 101 << full;
        QTest::newRow("beyond the file-size limit") << int(OsFile::Call::Room) << OsFile::FileTooLarge << tooLarge;
        QTest::newRow("write") << int(OsFile::Call::Write) << 1005 << write;
        QTest::newRow("write, disk full") << int(OsFile::Call::Write) << 101 << full;
        QTest::newRow("write, file-size limit") << int(OsFile::Call::Write) << OsFile::FileTooLarge << tooLarge;
        QTest::newRow("fsync") << int(OsFile::Call::Sync) << 1005 << write;
        QTest::newRow("fsync, disk full") << int(OsFile::Call::Sync) << 101 << full;
        QTest::newRow("close") << int(OsFile::Call::Close) << 1005 << write;
        QTest::newRow("rename") << int(OsFile::Call::Rename) << 1005 << create;
    }

    // Each failing step of a save gives the message a save has always given for
    // it, and a line with the cause where one is known; the old file stays, and
    // no new one is left beside it.
    void saveFailureMessages()
    {
        QFETCH(int, call);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString name = File(QStringLiteral("alt.kla"));
        WriteAll(name, "alte Fassung");
        QString thrown;
        {
            const OsFile::Interception failing([call, code](OsFile::Call c) { return int(c) == call ? code : 0; });
            thrown = Thrown([&] { SaveFileReplacing(name, "neue Fassung"); });
        }
        QCOMPARE(thrown, message.contains(QLatin1String("%1")) ? message.arg(name) : message);
        QCOMPARE(ReadAll(name), QByteArray("alte Fassung"));
        QCOMPARE(QDir(dir_.path()).entryList(QStringList() << QStringLiteral(".vexaro-*"), QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // Written in place (the file has a second name) and stopped half way, a
    // save whose old contents cannot be written back either says that the file
    // is damaged and where its old contents are: in the temporary folder.
    void damagedFileSaysWhereItsOldContentsAre()
    {
        const QString name = File(QStringLiteral("brief.kla"));
        QByteArray old;
        for (int i = 0; i < 200000; ++i)
            old += char('a' + i % 26);
        WriteAll(name, old);
        QVERIFY(::link(QFile::encodeName(name).constData(),
                       QFile::encodeName(File(QStringLiteral("zweiter-name.kla"))).constData()) == 0);
        QTemporaryDir tmp;
        const QByteArray previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        QString thrown;
        {
            // The third write of the new text fails, then the first write of the old one.
            int writes = 0;
            const OsFile::Interception failing([&writes](OsFile::Call c) {
                if (c != OsFile::Call::Write)
                    return 0;
                ++writes;
                return writes == 3 ? 101 : writes == 5 ? 1005 : 0;
            });
            thrown = Thrown([&] { SaveFileReplacing(name, std::string(300000, 'n')); });
        }
        if (previous.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previous);
        const QStringList saved = QDir(tmp.path()).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        const QString savedIn = tmp.path() + QLatin1Char('/') + saved[0];
        QCOMPARE(thrown, QStringLiteral("EWriteError: Stream write error.\nDer Datenträger ist voll.\n"
                                        "Die Datei ist beschädigt. Ihr alter Inhalt liegt in %1.").arg(savedIn));
        QCOMPARE(ReadAll(savedIn), old);
    }

    // A folder that takes no new file: its writable file is saved in place,
    // a new file there still cannot be created.
    void saveWhereTheFolderTakesNoNewFile()
    {
        const QString folder = File(QStringLiteral("schreibgeschuetzt"));
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("schreibgeschuetzt")));
        const QString name = folder + QStringLiteral("/alt.kla");
        WriteAll(name, "alte Fassung");
        QVERIFY(::chmod(QFile::encodeName(name).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0755) == 0);

        const int status = InChild([&] {
            // Permission bits do not hold back root: save as an ordinary user.
            if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return 2;
            if (!Thrown([&] { SaveFileReplacing(name, "neue Fassung"); }).isEmpty())
                return 3;
            const QString neu = folder + QStringLiteral("/neu.kla");
            if (Thrown([&] { SaveFileReplacing(neu, "x"); }) != QStringLiteral("EFCreateError: Cannot create file ") + neu)
                return 4;
            return 0;
        });
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QCOMPARE(status, 0);
        QCOMPARE(ReadAll(name), QByteArray("neue Fassung"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList() << QStringLiteral("alt.kla"));
    }

private:
    // A name in the test's folder; an absolute one stays as it is.
    QString File(const QString& name) const { return QDir::isAbsolutePath(name) ? name : dir_.filePath(name); }
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(StreamsTest)
#include "test_Streams.moc"
