// The main window: menu tree and access keys, layout and look, the panes'
// texts and change flags, the discard question, About, the default error
// display and closing.
#include "ErrorDisplay.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "SysUtils.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <stdexcept>

using namespace GuiDriver;

namespace {

// The copy goes by size, so a 0 byte inside the text is kept. QByteArray is also a type that
// QCOMPARE can print when two texts differ.
QByteArray Bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// Passing the size explicitly keeps 0 bytes that lie inside the data: "\0abc" stays 4 bytes long,
// where a view made from the pointer alone would be empty. The view owns nothing, so the array
// must outlive it.
std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// Returns false if the window is not exposed in time, so callers wrap it in QVERIFY. Activation is
// requested but not waited for; a test that depends on keyboard focus must also wait for the
// active window.
bool Show(QWidget& widget)
{
    widget.show();
    widget.activateWindow();
    return QTest::qWaitForWindowExposed(&widget);
}

// Types each code point as one key event (a surrogate pair stays together).
void TypeCodePoints(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The condition groups as (high surrogate && another unit follows) ? 2 : 1, so a high
        // surrogate at the very end goes out alone. For "x", an emoji and "y" the text has 4
        // units: i = 0 sends one, i = 1 sends two, and i = 3 sends the last.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // No key code fits an arbitrary character, so the event carries it as its text, and that
        // text is what the pane gets to insert.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        // Skips the second half of a pair; the loop's own ++i covers the first unit.
        i += length - 1;
    }
}

// Goes through the real clipboard and the Ctrl+V key handling, so the pane's own paste path is
// what gets tested. Whatever was on the clipboard before is replaced.
void Paste(QWidget* widget, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// A pane on its own that counts its change events.
struct CountedMemo {
    TMemo memo{nullptr};
    // Counts loads as well as user edits. A test that first loads a starting text must set this
    // back to 0 before the step it measures.
    int changes = 0;
    CountedMemo()
    {
        memo.resize(320, 300);
        // The callback holds this object's address, so it is valid just as long as the object
        // stays where it was built.
        memo.OnChange = [this] { ++changes; };
    }
};

// How a user answers the real message box.
enum class BoxAnswer { Yes, No, Return, Escape, CloseBox };

// Call this before the action that opens the box: the box is modal, so the opening call does not
// return until it is answered. The record that seen points to must still exist at that time.
void ArmAnswer(BoxSeen* seen, BoxAnswer answer)
{
    switch (answer) {
    case BoxAnswer::Yes:
        AnswerBox(seen, QStringLiteral("&Yes"));
        break;
    case BoxAnswer::No:
        AnswerBox(seen, QStringLiteral("&No"));
        break;
    case BoxAnswer::Return:
        // An empty caption means that no button is clicked; the key given next answers the box
        // instead.
        AnswerBox(seen, {}, Qt::Key_Return);
        break;
    case BoxAnswer::Escape:
        AnswerBox(seen, {}, Qt::Key_Escape);
        break;
    case BoxAnswer::CloseBox:
        // There is no button or key for this case, so the box is closed directly. Just Shown,
        // Title and Text are recorded here; icon, buttons and default button stay unset, and
        // discardQuestion() skips those checks for this answer.
        WhenModal<QMessageBox>([seen](QMessageBox* box) {
            seen->Shown = true;
            seen->Title = box->windowTitle();
            seen->Text = box->text();
            box->close();
        });
        break;
    }
}

// The menu tree as shown: for each entry its menu on the bar, its place in
// that menu (-1: the menu's own entry on the bar), its caption with the
// computed access key ("-": a separator) and the key.
struct MenuRow {
    const char* Name;
    int Menu;
    int Position;
    const char* Shown;
    char Key;
};

// Menu and Position are indexes into the real menus, separators included, so a new entry shifts
// the positions of those after it. The computed keys depend on the neighbours too: in menu 0, K
// and C belong to the two save entries, so "Klartext neu" gets L, and "Klartext Öffnen..." then
// finds K and L taken and gets A.
const MenuRow MenuTree[] = {
    {"MI_Datei", 0, -1, "&Datei", 'D'},
    {"MI_Klar_neu", 0, 0, "K&lartext neu", 'L'},
    {"MI_Code_Neu", 0, 1, "C&odetext neu", 'O'},
    {"MI_Strich1", 0, 2, "-", 0},
    {"MI_Klar_Oeffnen", 0, 3, "Kl&artext Öffnen...", 'A'},
    {"MI_Code_Oeffnen", 0, 4, "Co&diertext Öffnen...", 'D'},
    {"MI_Strich2", 0, 5, "-", 0},
    {"MI_Klar_Speichern", 0, 6, "&Klartext Speichern...", 'K'},
    {"MI_Code_Speichern", 0, 7, "&Codiertext Speichern...", 'C'},
    {"MI_Strich3", 0, 8, "-", 0},
    {"MI_Beenden", 0, 9, "&Beenden", 'B'},
    {"MI_Codieren", 1, -1, "&Codieren", 'C'},
    {"MI_Codieren_Caesar", 1, 0, "&Cäsar", 'C'},
    {"MI_Codieren_Schluessel", 1, 1, "&Schlüsselwort", 'S'},
    {"MI_Codieren_Vertauschung", 1, 2, "&Vertauschung", 'V'},
    {"MI_Codieren_Vigenere", 1, 3, "V&igenère", 'I'},
    {"MI_Codieren_OneTimePad", 1, 4, "&One Time Pad", 'O'},
    {"MI_Decodieren", 2, -1, "D&ecodieren", 'E'},
    {"MI_Decodieren_Caesar", 2, 0, "&Cäsar", 'C'},
    {"MI_Decodieren_Schluessel", 2, 1, "&Schlüsselwort", 'S'},
    {"MI_Decodieren_Vertauschung", 2, 2, "&Vertauschung", 'V'},
    {"MI_Decodieren_Vigenere", 2, 3, "V&igenère", 'I'},
    {"MI_Decodieren_OneTimePad", 2, 4, "&One Time Pad", 'O'},
    {"MI_Analyse", 3, -1, "&Analyse", 'A'},
    {"MI_Analyse_Haeufigkeiten", 3, 0, "&Häufigkeiten", 'H'},
    {"MI_Analyse_Brechen", 3, 1, "&Brechen", 'B'},
    {"MI_Analyse_VonHand", 3, 2, "&Von Hand", 'V'},
    {"MI_Analyse_ZweiTexte", 3, 3, "&Zwei Texte, ein Block", 'Z'},
    {"MI_Fragezeichen", 4, -1, "?", 0},
    {"MI_About", 4, 0, "&About", 'A'},
};

// Searches depth first: an item is compared before its children, and the whole subtree is searched
// before the next sibling. The first match wins; nullptr means that the name occurs nowhere in the
// tree.
TMenuItem* FindItem(const std::vector<TMenuItem*>& items, const QString& name)
{
    for (TMenuItem* item : items) {
        if (item->Name() == name)
            return item;
        if (TMenuItem* found = FindItem(item->Items(), name))
            return found;
    }
    return nullptr;
}

const QString Discard = QStringLiteral("Änderungen verwerfen?");

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with QFETCH reading the columns by name and type.
// The column types must therefore agree between the two. Tests that need the main window build
// their own, so no text or flag carries over from one row to the next.
class WindowTest : public GuiTestBase {
    Q_OBJECT
private slots:
    // ---- Menus ------------------------------------------------------------

    void menuEntry_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("key");
        // The captions hold umlauts, so they are decoded as UTF-8. A Key of 0 has to become an
        // empty string here, as a string made from a 0 character would not be empty and would ask
        // for a shortcut.
        for (const MenuRow& row : MenuTree)
            QTest::newRow(row.Name) << row.Menu << row.Position << QString::fromUtf8(row.Shown)
                                    << (row.Key ? QString(QLatin1Char(row.Key)) : QString());
    }

    void menuEntry()
    {
        QFETCH(int, menu);
        QFETCH(int, position);
        QFETCH(QString, shown);
        QFETCH(QString, key);
        const QString name = QString::fromLatin1(QTest::currentDataTag());

        TF_Vexaro form;
        QMenuBar* bar = form.menuBar();
        QCOMPARE(form.Menu_Main->Bar(), bar);
        QCOMPARE(bar->objectName(), QStringLiteral("Menu_Main"));
        // Checked first because the next line indexes the list with it; a missing menu then fails
        // the row instead of reading past the end.
        QVERIFY(menu < bar->actions().size());
        QMenu* dropDown = bar->actions()[menu]->menu();
        QVERIFY(dropDown);

        QAction* action = nullptr;
        // A menu and an entry carry their names in different places: for a menu on the bar the
        // drop-down has the object name, while for an entry the action has it. An entry must also
        // have no submenu of its own.
        if (position < 0) {
            action = bar->actions()[menu];
            QCOMPARE(dropDown->objectName(), name);
        } else {
            QVERIFY(position < dropDown->actions().size());
            action = dropDown->actions()[position];
            QCOMPARE(action->objectName(), name);
            QVERIFY(!action->menu());
        }
        const bool separator = shown == QLatin1String("-");
        QCOMPARE(action->isSeparator(), separator);
        // The "-" in the table is just a mark for a separator; the action itself is expected to
        // have no text.
        QCOMPARE(action->text(), separator ? QString() : shown);
        const QKeySequence expectedKey = key.isEmpty() ? QKeySequence() : QKeySequence(QStringLiteral("Alt+") + key);
        // Qt derives the access key from the & in the text: "K&lartext neu" gives Alt+L, and a
        // caption without & gives an empty sequence. This checks the key that works, besides the
        // letter underlined.
        QCOMPARE(QKeySequence::mnemonic(action->text()), expectedKey);
        // An access key is not a shortcut: no entry may react to a key combination while its menu
        // is closed.
        QVERIFY(action->shortcuts().isEmpty());

        // The declared element is the entry shown.
        TMenuItem* item = FindItem(form.Menu_Main->Items(), name);
        QVERIFY(item);
        QCOMPARE(item->Action(), action);
    }

    // menuEntry() proves that each listed entry is there, but would not notice an extra one.
    // Comparing the counts closes that gap: the table gives 10, 5, 5, 4 and 1 entries for the five
    // menus, with the rows at position -1 left out.
    void menuTreeHoldsNothingElse()
    {
        TF_Vexaro form;
        const QList<QAction*> menus = form.menuBar()->actions();
        QCOMPARE(menus.size(), 5);
        for (int m = 0; m < menus.size(); ++m) {
            const auto entries = std::count_if(std::begin(MenuTree), std::end(MenuTree),
                                               [m](const MenuRow& row) { return row.Menu == m && row.Position >= 0; });
            QVERIFY(menus[m]->menu());
            QCOMPARE(menus[m]->menu()->actions().size(), qsizetype(entries));
        }
    }

    void assignAccessKeys_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty menu") << QStringList() << QStringList();
        // The keys are given out in list order: "Abc" takes A, "Abd" finds A taken and gets B, and
        // "Abe" finds both taken and gets E.
        QTest::newRow("earliest free character") << QStringList{"Abc", "Abd", "Abe"}
                                                 << QStringList{"&Abc", "A&bd", "Ab&e"};
        // The marks already present are collected before any key is computed. A and B are thus
        // gone although they stand further down, and "Abc" is left with C.
        QTest::newRow("explicit keys are taken first")
            << QStringList{"Abc", "&Apfel", "x&Bc"} << QStringList{"Ab&c", "&Apfel", "x&Bc"};
        // The explicit B is reserved first, "a" takes A, and "A" has no other character to offer,
        // so it stays unmarked. "Bc" then falls back to C.
        QTest::newRow("case-insensitive") << QStringList{"a", "A", "&b", "Bc"} << QStringList{"&a", "A", "&b", "B&c"};
        QTest::newRow("first occurrence underlined") << QStringList{"&A", "banana"} << QStringList{"&A", "&banana"};
        QTest::newRow("digits count") << QStringList{"Ab", "ab", "b2"} << QStringList{"&Ab", "a&b", "b&2"};
        QTest::newRow("only A-Z, a-z and 0-9") << QStringList{"Öl ä.", "ÄÖ Ü!"} << QStringList{"Ö&l ä.", "ÄÖ Ü!"};
        // A doubled & neither marks a key nor reserves one: B stays free in the first caption, so
        // the second one can take it.
        QTest::newRow("&& is a literal ampersand")
            << QStringList{"A&&B", "Bx"} << QStringList{"&A&&B", "&Bx"};
        QTest::newRow("no free character: none") << QStringList{"ab", "ba", "ab"} << QStringList{"&ab", "&ba", "ab"};
        QTest::newRow("separators get none") << QStringList{"-", "x-", "-"} << QStringList{"-", "&x-", "-"};
        // Explicit and computed keys mixed, as in the real menu. "Codiertext Öffnen..." loses C to
        // the explicit mark and O to "Codetext neu", which leaves D.
        QTest::newRow("menu Datei")
            << QStringList{"Klartext neu",        "Codetext neu", "-",
                           "Klartext Öffnen...",  "Codiertext Öffnen...", "-",
                           "&Klartext Speichern...", "&Codiertext Speichern...", "-", "&Beenden"}
            << QStringList{"K&lartext neu",       "C&odetext neu", "-",
                           "Kl&artext Öffnen...", "Co&diertext Öffnen...", "-",
                           "&Klartext Speichern...", "&Codiertext Speichern...", "-", "&Beenden"};
        // D is marked explicitly, so "Decodieren" moves on to E. "?" holds no letter or digit and
        // gets no key.
        QTest::newRow("menu bar") << QStringList{"&Datei", "Codieren", "Decodieren", "Analyse", "?"}
                                  << QStringList{"&Datei", "&Codieren", "D&ecodieren", "&Analyse", "?"};
        QTest::newRow("menu Analyse") << QStringList{"Häufigkeiten", "Brechen", "Von Hand", "Zwei Texte, ein Block"}
                                      << QStringList{"&Häufigkeiten", "&Brechen", "&Von Hand", "&Zwei Texte, ein Block"};
    }

    void assignAccessKeys()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, expected);
        QCOMPARE(AssignAccessKeys(captions), expected);
    }

    void altKeyOpensMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("written");  // exchange file written by opening it
        QTest::newRow("Alt+D") << int(Qt::Key_D) << "MI_Datei" << QString();
        QTest::newRow("Alt+C") << int(Qt::Key_C) << "MI_Codieren" << "Klar.tmp";
        QTest::newRow("Alt+E") << int(Qt::Key_E) << "MI_Decodieren" << "Code.tmp";
        QTest::newRow("Alt+A") << int(Qt::Key_A) << "MI_Analyse" << QString();
    }

    void altKeyOpensMenu()
    {
        QFETCH(int, key);
        QFETCH(QString, menu);
        QFETCH(QString, written);
        // Declared before the form, so it is destroyed after it, and the folder outlives the
        // window that writes the exchange files.
        ScratchFolder scratch;
        TF_Vexaro form;
        QVERIFY(Show(form));
        form.M_Klartext->setFocus();
        QTest::keyClick(form.M_Klartext, Qt::Key(key), Qt::AltModifier);
        QMenu* opened = form.findChild<QMenu*>(menu);
        QVERIFY(opened);
        // Polls instead of checking once, as the menu may become visible only after some events
        // have been processed.
        QTRY_VERIFY(opened->isVisible());
        // Both files are checked in every row, so a file written by the wrong menu is caught too.
        // For Alt+C, Klar.tmp must exist and Code.tmp must not; with an empty name neither may
        // exist.
        for (const char* file : {"Klar.tmp", "Code.tmp"})
            QCOMPARE(QFile::exists(scratch.File(QLatin1String(file))), written == QLatin1String(file));
        // Closes the popup before the form is destroyed, so that no open menu reaches into the
        // next test.
        QTest::keyClick(opened, Qt::Key_Escape);
    }

    // Follows the key path from Alt+D to the letter in the open menu. The typed "x" sets the
    // change flag, so the discard question proves that the right entry ran, and the answer No
    // proves that it then left the text alone.
    void altDThenLChoosesKlartextNeu()
    {
        TF_Vexaro form;
        QVERIFY(Show(form));
        TypeText(form.M_Klartext, QStringLiteral("x"));
        QTest::keyClick(form.M_Klartext, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(form.MI_Datei->DropDown()->isVisible());
        // The answer must be waiting before the entry is chosen, since the question comes up while
        // that entry is being handled.
        DialogScript::Queue(Answer::Button(mrNo));
        ChooseByKey(form.MI_Datei->DropDown(), 'l');
        QCOMPARE(ShownKinds(), QStringList{"message"});
        QCOMPARE(DialogScript::Shown()[0].Text, Discard);
        QCOMPARE(Bytes(form.M_Klartext->Text()), QByteArray("x"));
    }

    // ---- Layout and look --------------------------------------------------

    void windowProperties()
    {
        TF_Vexaro form;
        QVERIFY(Show(form));
        QCOMPARE(form.objectName(), QStringLiteral("F_Vexaro"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Vexaro"));
        // Position and size include the window's frame, so the result also depends on the frame
        // that the platform draws.
        QCOMPARE(form.frameGeometry(), QRect(200, 99, 714, 408));
        // Equal minimum and maximum sizes would fix the window's size; a difference means that the
        // user can resize it.
        QVERIFY(form.minimumSize() != form.maximumSize());
        QVERIFY(form.windowFlags().testFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
        QCOMPARE(form.font().family(), QStringLiteral("arial"));
        // Qt gives -1 here for a font whose size was set in points, so this also proves that the
        // size was set in pixels and does not vary with the screen's resolution.
        QCOMPARE(form.font().pixelSize(), 13);
    }

    // Vexaro's own icon, built into the program, in each size that desktops ask for.
    void windowIcon()
    {
        TF_Vexaro form;
        QList<int> sizes;
        for (const QSize& size : form.windowIcon().availableSizes()) {
            QCOMPARE(size.height(), size.width());
            sizes << size.width();
        }
        // The order in which the icon lists its sizes is not part of the test. A size listed twice
        // would still fail, as the whole lists are compared.
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<int>{16, 32, 48, 256}));
    }

    void controlsAtLayoutPositions_data()
    {
        QTest::addColumn<QRect>("rect");  // in the client area below the menu bar
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("resolved");
        // The last two columns differ on purpose: one is the family that the control asks for, the
        // other is the one that the system really uses. The rows therefore need a machine that has
        // the Liberation fonts and maps Arial and Courier New to them.
        QTest::newRow("L_Klartext") << QRect(16, 16, 49, 16) << "Klartext:" << "arial" << "Liberation Sans";
        QTest::newRow("L_Codetext") << QRect(368, 16, 85, 16) << "Codierter Text:" << "arial" << "Liberation Sans";
        QTest::newRow("M_Klartext") << QRect(16, 40, 321, 313) << QString() << "courier new" << "Liberation Mono";
        QTest::newRow("M_Codetext") << QRect(368, 40, 321, 313) << QString() << "courier new" << "Liberation Mono";
    }

    void controlsAtLayoutPositions()
    {
        QFETCH(QRect, rect);
        QFETCH(QString, caption);
        QFETCH(QString, family);
        QFETCH(QString, resolved);
        TF_Vexaro form;
        QVERIFY(Show(form));
        auto* control = form.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(control);
        QVERIFY(control->isVisible());
        QVERIFY(form.menuBar()->isVisible());
        QVERIFY(form.menuBar()->height() > 0);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added: a menu bar 20
        // pixels high at y = 0 has its bottom at 19, and the client area starts at 20.
        const QPoint clientOrigin(0, form.menuBar()->geometry().bottom() + 1);
        // A lambda, so that the position is measured anew after the window has been resized below.
        const auto placed = [&] { return QRect(control->mapTo(&form, QPoint()) - clientOrigin, control->size()); };
        QCOMPARE(placed(), rect);

        // The panes have a null caption in the table, which marks them as not being labels. A
        // caption that was empty but not null would still be compared.
        if (!caption.isNull()) {
            auto* label = qobject_cast<QLabel*>(control);
            QVERIFY(label);
            QCOMPARE(label->text(), caption);
        }
        QCOMPARE(control->font().family(), family);
        QCOMPARE(control->font().pixelSize(), 13);
        const QFontInfo info(control->font());
        QCOMPARE(info.family(), resolved);
        QCOMPARE(info.pixelSize(), 13);

        // Resizing the window leaves the controls where they are.
        form.resize(1000, 700);
        QCOMPARE(placed(), rect);
    }

    void panesWrapAndHaveNoScrollBars()
    {
        TF_Vexaro form;
        QVERIFY(Show(form));
        for (TMemo* pane : {form.M_Klartext, form.M_Codetext}) {
            QCOMPARE(pane->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QVERIFY(pane->wordWrapMode() == QTextOption::WordWrap ||
                    pane->wordWrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere);
            QCOMPARE(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QVERIFY(pane->tabChangesFocus());
            QVERIFY(!pane->isReadOnly());

            // A long line wraps at word boundaries, with nothing to scroll sideways.
            pane->LoadFromBytes(QByteArray("wort ").repeated(40).constData());
            // Lets pending resize and layout events run, so that the line count read next belongs
            // to the pane's final width.
            QApplication::processEvents();
            const QTextLayout* layout = pane->document()->firstBlock().layout();
            QVERIFY(layout->lineCount() > 1);
            // The last line is left out because it ends with the text and not with a wrap. Every
            // other line must end in the space after a word; a break inside "wort" would leave a
            // letter there.
            for (int i = 0; i + 1 < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                QCOMPARE(pane->document()->firstBlock().text().mid(line.textStart() + line.textLength() - 1, 1),
                         QStringLiteral(" "));
            }
            QCOMPARE(pane->horizontalScrollBar()->maximum(), 0);

            // Without scroll bars the view still follows the caret down.
            pane->LoadFromBytes(QByteArray("Zeile\r\n").repeated(100).constData());
            pane->setFocus();
            QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
            QVERIFY(pane->verticalScrollBar()->value() > 0);
            // The caret's rectangle is given in viewport coordinates, so a bottom edge within the
            // viewport's height means that the last line is fully in view at its lower end.
            QVERIFY(pane->cursorRect().bottom() <= pane->viewport()->height());
        }
    }

    void tabMovesFocusFromKlartextToCodetext()
    {
        TF_Vexaro form;
        QVERIFY(Show(form));
        // Exposure is not enough here: a widget has the keyboard focus only while its window is
        // the active one, and the hasFocus() checks below would otherwise time out.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.M_Klartext->setFocus();
        QTRY_VERIFY(form.M_Klartext->hasFocus());
        QTest::keyClick(form.M_Klartext, Qt::Key_Tab);
        QTRY_VERIFY(form.M_Codetext->hasFocus());
        // Tab must do nothing but move the focus: no tab character in the text, and no change flag
        // from it.
        QCOMPARE(Bytes(form.M_Klartext->Text()), QByteArray());
        QVERIFY(!form.IsKlarGeaendert());
    }

    // A screen reader tells the panes apart: each is named by its label, and
    // the label is the one that labels it.
    void panesAreNamedByTheirLabels()
    {
        TF_Vexaro form;
        QVERIFY(Show(form));
        // The first element names std::pair and the second takes its type from that, so both
        // elements must hold the same pointer types.
        for (auto [pane, label] : {std::pair{form.M_Klartext, form.L_Klartext}, {form.M_Codetext, form.L_Codetext}}) {
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(pane);
            QVERIFY(read);
            QCOMPARE(read->role(), QAccessible::EditableText);
            QCOMPARE(read->text(QAccessible::Name), label->text());
            const auto labels = read->relations(QAccessible::Label);
            // Exactly one label: a second one, or none, would leave a screen reader with a wrong
            // or missing name.
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.front().first->object(), label);
        }
    }

    // ---- Change flags -----------------------------------------------------

    void flagsStartFalse()
    {
        TF_Vexaro form;
        QVERIFY(!form.IsKlarGeaendert());
        QVERIFY(!form.IsCodeGeaendert());
        QVERIFY(Show(form));
        QVERIFY(!form.IsKlarGeaendert());
        QVERIFY(!form.IsCodeGeaendert());
        QVERIFY(form.M_Klartext->Text().empty());
        QVERIFY(form.M_Codetext->Text().empty());
    }

    void typingSetsOnlyThatPanesFlag_data()
    {
        QTest::addColumn<bool>("klar");
        QTest::newRow("M_Klartext") << true;
        QTest::newRow("M_Codetext") << false;
    }

    void typingSetsOnlyThatPanesFlag()
    {
        // One test serves both panes: klar picks the pane to type into, and the other pane's flag
        // must always have the opposite value.
        QFETCH(bool, klar);
        TF_Vexaro form;
        QVERIFY(Show(form));
        TMemo* pane = klar ? form.M_Klartext : form.M_Codetext;
        TypeText(pane, QStringLiteral("ab"));
        QCOMPARE(form.IsKlarGeaendert(), klar);
        QCOMPARE(form.IsCodeGeaendert(), !klar);

        // Deleting back to the empty text leaves the flag set.
        QTest::keyClick(pane, Qt::Key_Backspace);
        QTest::keyClick(pane, Qt::Key_Backspace);
        QVERIFY(pane->Text().empty());
        QCOMPARE(form.IsKlarGeaendert(), klar);
        QCOMPARE(form.IsCodeGeaendert(), !klar);

        // Loading the same (empty) text into the other pane changes nothing;
        // loading a different one sets its flag.
        TMemo* other = klar ? form.M_Codetext : form.M_Klartext;
        other->LoadFromBytes("");
        QVERIFY(!(klar ? form.IsCodeGeaendert() : form.IsKlarGeaendert()));
        other->LoadFromBytes("neu");
        QVERIFY(klar ? form.IsCodeGeaendert() : form.IsKlarGeaendert());
    }

    void loadingRaisesChangeOnlyForADifferentText_data()
    {
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<int>("changes");
        QTest::newRow("empty -> text") << QByteArray() << QByteArray("abc") << 1;
        QTest::newRow("different text") << QByteArray("abc") << QByteArray("abd") << 1;
        QTest::newRow("text -> empty") << QByteArray("abc") << QByteArray() << 1;
        QTest::newRow("line break added") << QByteArray("a") << QByteArray("a\r\n") << 1;
        QTest::newRow("same text") << QByteArray("abc") << QByteArray("abc") << 0;
        // The comparison is made after line breaks have been normalised: "a\nb" becomes "a\r\nb",
        // which is what the pane already holds.
        QTest::newRow("same after line-break rule") << QByteArray("a\r\nb") << QByteArray("a\nb") << 0;
        // The length is passed because a plain literal would end at the 0 byte. All 7 bytes go in,
        // and only the "abc" before the 0 counts in the comparison.
        QTest::newRow("same up to the 0 byte") << QByteArray("abc") << QByteArray("abc\0def", 7) << 0;
        QTest::newRow("empty, 0 byte first") << QByteArray() << QByteArray("\0abc", 4) << 0;
    }

    void loadingRaisesChangeOnlyForADifferentText()
    {
        QFETCH(QByteArray, shown);
        QFETCH(QByteArray, loaded);
        QFETCH(int, changes);
        CountedMemo m;
        m.memo.LoadFromBytes(View(shown));
        // Loading the starting text may itself have raised a change, which must not be counted.
        m.changes = 0;
        m.memo.LoadFromBytes(View(loaded));
        QCOMPARE(m.changes, changes);
    }

    // The counterpart to the row "text -> empty" above: loading an empty text over "abc" raises a
    // change, while Clear() reaches the same empty pane silently. Swapping one for the other would
    // alter the change flags.
    void clearRaisesNoChange()
    {
        CountedMemo m;
        m.memo.LoadFromBytes("abc");
        m.changes = 0;
        m.memo.Clear();
        QCOMPARE(m.changes, 0);
        QVERIFY(m.memo.Text().empty());
    }

    void userEdits_data()
    {
        QTest::addColumn<QByteArray>("initial");  // caret at its end
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("typing") << QByteArray("ab") << "type x" << true << QByteArray("abx");
        QTest::newRow("Backspace") << QByteArray("ab") << "backspace" << true << QByteArray("a");
        QTest::newRow("Delete") << QByteArray("ab") << "home delete" << true << QByteArray("b");
        QTest::newRow("Return") << QByteArray("ab") << "return" << true << QByteArray("ab\r\n");
        QTest::newRow("Shift+Return") << QByteArray("ab") << "shift return" << true << QByteArray("ab\r\n");
        QTest::newRow("Return inside") << QByteArray("ab") << "left return" << true << QByteArray("a\r\nb");
        QTest::newRow("paste") << QByteArray("ab") << "paste" << true << QByteArray("abxy");
        QTest::newRow("cut") << QByteArray("ab") << "cut" << true << QByteArray();
        QTest::newRow("copy") << QByteArray("ab") << "copy" << false << QByteArray("ab");
        QTest::newRow("caret moves") << QByteArray("ab\r\ncd") << "move" << false << QByteArray("ab\r\ncd");
    }

    void userEdits()
    {
        QFETCH(QByteArray, initial);
        QFETCH(QString, edit);
        QFETCH(bool, changes);
        QFETCH(QByteArray, expected);
        CountedMemo m;
        QVERIFY(Show(m.memo));
        m.memo.LoadFromBytes(View(initial));
        m.memo.moveCursor(QTextCursor::End);
        m.changes = 0;
        // Serves two purposes: it is the text for the paste row, and it differs from "ab", so the
        // clipboard checks in the cut and copy rows prove that the pane really wrote there.
        QGuiApplication::clipboard()->setText(QStringLiteral("xy"));

        TMemo* w = &m.memo;
        if (edit == QLatin1String("type x")) {
            QTest::keyClick(w, Qt::Key_X);
        } else if (edit == QLatin1String("backspace")) {
            QTest::keyClick(w, Qt::Key_Backspace);
        } else if (edit == QLatin1String("home delete")) {
            // The caret starts at the end, where Delete would have nothing to remove. Home takes
            // it to the front, so "a" goes and "b" stays.
            QTest::keyClick(w, Qt::Key_Home);
            QTest::keyClick(w, Qt::Key_Delete);
        } else if (edit == QLatin1String("return")) {
            QTest::keyClick(w, Qt::Key_Return);
        } else if (edit == QLatin1String("shift return")) {
            QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier);
        } else if (edit == QLatin1String("left return")) {
            QTest::keyClick(w, Qt::Key_Left);
            QTest::keyClick(w, Qt::Key_Return);
        } else if (edit == QLatin1String("paste")) {
            QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        } else if (edit == QLatin1String("cut")) {
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
        } else if (edit == QLatin1String("copy")) {
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
        } else if (edit == QLatin1String("move")) {
            for (Qt::Key key : {Qt::Key_Up, Qt::Key_Home, Qt::Key_Right, Qt::Key_Down, Qt::Key_End})
                QTest::keyClick(w, key);
            // Ends with a selection, since selecting text must not count as a change any more than
            // moving the caret does.
            QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier);
        } else {
            QFAIL("unknown edit");
        }
        // Checks whether a change was raised at all and leaves the number open, as one user action
        // may raise more than one.
        QCOMPARE(m.changes > 0, changes);
        QCOMPARE(Bytes(m.memo.Text()), expected);
        // A line break is always a new paragraph, never a line separator.
        QVERIFY(!m.memo.document()->toRawText().contains(QChar::LineSeparator));
    }

    // ---- Texts ------------------------------------------------------------

    void everyByteButZeroSurvives()
    {
        QByteArray all;
        QByteArray expected;
        // Starts at 1 because a 0 byte would end the text. In ascending order LF (10) and CR (13)
        // are not neighbours, so each counts as a break of its own and becomes CR LF.
        for (int b = 1; b < 256; ++b) {
            all += char(b);
            expected += (b == '\r' || b == '\n') ? QByteArray("\r\n") : QByteArray(1, char(b));
        }
        TMemo memo(nullptr);
        memo.LoadFromBytes(View(all));
        QCOMPARE(Bytes(memo.Text()), expected);
        // Shown as Windows-1252, the undefined bytes as the C1 controls.
        const QString shown = memo.document()->toRawText();
        QVERIFY(shown.contains(QChar(0x20AC)));  // 0x80
        QVERIFY(shown.contains(QChar(0x0153)));  // 0x9C
        // Windows-1252 assigns no character to these five bytes. Each must appear as the code
        // point of the same number, or it could not be turned back into its byte.
        for (char16_t undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            QVERIFY(shown.contains(QChar(undefined)));
    }

    void lineBreaksAndZeroByte_data()
    {
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
        QTest::newRow("CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
        QTest::newRow("LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
        // Only CR directly followed by LF is one break. In the opposite order the two characters
        // are separate, which gives an empty line between "a" and "b".
        QTest::newRow("LF CR: two") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
        // The first CR stands alone and the second pairs with the LF, so there are two breaks and
        // not three.
        QTest::newRow("CR CR LF: two") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
        QTest::newRow("at the ends") << QByteArray("\na\r") << QByteArray("\r\na\r\n");
        QTest::newRow("0 byte ends the text") << QByteArray("ab\0cd", 5) << QByteArray("ab");
        QTest::newRow("0 byte first") << QByteArray("\0ab", 3) << QByteArray();
    }

    void lineBreaksAndZeroByte()
    {
        QFETCH(QByteArray, loaded);
        QFETCH(QByteArray, expected);
        TMemo memo(nullptr);
        memo.LoadFromBytes(View(loaded));
        QCOMPARE(Bytes(memo.Text()), expected);
    }

    void textEnteringAPane_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("typed");  // typed and composed too; false: only pasted
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("umlauts") << "äöüß" << true << QByteArray("\xE4\xF6\xFC\xDF");
        QTest::newRow("euro sign") << "€" << true << QByteArray("\x80");
        // The literal is split because a hexadecimal escape takes in all hex digits that follow:
        // "\xA0b" would be read as one escape with the digits A0b.
        QTest::newRow("no-break space") << "a\u00A0b" << true << QByteArray("a\xA0" "b");
        QTest::newRow("l with stroke") << "ł" << true << QByteArray("?");
        // Only œ has a place in Windows-1252, at 0x9C. The other three characters become one "?"
        // each, so the number of characters stays the same.
        QTest::newRow("mixed") << "aœłΩ中b" << true << QByteArray("a\x9C???b");
        QTest::newRow("emoji: one ?") << "x\U0001F600y" << true << QByteArray("x?y");
        QTest::newRow("pasted CR LF") << "a\r\nb" << false << QByteArray("a\r\nb");
        QTest::newRow("pasted CR") << "a\rb" << false << QByteArray("a\r\nb");
        QTest::newRow("pasted LF CR") << "a\n\rb" << false << QByteArray("a\r\n\r\nb");
        QTest::newRow("pasted line separator") << "a\u2028b" << false << QByteArray("a\r\nb");
        // Given with its length, so that the 0 becomes part of the string and does not end it
        // early.
        QTest::newRow("pasted 0 ends it") << QString::fromUtf16(u"ab\0cd", 5) << false << QByteArray("ab");
    }

    // Typed or pasted, the pane shows exactly what Text() gives.
    void textEnteringAPane()
    {
        QFETCH(QString, entered);
        QFETCH(bool, typed);
        QFETCH(QByteArray, expected);
        QString expectedShown;
        {
            // A second pane turns the expected bytes into the text they are shown as. The
            // comparisons below thus prove that a replaced character is already a "?" on the
            // screen, and not just in what Text() returns.
            TMemo decoder(nullptr);
            decoder.LoadFromBytes(View(expected));
            expectedShown = decoder.toPlainText();
        }

        CountedMemo pasted;
        QVERIFY(Show(pasted.memo));
        Paste(&pasted.memo, entered);
        QCOMPARE(Bytes(pasted.memo.Text()), expected);
        QCOMPARE(pasted.memo.toPlainText(), expectedShown);
        QVERIFY(pasted.changes > 0);

        // A line break or a 0 is not entered as a character by typing, so those rows stop after
        // the paste.
        if (typed) {
            CountedMemo typing;
            QVERIFY(Show(typing.memo));
            TypeCodePoints(&typing.memo, entered);
            QCOMPARE(Bytes(typing.memo.Text()), expected);
            QCOMPARE(typing.memo.toPlainText(), expectedShown);
            QVERIFY(typing.changes > 0);

            // Committed by an input method (compose key, IME) as a whole.
            CountedMemo composed;
            QVERIFY(Show(composed.memo));
            // The whole string arrives in a single event here, unlike the typing above, so the
            // conversion must handle several characters at once and not just one per event.
            QInputMethodEvent commit;
            commit.setCommitString(entered);
            QCoreApplication::sendEvent(&composed.memo, &commit);
            QCOMPARE(Bytes(composed.memo.Text()), expected);
            QCOMPARE(composed.memo.toPlainText(), expectedShown);
            QVERIFY(composed.changes > 0);
        }
    }

    void pasteIntoTheWindowSetsTheFlag()
    {
        TF_Vexaro form;
        QVERIFY(Show(form));
        Paste(form.M_Codetext, QStringLiteral("Grüße"));
        QVERIFY(form.IsCodeGeaendert());
        QVERIFY(!form.IsKlarGeaendert());
        // The literal is split before "e", which is a hex digit and would otherwise be read as
        // part of the escape.
        QCOMPARE(Bytes(form.M_Codetext->Text()), QByteArray("Gr\xFC\xDF" "e"));
    }

    // ---- Discard question -------------------------------------------------

    void discardQuestion_data()
    {
        QTest::addColumn<bool>("klar");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("discarded");
        QTest::newRow("Klartext neu, Yes") << true << int(BoxAnswer::Yes) << true;
        QTest::newRow("Klartext neu, Return") << true << int(BoxAnswer::Return) << true;
        QTest::newRow("Klartext neu, No") << true << int(BoxAnswer::No) << false;
        QTest::newRow("Klartext neu, Esc") << true << int(BoxAnswer::Escape) << false;
        QTest::newRow("Klartext neu, close box") << true << int(BoxAnswer::CloseBox) << false;
        QTest::newRow("Codetext neu, Yes") << false << int(BoxAnswer::Yes) << true;
        QTest::newRow("Codetext neu, No") << false << int(BoxAnswer::No) << false;
    }

    // The real question: its buttons, default button and icon, and how each
    // way of answering it is taken.
    void discardQuestion()
    {
        QFETCH(bool, klar);
        QFETCH(int, answer);
        QFETCH(bool, discarded);
        UseRealDialogs({TDialogKind::Message});
        TF_Vexaro form;
        QVERIFY(Show(form));
        // Both panes get a text and a set flag, so the checks at the end can show that the answer
        // touches just the pane that was asked about.
        TypeText(form.M_Klartext, QStringLiteral("Klar"));
        TypeText(form.M_Codetext, QStringLiteral("Code"));

        BoxSeen seen;
        ArmAnswer(&seen, BoxAnswer(answer));
        QMenu* menu = OpenMenu(form.menuBar(), form.MI_Datei->DropDown());
        // These are the access keys computed for "K&lartext neu" and "C&odetext neu"; a change to
        // the captions in that menu can move them.
        ChooseByKey(menu, klar ? 'l' : 'o');
        QVERIFY(Failures().isEmpty());
        QVERIFY(seen.Shown);
        QCOMPARE(seen.Title, QStringLiteral("Confirm"));
        QCOMPARE(seen.Text, Discard);
        if (BoxAnswer(answer) != BoxAnswer::CloseBox) {
            QCOMPARE(seen.Icon, int(QMessageBox::Question));
            QStringList buttons = seen.Buttons;
            // The order of the buttons differs between platforms, so they are sorted before they
            // are compared.
            buttons.sort();
            QCOMPARE(buttons, (QStringList{"&No", "&Yes"}));
            QCOMPARE(seen.DefaultButton, QStringLiteral("&Yes"));
        }

        // A pane is emptied only if it was the one chosen and the answer was yes. For "Klartext
        // neu, Yes" that gives an empty plain text with its flag cleared, while "Code" stays with
        // its flag set. After No or Esc both texts and both flags remain.
        const QByteArray klarText = klar && discarded ? QByteArray() : QByteArray("Klar");
        const QByteArray codeText = !klar && discarded ? QByteArray() : QByteArray("Code");
        QCOMPARE(Bytes(form.M_Klartext->Text()), klarText);
        QCOMPARE(Bytes(form.M_Codetext->Text()), codeText);
        QCOMPARE(form.IsKlarGeaendert(), !(klar && discarded));
        QCOMPARE(form.IsCodeGeaendert(), !(!klar && discarded));
    }

    void noQuestionWhenUnchanged_data()
    {
        QTest::addColumn<char>("key");
        QTest::newRow("Klartext neu") << 'l';
        QTest::newRow("Codetext neu") << 'o';
    }

    void noQuestionWhenUnchanged()
    {
        QFETCH(char, key);
        TF_Vexaro form;
        QVERIFY(Show(form));
        // No answer is queued, as no dialog may come up. One that did would appear in
        // ShownKinds().
        ChooseByKey(OpenMenu(form.menuBar(), form.MI_Datei->DropDown()), key);
        QCOMPARE(ShownKinds(), QStringList());
        QVERIFY(!form.IsKlarGeaendert());
        QVERIFY(!form.IsCodeGeaendert());
    }

    // ---- Message boxes ----------------------------------------------------

    void messageBoxes_data()
    {
        QTest::addColumn<int>("type");
        // The buttons are a set of bits combined with |, and the row passes them as a plain
        // number.
        QTest::addColumn<unsigned>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("shown");  // sorted
        QTest::addColumn<QString>("standard");   // the default button
        QTest::addColumn<int>("escape");         // what Esc gives
        QTest::newRow("warning, OK") << int(TMsgDlgType::mtWarning) << unsigned(mbOK) << int(QMessageBox::Warning)
                                     << "Warning" << QStringList{"OK"} << "OK" << int(mrOk);
        QTest::newRow("error, OK Cancel") << int(TMsgDlgType::mtError) << unsigned(mbOK | mbCancel)
                                          << int(QMessageBox::Critical) << "Error" << QStringList{"Cancel", "OK"}
                                          << "OK" << int(mrCancel);
        QTest::newRow("information, OK") << int(TMsgDlgType::mtInformation) << unsigned(mbOK)
                                         << int(QMessageBox::Information) << "Information" << QStringList{"OK"} << "OK"
                                         << int(mrOk);
        QTest::newRow("confirmation, Yes No") << int(TMsgDlgType::mtConfirmation) << unsigned(mbYes | mbNo)
                                              << int(QMessageBox::Question) << "Confirm" << QStringList{"&No", "&Yes"}
                                              << "&Yes" << int(mrNo);
        QTest::newRow("confirmation, Yes No Cancel")
            << int(TMsgDlgType::mtConfirmation) << unsigned(mbYes | mbNo | mbCancel) << int(QMessageBox::Question)
            << "Confirm" << QStringList{"&No", "&Yes", "Cancel"} << "&Yes" << int(mrCancel);
    }

    // The real boxes: icon, title, buttons and default button by type; Esc
    // gives Cancel, else No, else OK. A scripted box that finds no answer
    // answers the same.
    void messageBoxes()
    {
        QFETCH(int, type);
        QFETCH(unsigned, buttons);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QStringList, shown);
        QFETCH(QString, standard);
        QFETCH(int, escape);
        UseRealDialogs({TDialogKind::Message});
        BoxSeen seen;
        // With an empty caption and the Esc key, the box itself decides what the answer is, which
        // is the point of this test.
        AnswerBox(&seen, {}, Qt::Key_Escape);
        QCOMPARE(int(MessageDlg(QStringLiteral("Text"), TMsgDlgType(type), buttons)), escape);
        QCOMPARE(seen.Icon, icon);
        QCOMPARE(seen.Title, title);
        seen.Buttons.sort();
        QCOMPARE(seen.Buttons, shown);
        QCOMPARE(seen.DefaultButton, standard);

        QStringList unexpected;
        // From here on the script stands in for the real boxes. Nothing is queued, so the same
        // call must give the Esc result without any user, and must report itself exactly once.
        DialogScript::Arm([&](const QString& what) { unexpected << what; });
        QCOMPARE(int(MessageDlg(QStringLiteral("Text"), TMsgDlgType(type), buttons)), escape);
        QCOMPARE(unexpected.size(), 1);
        QVERIFY2(unexpected[0].contains(title), qPrintable(unexpected[0]));
    }

    // Each scripted dialog takes the next answer. One that finds none, one
    // for another kind of dialog, or a button that the box does not have, is
    // reported and answered as backing out; the answer stays queued.
    void scriptedAnswers()
    {
        QStringList unexpected;
        DialogScript::Arm([&](const QString& what) { unexpected << what; });
        // Queued for the wrong kind of dialog on purpose: the message box that comes next must
        // leave it alone, so that the InputQuery() call further down still finds it.
        DialogScript::Queue(Answer::Prompt(QString(256, QLatin1Char('x'))));
        QCOMPARE(MessageDlg(Discard, TMsgDlgType::mtConfirmation, mbYes | mbNo), mrNo);
        QCOMPARE(unexpected.size(), 1);
        QCOMPARE(unexpected[0], QStringLiteral("unexpected message \"Confirm\": \"Änderungen verwerfen?\" [Yes,No] "
                                               "(next queued: prompt answered OK with \"%1\")")
                                    .arg(QString(256, QLatin1Char('x'))));
        QString value = QStringLiteral("3");
        // Takes the prompt answer that the message box left in the queue. Its 256 characters are
        // cut to 255, the limit of the input field.
        QVERIFY(InputQuery(QStringLiteral("Titel"), QStringLiteral("Frage"), value));
        QCOMPARE(value, QString(255, QLatin1Char('x')));  // as much as the field takes

        DialogScript::Queue({Answer::Button(mrYes), Answer::PromptCancel()});
        // The next answer is Yes, but this box has just an OK button. It is reported and answered
        // with OK, and Yes stays at the head of the queue.
        QCOMPARE(MessageDlg(QStringLiteral("Info"), TMsgDlgType::mtInformation, mbOK), mrOk);
        QCOMPARE(unexpected.size(), 2);
        DialogScript::Queue(Answer::Button(mrOk));  // behind the Yes still queued
        // The queue now holds Yes, the cancelled prompt and OK, and the next three dialogs take
        // them in that order without a new report.
        QCOMPARE(MessageDlg(QStringLiteral("Frage"), TMsgDlgType::mtConfirmation, mbYes | mbNo), mrYes);
        QVERIFY(!InputQuery(QStringLiteral("Titel"), QStringLiteral("Frage"), value));
        // A cancelled prompt leaves the caller's value as it was.
        QCOMPARE(value, QString(255, QLatin1Char('x')));
        QCOMPARE(MessageDlg(QStringLiteral("Info"), TMsgDlgType::mtInformation, mbOK), mrOk);

        ErrorDisplay::ShowException(QStringLiteral("Kaputt"));
        QCOMPARE(unexpected.size(), 3);
        // The queue is empty by now, so the error is reported as well. The message got its period
        // before it was shown, and the title comes from the name of this executable.
        QVERIFY2(unexpected[2].startsWith(QStringLiteral("unexpected error \"test_window\": \"Kaputt.\"")),
                 qPrintable(unexpected[2]));
        // All seven dialogs are listed in the order they came up, whether or not they found a
        // fitting answer.
        QCOMPARE(ShownKinds(), (QStringList{"message", "prompt", "message", "message", "prompt", "message", "error"}));
        QVERIFY(DialogScript::Unused().isEmpty());
    }

    // ---- About ------------------------------------------------------------

    // The real box shows the lone CR as a line break.
    void about()
    {
        UseRealDialogs({TDialogKind::Message});
        TF_Vexaro form;
        QVERIFY(Show(form));
        BoxSeen seen;
        int labelLines = 0;
        // Runs while the box is open, which is the one time when its label can be measured; the
        // answer is armed after that.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            // The object name that Qt gives to the text label inside a QMessageBox. If the label
            // is not found, labelLines stays 0 and the check at the end fails.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                labelLines = qRound(double(label->sizeHint().height()) / label->fontMetrics().lineSpacing());
            AnswerBox(&seen, QStringLiteral("OK"));  // answers this very box at the next tick
        });
        ChooseByKey(OpenMenu(form.menuBar(), form.MI_Fragezeichen->DropDown()), 'a');
        QVERIFY(Failures().isEmpty());
        QVERIFY(seen.Shown);
        QCOMPARE(seen.Title, QStringLiteral("Information"));
        QCOMPARE(seen.Icon, int(QMessageBox::Information));
        QCOMPARE(seen.Buttons, QStringList{"OK"});
        QVERIFY2(seen.Text.startsWith(QStringLiteral("Vexaro\rVersion 1.0")), qPrintable(seen.Text));
        QCOMPARE(seen.Text.count(QLatin1Char('\r')), 1);
        QVERIFY(!seen.Text.contains(QLatin1Char('\n')));
        QCOMPARE(labelLines, 2);
        QVERIFY(!form.IsKlarGeaendert());
    }

    // ---- Default error display --------------------------------------------

    void withPeriod_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // The last character decides: a period is added if its code is above that of ".", which is
        // 0x2E. "!" (0x21), ")" (0x29), "," (0x2C) and "-" (0x2D) get none, while "/" (0x2F), ":"
        // (0x3A) and "?" (0x3F) do. The rows "quote" and "umlaut" end in the letter e, so they get
        // one like any other word.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("letter") << "abc" << "abc.";
        QTest::newRow("digit") << "Zeile 3" << "Zeile 3.";
        QTest::newRow("quote") << "'x' is not a valid integer value" << "'x' is not a valid integer value.";
        QTest::newRow("period") << "abc." << "abc.";
        QTest::newRow("exclamation mark") << "abc!" << "abc!";
        QTest::newRow("comma") << "abc," << "abc,";
        QTest::newRow("hyphen") << "abc-" << "abc-";
        QTest::newRow("parenthesis") << "abc)" << "abc)";
        QTest::newRow("blank") << "abc " << "abc ";
        QTest::newRow("line break") << "abc\n" << "abc\n";
        QTest::newRow("question mark is above .") << "abc?" << "abc?.";
        QTest::newRow("slash is above .") << "abc/" << "abc/.";
        QTest::newRow("colon") << "abc:" << "abc:.";
        QTest::newRow("umlaut") << "Größe" << "Größe.";
    }

    void withPeriod()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(ErrorDisplay::WithPeriod(message), expected);
    }

    void titleFromExeName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder cut off") << "/usr/bin/Vexaro" << "Vexaro";
        QTest::newRow("rest lower-cased") << "VEXARO.EXE" << "Vexaro";
        QTest::newRow("first character unchanged") << "/opt/vEXARO" << "vexaro";
        // The folder must be removed before the dot is looked for. The other way round, the cut
        // would fall inside "/a.b".
        QTest::newRow("dot in the folder ignored") << "/a.b/vexaro.tar.gz" << "vexaro";
        QTest::newRow("from the first dot") << "/x/Vexaro.1.2" << "Vexaro";
        // Lower-casing covers letters beyond ASCII, and the first letter keeps its case here too.
        QTest::newRow("non-ASCII") << "/x/ÄRGER.exe" << "Ärger";
        QTest::newRow("one character") << "x" << "x";
        QTest::newRow("empty") << "" << "";
        // The first dot is also the first character, so nothing is left of the name.
        QTest::newRow("only an extension") << "/x/.vexaro" << "";
    }

    void titleFromExeName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(ErrorDisplay::TitleFromExeName(path), expected);
    }

    // The real stop box.
    void errorBoxAndTheProgramGoesOn()
    {
        UseRealDialogs({TDialogKind::Error});
        BoxSeen seen;
        AnswerBox(&seen, QStringLiteral("OK"));
        // Shows that the handler really ran up to its throw. That the line after HandleEvent() is
        // reached at all shows that the exception did not get out.
        bool ran = false;
        ErrorDisplay::HandleEvent([&] {
            ran = true;
            throw EConvertError("'zwei' is not a valid integer value");
        });
        QVERIFY(ran);
        QVERIFY(Failures().isEmpty());
        QVERIFY(seen.Shown);
        QCOMPARE(seen.Icon, int(QMessageBox::Critical));
        QCOMPARE(seen.Title, QStringLiteral("test_window"));  // this executable: test_Window
        QCOMPARE(seen.Text, QStringLiteral("'zwei' is not a valid integer value."));
        QCOMPARE(seen.Buttons, QStringList{"OK"});
    }

    // Handlers that Qt calls run through the error display too: nothing
    // crosses the event loop, and the window goes on working.
    void errorsOfEventHandlers_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("pane change") << "pane";
        QTest::newRow("menu entry") << "entry";
        QTest::newRow("menu opening") << "opening";
    }

    void errorsOfEventHandlers()
    {
        QFETCH(QString, where);
        TF_Vexaro form;
        QVERIFY(Show(form));
        // A standard exception and not one of the program's own types, so the display must also
        // cope with those.
        const auto fail = [] { throw std::runtime_error("Kaputt"); };
        DialogScript::Queue(Answer::ErrorOk());
        if (where == QLatin1String("pane")) {
            form.M_Klartext->OnChange = fail;
            TypeText(form.M_Klartext, QStringLiteral("x"));
            // The handler is called after the edit, so its error does not take back the character
            // typed.
            QCOMPARE(Bytes(form.M_Klartext->Text()), QByteArray("x"));
        } else if (where == QLatin1String("entry")) {
            form.MI_About->OnClick = fail;
            ChooseByKey(OpenMenu(form.menuBar(), form.MI_Fragezeichen->DropDown()), 'a');
        } else {
            // A menu's OnClick runs when the menu opens, before any entry is chosen, so opening it
            // is enough to raise the error. The menu still opens and has to be closed again.
            form.MI_Codieren->OnClick = fail;
            QMenu* menu = OpenMenu(form.menuBar(), form.MI_Codieren->DropDown());
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        QCOMPARE(ShownKinds(), QStringList{"error"});
        QCOMPARE(DialogScript::Shown()[0].Text, QStringLiteral("Kaputt."));
        QVERIFY(form.isVisible());
        // The other pane still has its own handler, so typing there shows that the window works on
        // after the error.
        TypeText(form.M_Codetext, QStringLiteral("weiter"));
        QCOMPARE(Bytes(form.M_Codetext->Text()), QByteArray("weiter"));
    }

    // ---- Closing ----------------------------------------------------------

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("changed");  // the pane typed into, if any
        QTest::addColumn<int>("answer");       // -1: no question expected
        QTest::addColumn<bool>("closed");
        const int none = -1;
        const int yes = int(mrYes);
        const int no = int(mrNo);
        // Every way of closing gets the same three rows. The two rows after the loop add the
        // opposite answers for two of the ways.
        for (const char* how : {"close()", "window system", "Beenden"}) {
            const QString h = QString::fromLatin1(how);
            QTest::addRow("%s, unchanged", how) << h << QString() << none << true;
            QTest::addRow("%s, Klartext changed, No", how) << h << "M_Klartext" << no << false;
            QTest::addRow("%s, Codetext changed, Yes", how) << h << "M_Codetext" << yes << true;
        }
        QTest::newRow("close(), Klartext changed, Yes") << "close()" << "M_Klartext" << yes << true;
        QTest::newRow("Beenden, Codetext changed, No") << "Beenden" << "M_Codetext" << no << false;
    }

    void closing()
    {
        QFETCH(QString, how);
        QFETCH(QString, changed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        TF_Vexaro form;
        QVERIFY(Show(form));
        // Null if no pane is typed into. The checks at the end use the pane when the window stays
        // open, so a row with closed = false must name one.
        TMemo* pane = changed.isEmpty() ? nullptr : form.findChild<TMemo*>(changed);
        if (pane)
            TypeText(pane, QStringLiteral("ungesichert"));

        if (answer >= 0)
            DialogScript::Queue(Answer::Button(TModalResult(answer)));

        // Three routes to the same question: the widget's own close(), a close of the underlying
        // window as the desktop would request it, and the menu entry with its access key B.
        if (how == QLatin1String("close()"))
            form.close();
        else if (how == QLatin1String("window system"))
            form.windowHandle()->close();
        else
            ChooseByKey(OpenMenu(form.menuBar(), form.MI_Datei->DropDown()), 'b');
        // Lets closing finish if part of it is still waiting in the event queue, before the
        // window's state is checked.
        QApplication::processEvents();

        QCOMPARE(ShownKinds(), answer < 0 ? QStringList() : QStringList{"message"});
        if (answer >= 0) {
            QCOMPARE(DialogScript::Shown()[0].Title, QStringLiteral("Confirm"));
            QCOMPARE(DialogScript::Shown()[0].Text, Discard);
        }
        QCOMPARE(form.isVisible(), !closed);
        if (!closed) {
            QCOMPARE(Bytes(pane->Text()), QByteArray("ungesichert"));
            // After No the pane keeps its flag, so the next attempt to close would ask again.
            QVERIFY(pane == form.M_Klartext ? form.IsKlarGeaendert() : form.IsCodeGeaendert());
        }
    }

    void closeAsksOnceWithBothPanesChanged()
    {
        TF_Vexaro form;
        QVERIFY(Show(form));
        TypeText(form.M_Klartext, QStringLiteral("a"));
        TypeText(form.M_Codetext, QStringLiteral("b"));
        // One answer for two changed panes. A second question would find the queue empty and add
        // another "message" to ShownKinds().
        DialogScript::Queue(Answer::Button(mrNo));
        QVERIFY(!form.close());
        QCOMPARE(ShownKinds(), QStringList{"message"});
        QVERIFY(form.isVisible());
    }
};

// Supplies main() with a QApplication and runs the test slots. The .moc file must be included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(WindowTest)
#include "test_Window.moc"
