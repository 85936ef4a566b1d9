// Opens a 10 MiB ".kla" file of German text (lines of 60 to 80 characters
// with umlauts, CR LF) into a shown pane and saves it again, several times
// each, in a temporary folder; prints the medians and the peak memory against
// the file size. Then loads a text of exactly TMemo::Capacity bytes and times
// jumping to its end and paging through it, and does the same with lines as
// long as the capacity allows: one line without a blank, one with a blank
// every 2 MiB, and lines of 100000 bytes (open, type a character at the end,
// page back, paste; medians). Last, 300 lines of 4000 letters, of which the
// last is joined 32 times with the line before it by Backspace at its start
// (median and longest time of a join).
//
// Goals: opening (until the pane has been laid out and painted) and saving
// each under 1 s median; peak memory under 10 times the file size; a line as
// long as the capacity opens and pastes in under 2 s, and a key, a page or a
// join takes under 0.1 s.
//
//   build/bench/bench_pane          (runs offscreen unless QT_QPA_PLATFORM is set)
//   build/bench/bench_pane --long-lines
//                                   only the line as long as the capacity without a
//                                   blank and the joins, with the peak memory after
//                                   each: for comparing two builds run one after the other
#include "Cp1252.h"
#include "GermanText.h"
#include "FormLayout.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qsizetype FileSize = 10 << 20;
constexpr int Runs = 7;

// What the process holds now, in KiB.
long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}


// Lets the pane lay out and paint what it shows.
void Settle(TMemo* pane)
{
    QApplication::processEvents();
    pane->repaint();
    QApplication::processEvents();
}

double Seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// A text of exactly size bytes: "x" throughout, a blank every blankEvery
// bytes and a CR LF every lineEvery bytes (0: none).
bool WriteLongLine(const QString& name, qsizetype size, qsizetype blankEvery, qsizetype lineEvery = 0)
{
    QByteArray line(size, 'x');
    for (qsizetype i = blankEvery; blankEvery > 0 && i < size; i += blankEvery)
        line[i] = ' ';
    for (qsizetype i = lineEvery; lineEvery > 0 && i + 1 < size; i += lineEvery) {
        line[i - 2] = '\r';
        line[i - 1] = '\n';
    }
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(line) == size;
}

// Opens the file into the empty pane, types characters at its end and pages
// back through it, then pastes the same text into the empty pane; prints the
// medians. True if it opens and pastes in under 2 s and keys and pages take
// under 0.1 s.
bool MeasureLongLine(TMemo* pane, const QString& file, const char* what)
{
    constexpr int Opens = 3, Keys = 9, Pages = 30;
    std::vector<double> opens, keys, pages, pastes;
    QElapsedTimer timer;
    for (int run = 0; run < Opens; ++run) {
        pane->Clear();
        Settle(pane);
        timer.start();
        pane->LoadFromFile(file);
        Settle(pane);
        opens.push_back(Seconds(timer));
    }
    timer.start();
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    Settle(pane);
    const double toEnd = Seconds(timer);
    for (int i = 0; i < Keys; ++i) {
        timer.start();
        QTest::keyClick(pane, Qt::Key_Backspace);  // keeps the text within the capacity
        QTest::keyClick(pane, Qt::Key_Y);
        Settle(pane);
        keys.push_back(Seconds(timer) / 2);
    }
    for (int i = 0; i < Pages; ++i) {
        timer.start();
        QTest::keyClick(pane, Qt::Key_PageUp);
        Settle(pane);
        pages.push_back(Seconds(timer));
    }
    QFile source(file);
    if (source.open(QIODevice::ReadOnly))
        QGuiApplication::clipboard()->setText(QString::fromLatin1(source.readAll()));
    for (int run = 0; run < Opens; ++run) {
        pane->Clear();
        Settle(pane);
        timer.start();
        QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
        Settle(pane);
        pastes.push_back(Seconds(timer));
    }
    std::printf("%s: open median %.3f s (max %.3f), Ctrl+End %.3f s, key at the end median %.4f s (max %.4f), "
                "Page Up median %.4f s (max %.4f), paste median %.3f s; peak memory now %.1f MiB\n",
                what, Median(opens), *std::max_element(opens.begin(), opens.end()), toEnd, Median(keys),
                *std::max_element(keys.begin(), keys.end()), Median(pages),
                *std::max_element(pages.begin(), pages.end()), Median(pastes), PeakKiB() / 1024.0);
    return Median(opens) < 2.0 && Median(pastes) < 2.0 && Median(keys) < 0.1 && Median(pages) < 0.1;
}

// The document position where a line starts, found from the pane's text
// alone (a block break is a line break where the text has a CR LF), so that
// it holds however the pane holds its lines.
int LineStart(TMemo* pane, int line)
{
    const std::string text = pane->Text();
    std::size_t at = 0;  // where the block starts in the text
    int number = 0;
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
        if (block != pane->document()->begin() && text.compare(at, 2, "\r\n") == 0) {
            at += 2;
            if (++number == line)
                return block.position();
        }
        at += std::size_t(block.length() - 1);
    }
    return -1;
}

// Opens 300 lines of 4000 letters and joins the last 32 times with the line
// before it: the caret to its start, Backspace. Prints the median and longest
// join; true if the median is under 0.1 s.
bool MeasureJoins(TMemo* pane, const QString& file)
{
    constexpr int Lines = 300, Length = 4000, Joins = 32;
    QByteArray text;
    for (int i = 0; i < Lines; ++i)
        text += QByteArray(Length, char('a' + i % 26)) + (i + 1 < Lines ? "\r\n" : "");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return false;
    out.close();
    pane->Clear();
    pane->LoadFromFile(file);
    Settle(pane);
    std::vector<double> joins;
    QElapsedTimer timer;
    for (int i = 0; i < Joins; ++i) {
        QTextCursor caret(pane->document());
        caret.setPosition(LineStart(pane, Lines - 1 - i));
        pane->setTextCursor(caret);
        Settle(pane);
        timer.start();
        QTest::keyClick(pane, Qt::Key_Backspace);
        Settle(pane);
        joins.push_back(Seconds(timer));
    }
    const bool joined = pane->Text().size() == std::size_t(text.size() - 2 * Joins);
    std::printf("32 joins of lines of 4000 letters%s: median %.4f s, longest %.4f s, all %.3f s; peak memory now %.1f MiB\n",
                joined ? "" : " (TEXT WRONG)", Median(joins), *std::max_element(joins.begin(), joins.end()),
                std::accumulate(joins.begin(), joins.end(), 0.0), PeakKiB() / 1024.0);
    return joined && Median(joins) < 0.1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const bool longLinesOnly = argc > 1 && std::strcmp(argv[1], "--long-lines") == 0;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("gross.kla"));
    const QString target = dir.filePath(QStringLiteral("kopie.kla"));
    if (!WriteGermanText(source, FileSize)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        return 1;
    }

    // A pane as the window has it: 321 x 313 pixels, "courier new" 13 pixels.
    TForm form;
    form.SetBounds(200, 99, 714, 408);
    auto* pane = new TMemo(form.ClientArea());
    pane->setGeometry(16, 40, 321, 313);
    SetFont(pane, {"courier new", 13});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "window not exposed\n");
        return 1;
    }
    Settle(pane);
    const long baseKiB = PeakKiB();

    if (longLinesOnly) {
        const QString longLine = dir.filePath(QStringLiteral("zeile.kla"));
        if (!WriteLongLine(longLine, qsizetype(TMemo::Capacity), 0))
            return 1;
        pane->setFocus();
        const bool lineOk = MeasureLongLine(pane, longLine, "one 16 MiB line without a blank");
        const bool joinsOk = MeasureJoins(pane, longLine);
        std::printf("goals for long lines (open, paste < 2 s; key, page, join < 0.1 s): %s\n",
                    lineOk && joinsOk ? "met" : "MISSED");
        return 0;
    }

    std::vector<double> loads, reloads, saves;
    long firstOpenKiB = 0, heldKiB = 0;
    for (int run = 0; run < Runs; ++run) {
        pane->Clear();
        Settle(pane);
        QElapsedTimer timer;
        timer.start();
        pane->LoadFromFile(source);
        Settle(pane);
        loads.push_back(Seconds(timer));
        if (run == 0) {
            firstOpenKiB = PeakKiB();
            heldKiB = ResidentKiB();
        }

        // The same file again over the loaded text (the pane compares both).
        timer.start();
        pane->LoadFromFile(source);
        Settle(pane);
        reloads.push_back(Seconds(timer));
    }
    const long afterLoadKiB = PeakKiB();
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        pane->SaveToFile(target);
        saves.push_back(Seconds(timer));
    }
    const long afterSaveKiB = PeakKiB();

    QFile a(source), b(target);
    const bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();

    const double mib = double(FileSize) / (1 << 20);
    const double fileKiB = double(FileSize) / 1024;
    std::printf("file: %.0f MiB, %lld lines, saved copy %s\n", mib, qlonglong(pane->blockCount()),
                same ? "identical" : "DIFFERS");
    std::printf("open into empty pane:  median %.3f s (min %.3f, max %.3f)\n", Median(loads),
                *std::min_element(loads.begin(), loads.end()), *std::max_element(loads.begin(), loads.end()));
    std::printf("open over same text:   median %.3f s\n", Median(reloads));
    std::printf("save:                  median %.3f s (min %.3f, max %.3f)\n", Median(saves),
                *std::min_element(saves.begin(), saves.end()), *std::max_element(saves.begin(), saves.end()));
    std::printf("peak memory: %.1f MiB in all (%.1f x file), %.1f MiB before the first open;\n"
                "  the first open (empty pane) raised it by %.1f MiB (%.1f x file), opening over the same\n"
                "  text by %.1f MiB more, saving by %.1f MiB more; held after the first open: %.1f MiB\n",
                afterSaveKiB / 1024.0, afterSaveKiB / fileKiB, baseKiB / 1024.0, (firstOpenKiB - baseKiB) / 1024.0,
                (firstOpenKiB - baseKiB) / fileKiB, (afterLoadKiB - firstOpenKiB) / 1024.0,
                (afterSaveKiB - afterLoadKiB) / 1024.0, heldKiB / 1024.0);

    // A text of exactly the pane's capacity: open it, jump to its end, page back.
    if (!WriteGermanText(source, qsizetype(TMemo::Capacity)))
        return 1;
    pane->Clear();
    Settle(pane);
    pane->setFocus();
    QElapsedTimer timer;
    timer.start();
    pane->LoadFromFile(source);
    Settle(pane);
    const double capacityLoad = Seconds(timer);

    timer.start();
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    Settle(pane);
    const double toEnd = Seconds(timer);

    constexpr int Pages = 50;
    std::vector<double> pages;
    for (int i = 0; i < Pages; ++i) {
        timer.start();
        QTest::keyClick(pane, Qt::Key_PageUp);
        Settle(pane);
        pages.push_back(Seconds(timer));
    }
    timer.start();
    QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
    Settle(pane);
    const double toStart = Seconds(timer);
    std::printf("capacity text (%zu bytes, %lld lines): open %.3f s, Ctrl+End %.3f s, Page Up median %.4f s "
                "(max %.4f), Ctrl+Home %.3f s; peak memory now %.1f MiB\n",
                TMemo::Capacity, qlonglong(pane->blockCount()), capacityLoad, toEnd, Median(pages),
                *std::max_element(pages.begin(), pages.end()), toStart, PeakKiB() / 1024.0);

    // Lines as long as the capacity allows.
    const QString longLine = dir.filePath(QStringLiteral("zeile.kla"));
    if (!WriteLongLine(longLine, qsizetype(TMemo::Capacity), 0))
        return 1;
    bool longLinesOk = MeasureLongLine(pane, longLine, "one 16 MiB line without a blank");
    if (!WriteLongLine(longLine, qsizetype(TMemo::Capacity), 2 << 20))
        return 1;
    longLinesOk = MeasureLongLine(pane, longLine, "one 16 MiB line, a blank every 2 MiB") && longLinesOk;
    if (!WriteLongLine(longLine, qsizetype(TMemo::Capacity), 0, 100000))
        return 1;
    longLinesOk = MeasureLongLine(pane, longLine, "lines of 100000 bytes without a blank") && longLinesOk;
    longLinesOk = MeasureJoins(pane, longLine) && longLinesOk;

    const bool ok = Median(loads) < 1.0 && Median(saves) < 1.0 && afterSaveKiB < 10 * fileKiB;
    std::printf("goals (open, save < 1 s; peak < 10 x file): %s\n", ok ? "met" : "MISSED");
    std::printf("goals for long lines (open, paste < 2 s; key, page, join < 0.1 s): %s\n", longLinesOk ? "met" : "MISSED");
    return 0;
}
