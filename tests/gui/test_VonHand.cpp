// "Analyse" → "Von Hand" through the real window and menu: each page driven by
// keyboard from nothing to "Übernehmen" on coded held-out prose, the hints from
// the break on the worker (a stand-in for the analysis core here), dragging, and
// what a screen reader and a small screen get.
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "U_VonHand.h"
#include "U_VonHand_Seiten.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace GuiDriver;
using Analyse::Chiffre;
using Analyse::Ergebnis;

namespace {

constexpr char VonHand = 'v';

// Held-out prose (the language tables were not built from it): n letters from
// the start of a word at or after byte von.
QByteArray Prosa(const char* datei, qsizetype von, int n)
{
    QFile f(QStringLiteral(VEXARO_DATA_DIR "/") + QLatin1String(datei));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = f.readAll();
    const auto buchstabe = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    qsizetype i = von;
    while (i < text.size() && !(buchstabe(text[i]) && !buchstabe(text[i - 1])))
        ++i;
    qsizetype j = i;
    for (int zahl = 0; j < text.size() && zahl < n; ++j)
        zahl += buchstabe(text[j]);
    return text.mid(i, j - i);
}

QByteArray Codiert(Codealgo::Verfahren verfahren, const QByteArray& klar, const std::string& schluessel)
{
    return QByteArray::fromStdString(Codealgo::Umsetzen(verfahren, Codealgo::Codierrichtung::Codieren, klar.toStdString(),
                                                        Codealgo::Schluessel_Lesen(verfahren, schluessel)));
}

Ergebnis Gefunden(Chiffre chiffre, const char* schluessel)
{
    Ergebnis e;
    e.Verfahren = chiffre;
    e.Schluessel = schluessel;
    e.Gebrochen = true;
    return e;
}

// A break that answers at once, or one that waits to be let go or cancelled.
struct Bruch {
    Ergebnis Ergebnis_;
    bool Wartet = false;
    std::atomic<bool> Freigegeben{false};
    std::atomic<bool> Abbruch_gesehen{false};

    TF_Vexaro::TBrechen Routine()
    {
        return [this](const std::string&, const Analyse::Steuerung& s, bool& abgebrochen) {
            const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (Wartet && !Freigegeben && !(s.Abbrechen && s.Abbrechen->load()) &&
                   std::chrono::steady_clock::now() < ende)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            abgebrochen = s.Abbrechen && s.Abbrechen->load();
            Abbruch_gesehen = abgebrochen;
            return Ergebnis_;
        };
    }
};

struct Fixture : CipherWindow {
    Bruch bruch;

    Fixture() { Form.Brechen_Routine = bruch.Routine(); }

    // Opens "Analyse" → "Von Hand" by its access key, with the answers queued; returns the dialogs it showed.
    QStringList Oeffnen(std::initializer_list<TScriptedAnswer> answers = {})
    {
        const qsizetype before = DialogScript::Shown().size();
        QMenu* menu = OpenMenu(Form.Menu_Main->Bar(), Form.MI_Analyse->DropDown());
        DialogScript::Queue(answers);
        ChooseByKey(menu, VonHand);
        return Dialogs().mid(before);
    }
};

// The window, made the active one so that its access keys and shortcuts work.
bool Aktiv(QWidget* w)
{
    return QTest::qWaitFor([w] {
        w->activateWindow();
        return QApplication::activeWindow() == w;
    }, 3000);
}

// Keys as a user types them: to the widget that has the focus.
void Taste(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* fokus = QApplication::focusWidget();
    if (!fokus) {
        Failures() << QStringLiteral("no focus for key %1").arg(key);
        return;
    }
    QTest::keyClick(fokus, Qt::Key(key), mods);
}

void Tippen(const QString& text)
{
    for (const QChar c : text)
        Taste(c.toUpper().unicode(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
}

QString Fokus()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("<none>");
}

QByteArray Klartext(TF_VonHand* w)
{
    return QByteArray::fromStdString(w->M_Klartext->Text());
}

// Upper-cases and lower-cases the letters A to Z only, as the ciphers see them.
QByteArray Gross(QByteArray s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

QByteArray Klein(QByteArray s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

// For each letter A to Z of a text: G for a capital (decided), k for a small one (open).
QString Muster(const QByteArray& text, int n)
{
    QString muster;
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            muster += c <= 'Z' ? QLatin1Char('G') : QLatin1Char('k');
    return muster.left(n);
}

// The accessible name that a screen reader reads for a widget.
QString Vorgelesen(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class VonHandTest : public GuiTestBase {
    Q_OBJECT
private slots:
    // ---- Scripted: what the window shows, and "Übernehmen" as in "Ergebnis" ----

    void scripted_data()
    {
        QTest::addColumn<int>("antwort");
        QTest::addColumn<bool>("geaendert");  // the plain pane changed: the discard question comes
        QTest::newRow("Schließen") << int(mrCancel) << false;
        QTest::newRow("Übernehmen") << int(mrOk) << false;
        QTest::newRow("Übernehmen, changed pane, Yes") << int(mrOk) << true;
    }

    // The window opens on "Cäsar" with the shift 0, a whole key: "Übernehmen"
    // decodes with it through the exchange files, after the discard question.
    void scripted()
    {
        QFETCH(int, antwort);
        QFETCH(bool, geaendert);
        Fixture f;
        f.Load(Code, "Kdoor\r\nZhow");
        if (geaendert)
            f.Load(Klar, "eigener Text");
        f.bruch.Ergebnis_ = Gefunden(Chiffre::Caesar, "3");
        State erwartet = f.Snap();
        DialogScript::Queue(Answer::Form(TModalResult(antwort)));
        if (geaendert)
            DialogScript::Queue(Answer::Button(mrYes));
        const QStringList shown = f.Oeffnen();
        QCOMPARE(shown.value(0), FormShown(QStringLiteral("Von Hand"),
                                           {"Seite: Cäsar", "Verschiebung: 0", "Klartext: KDOOR\nZHOW"}, mbOK | mbCancel));
        if (antwort == int(mrOk)) {
            QCOMPARE(shown.size(), geaendert ? 2 : 1);
            erwartet.Tmp[Code] = "Kdoor\r\nZhow";
            erwartet.Pane[Klar] = erwartet.Tmp[Klar] = "KDOOR\r\nZHOW";
            erwartet.Flag[Klar] = false;
        }
        QCOMPARE(f.Snap(), erwartet);
    }

    // ---- Each page by keyboard, from nothing to "Übernehmen" --------------------------

    void byKeyboard_data()
    {
        QTest::addColumn<int>("verfahren");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("datei");
        QTest::newRow("Cäsar") << int(Codealgo::Verfahren::Caesar) << "7" << "test-deutsch.txt";
        QTest::newRow("Schlüsselwort") << int(Codealgo::Verfahren::Schluesselwort) << "Zauberwort" << "test-deutsch.txt";
        QTest::newRow("Vigenère") << int(Codealgo::Verfahren::Vigenere) << "Lampe" << "test-englisch.txt";
        QTest::newRow("Vertauschung") << int(Codealgo::Verfahren::Vertauschung) << "zebras" << "test-englisch.txt";
    }

    // The learner works the key out with the keyboard alone, watches the plain
    // text follow, and takes the key over with Enter; the plain pane then holds
    // what "Decodieren" gives with that key: the plain text, upper-cased.
    void byKeyboard()
    {
        QFETCH(int, verfahren);
        QFETCH(QString, schluessel);
        QFETCH(QString, datei);
        UseRealDialogs({TDialogKind::Form});
        const QByteArray klar = Prosa(qPrintable(datei), 40000, 600);
        QCOMPARE(klar.count('\n') > 0, true);
        Fixture f;
        f.Load(Code, Codiert(Codealgo::Verfahren(verfahren), klar, schluessel.toStdString()));
        f.bruch.Ergebnis_.Verfahren = Chiffre::Unbekannt;
        QStringList gesehen;
        QByteArray nach_q, nach_rueckgaengig, vigenere_offen;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) {
            if (!Aktiv(w))
                Failures() << QStringLiteral("\"Von Hand\" not active");
            gesehen << Fokus() + QLatin1Char(' ') + QString::number(w->B_Uebernehmen->isEnabled());
            switch (Codealgo::Verfahren(verfahren)) {
            case Codealgo::Verfahren::Caesar:
                Taste(Qt::Key_Up);
                Taste(Qt::Key_Up);
                gesehen << QString::fromLatin1(Klartext(w).left(20));
                // The best of "Alle Verschiebungen", chosen with Enter: back to the shift.
                Taste(Qt::Key_Z, Qt::AltModifier);
                (void)QTest::qWaitFor([w] { return w->Caesar->CB_Beste->isChecked(); }, 2000);
                Taste(Qt::Key_A, Qt::AltModifier);
                Taste(Qt::Key_Home, Qt::ControlModifier);
                Taste(Qt::Key_Return);
                gesehen << Fokus() + QLatin1Char(' ') + QString::number(w->Caesar->SE_Verschiebung->value()) +
                               QLatin1Char(' ') + QString::number(w->isVisible());
                gesehen << QString::fromLatin1(Klartext(w).left(20));
                break;
            case Codealgo::Verfahren::Schluesselwort: {
                Taste(Qt::Key_Tab, Qt::ControlModifier);
                gesehen << Fokus() + QLatin1Char(' ') + QString::number(w->B_Uebernehmen->isEnabled());
                Taste(Qt::Key_O, Qt::AltModifier);  // "Zuordnung": at the first coded letter of the text
                gesehen << Fokus();
                // A letter typed and taken back, then each coded letter of the text its plain letter.
                Tippen(QStringLiteral("q"));
                nach_q = Klartext(w);
                // The same plain letter for the next coded letter: both are marked.
                const int naechste = w->Schluesselwort->T_Zuordnung->currentColumn();
                Tippen(QStringLiteral("q"));
                for (int c = 0; c < 26; ++c)
                    if (w->Schluesselwort->T_Zuordnung->item(1, c)->data(Qt::AccessibleTextRole).toString().contains(
                            QStringLiteral("zweimal")))
                        gesehen << QStringLiteral("zweimal %1").arg(c == naechste ? QStringLiteral("die nächste") : QString(QLatin1Char(char('A' + c))));
                Taste(Qt::Key_Z, Qt::ControlModifier);
                Taste(Qt::Key_Z, Qt::ControlModifier);
                nach_rueckgaengig = Klartext(w);
                Taste(Qt::Key_Home);
                const QByteArray code = Gross(QByteArray::fromStdString(f.Pane(Code)->Text()));
                for (char c = 'A'; !code.contains(c); ++c)
                    Taste(Qt::Key_Right);
                Codealgo::TAlphabet alphabet;
                Codealgo::Alphabet_Erzeugen(schluessel.toStdString(), alphabet);
                for (char c = 'A'; c <= 'Z'; ++c)
                    if (code.contains(c))
                        Tippen(QString(QLatin1Char(char('A' + (std::find(alphabet.begin(), alphabet.end(), c) - alphabet.begin())))));
                gesehen << w->Schluesselwort->E_Schluesselwort->text();
                break;
            }
            case Codealgo::Verfahren::Vigenere:
                Taste(Qt::Key_I, Qt::AltModifier);
                gesehen << Fokus();
                Taste(Qt::Key_A, Qt::ControlModifier);
                Tippen(QStringLiteral("lam??"));
                vigenere_offen = Klartext(w);
                Taste(Qt::Key_Backspace);
                Taste(Qt::Key_Backspace);
                Tippen(QStringLiteral("pd"));
                Taste(Qt::Key_Up);  // the letter at the cursor, the last one: D becomes E
                gesehen << w->Vigenere->E_Schluessel->text() + QLatin1Char(' ') +
                               QString::number(w->Vigenere->SE_Laenge->value());
                break;
            case Codealgo::Verfahren::Vertauschung: {
                Taste(Qt::Key_V, Qt::AltModifier);
                Taste(Qt::Key_P, Qt::AltModifier);  // "Spalten:"
                Taste(Qt::Key_A, Qt::ControlModifier);
                Tippen(QStringLiteral("6"));
                Taste(Qt::Key_Tab);
                Taste(Qt::Key_Tab);
                gesehen << Fokus() + QLatin1Char(' ') + w->Vertauschung->E_Schluessel->text();
                // ZEBRAS: the column under A was read first, then B, E, R, S, Z; so the
                // stretches read 0..5 belong at places 4, 2, 1, 3, 5, 0. Each is moved
                // there with Alt+Left, one place at a time.
                const std::vector<int> ziel{5, 2, 1, 3, 0, 4};
                for (int platz = 0; platz < 6; ++platz) {
                    const auto& jetzt = w->Vertauschung->Anordnung();
                    int von = int(std::find(jetzt.begin(), jetzt.end(), ziel[std::size_t(platz)]) - jetzt.begin());
                    int spalte = w->Vertauschung->TV_Gitter->currentIndex().column();
                    for (; spalte < von; ++spalte)
                        Taste(Qt::Key_Right);
                    for (; spalte > von; --spalte)
                        Taste(Qt::Key_Left);
                    for (; von > platz; --von)
                        Taste(Qt::Key_Left, Qt::AltModifier);
                }
                gesehen << w->Vertauschung->E_Schluessel->text();
                break;
            }
            default:
                break;
            }
            gesehen << QString::number(w->B_Uebernehmen->isEnabled());
            Taste(Qt::Key_Return);
            gesehen << QString::number(w->isVisible());
            if (w->isVisible())
                w->reject();
        });
        f.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        const QByteArray code = QByteArray::fromStdString(f.Pane(Code)->Text());
        switch (Codealgo::Verfahren(verfahren)) {
        case Codealgo::Verfahren::Caesar:
            QCOMPARE(gesehen, (QStringList{"SE_Verschiebung 1",
                                           QString::fromLatin1(Codiert(Codealgo::Verfahren::Caesar, klar.left(20), "5")),
                                           "SE_Verschiebung 7 1", QString::fromLatin1(Gross(klar.left(20))), "1", "0"}));
            break;
        case Codealgo::Verfahren::Schluesselwort: {
            // The first coded letter of the alphabet that the text holds shows as Q
            // everywhere; every other letter stays the coded one, small.
            char erster = 'A';
            while (!Gross(code).contains(erster))
                ++erster;
            QCOMPARE(gesehen, (QStringList{"SE_Verschiebung 1", "E_Schluesselwort 0", "T_Zuordnung",
                                           QStringLiteral("zweimal %1").arg(QLatin1Char(erster)), "zweimal die nächste",
                                           "ZAUBERWOT", "1", "0"}));
            QCOMPARE(nach_q.count('Q'), Gross(code).count(erster));
            QCOMPARE(Muster(nach_q, 10000).count(QLatin1Char('G')), Gross(code).count(erster));
            QCOMPARE(nach_rueckgaengig, Klein(code));
            break;
        }
        case Codealgo::Verfahren::Vigenere:
            QCOMPARE(gesehen, (QStringList{"SE_Verschiebung 1", "E_Schluessel", "LAMPE 5", "1", "0"}));
            // L, A and M decode the first three of every five letters; the other two stay open.
            QCOMPARE(Muster(vigenere_offen, 12), QStringLiteral("GGGkkGGGkkGG"));
            QCOMPARE(Muster(Klein(Gross(klar)), 12), QStringLiteral("kkkkkkkkkkkk"));
            QCOMPARE(Gross(vigenere_offen.left(2)), Gross(klar.left(2)));
            break;
        case Codealgo::Verfahren::Vertauschung:
            QCOMPARE(gesehen, (QStringList{"SE_Verschiebung 1", "TV_Gitter ABCDEF", "FCBDAE", "1", "0"}));
            break;
        default:
            break;
        }
        QCOMPARE(QByteArray::fromStdString(f.Pane(Klar)->Text()), Gross(klar));
        QVERIFY(!f.Flag(Klar));
    }


    // A keyword fills the whole table at once; once the table is whole and
    // changed, the field shows the shortest keyword that decodes the same.
    void keywordFillsTheTable()
    {
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, "Rga Izsya");  // "Die Katze" with ZEBRA
        QStringList gesehen;
        QString kuerzestes;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) {
            if (!Aktiv(w))
                Failures() << QStringLiteral("\"Von Hand\" not active");
            Taste(Qt::Key_S, Qt::AltModifier);
            Tippen(QStringLiteral("zebra"));
            gesehen << QString::fromLatin1(Klartext(w)) + QLatin1Char(' ') + QString::number(w->B_Uebernehmen->isEnabled());
            w->Schluesselwort->Zuordnen('Y' - 'A', 'X' - 'A');
            gesehen << QString::fromLatin1(Klartext(w)) + QLatin1Char(' ') + QString::number(w->B_Uebernehmen->isEnabled());
            Taste(Qt::Key_O, Qt::AltModifier);
            Taste(Qt::Key_Z, Qt::ControlModifier);
            kuerzestes = w->Schluesselwort->E_Schluesselwort->text();
            gesehen << QString::fromLatin1(Klartext(w));
            w->reject();
        });
        f.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(gesehen, (QStringList{"DIE KATZE 1", "DIE KATXE 1", "DIE KATZE"}));
        QVERIFY2(kuerzestes.size() < 5, qPrintable(kuerzestes));
        QCOMPARE(Codiert(Codealgo::Verfahren::Schluesselwort, "Die Katze", kuerzestes.toStdString()), QByteArray("RGA IZSYA"));
    }

    // Enter on a repeated group chooses the key length it suggests: THEFOX
    // comes again after 12 letters, THE after 6 and 6; of 12's factors 2, 3
    // and 6 divide all three distances, and 6 is the largest of them.
    void lengthFromRepeats()
    {
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, "THEFOXTHEDOGTHEFOX");
        int laenge = -1;
        QString gruppe;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) {
            if (!Aktiv(w))
                Failures() << QStringLiteral("\"Von Hand\" not active");
            Taste(Qt::Key_I, Qt::AltModifier);
            Taste(Qt::Key_R, Qt::AltModifier);
            Taste(Qt::Key_Home, Qt::ControlModifier);
            gruppe = w->Vigenere->T_Wiederholungen->item(w->Vigenere->T_Wiederholungen->currentRow(), 0)->text();
            Taste(Qt::Key_Return);
            laenge = w->Vigenere->SE_Laenge->value();
            w->reject();
        });
        f.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(gruppe, QStringLiteral("THEFOX"));
        QCOMPARE(laenge, 6);
    }

    // ---- Everyone can use it ----------------------------------------------------------

    // Every control has a name that a screen reader reads, every access key is
    // unique in the window, the tables are real tables, the window fits a
    // screen of 1024 × 768, and its text is in the window's font and size.
    void forEveryone()
    {
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, Codiert(Codealgo::Verfahren::Vigenere, Prosa("test-deutsch.txt", 5000, 400), "Lampe"));
        QStringList ohneNamen, schluessel, doppelt;
        QStringList tabellen;
        QSize groesse, mindestens;
        bool schrift = true;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) {
            for (int seite = 0; seite < w->TC_Seiten->count(); ++seite) {
                w->TC_Seiten->setCurrentIndex(seite);
                for (QWidget* feld : w->findChildren<QWidget*>()) {
                    // The tab bar's tabs carry their names; a spin box's own line edit is the spin box.
                    if (!feld->isVisibleTo(w) || qobject_cast<QTabBar*>(feld) ||
                        (feld->parentWidget() && feld->parentWidget()->inherits("QAbstractSpinBox")))
                        continue;
                    if (feld->focusPolicy() & Qt::TabFocus && Vorgelesen(feld).isEmpty())
                        ohneNamen << QString::fromLatin1(feld->metaObject()->className()) + QLatin1Char(' ') +
                                         feld->objectName();
                }
            }
            QStringList texte;
            for (QLabel* l : w->findChildren<QLabel*>())
                texte << l->text();
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                texte << b->text();
            for (int i = 0; i < w->TC_Seiten->count(); ++i)
                texte << w->TC_Seiten->tabText(i);
            for (const QString& t : texte) {
                const qsizetype amp = QString(t).replace(QStringLiteral("&&"), QStringLiteral("__")).indexOf(QLatin1Char('&'));
                if (amp < 0 || amp + 1 >= t.size())
                    continue;
                const QString taste = t.mid(amp + 1, 1).toUpper();
                (schluessel.contains(taste) ? doppelt : schluessel) << taste;
            }
            for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
                if (!qobject_cast<QHeaderView*>(v))
                    tabellen << v->objectName() + QLatin1Char(':') + QString::fromLatin1(v->metaObject()->className());
            groesse = w->size();
            mindestens = w->minimumSizeHint();
            for (QWidget* feld : w->findChildren<QWidget*>())
                schrift = schrift && feld->font().pointSizeF() == QApplication::font().pointSizeF();
            w->reject();
        });
        f.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        QVERIFY2(ohneNamen.isEmpty(), qPrintable(ohneNamen.join(QStringLiteral("; "))));
        QCOMPARE(doppelt, QStringList());
        schluessel.sort();
        QCOMPARE(schluessel.join(QString()), QStringLiteral("ABCDEGHIKLMNOPRSTVWZ"));
        tabellen.sort();
        QCOMPARE(tabellen, (QStringList{"TV_Gitter:QTableView", "T_Vergleich:QTableWidget", "T_Verschiebungen:QTableWidget",
                                        "T_Wiederholungen:QTableWidget", "T_Zuordnung:QTableWidget"}));
        QVERIFY2(groesse.width() <= 1000 && groesse.height() <= 690,
                 qPrintable(QStringLiteral("%1 x %2").arg(groesse.width()).arg(groesse.height())));
        QVERIFY2(mindestens.width() <= groesse.width() && mindestens.height() <= groesse.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(mindestens.width()).arg(mindestens.height())));
        QVERIFY(schrift);
    }

    // ---- Hints ------------------------------------------------------------------------

    // The break runs on the worker while the learner goes on; until it is done
    // "Tipp" says so, and then gives one step, marked as a hint.
    void hintsFromTheBreak()
    {
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, "Kdoor Zhow, kdoor!");
        f.bruch.Ergebnis_ = Gefunden(Chiffre::Caesar, "3");
        f.bruch.Wartet = true;
        QStringList gesehen;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) {
            if (!Aktiv(w))
                Failures() << QStringLiteral("\"Von Hand\" not active");
            Taste(Qt::Key_T, Qt::AltModifier);
            (void)QTest::qWaitFor([w] { return w->L_Tipp->isVisible(); }, 2000);
            gesehen << w->L_Tipp->text();
            Taste(Qt::Key_Up);  // the window takes input meanwhile
            gesehen << QString::number(w->Caesar->SE_Verschiebung->value());
            f.bruch.Freigegeben = true;
            (void)QTest::qWaitFor([w] { return w->Tipps_bereit(); }, 5000);
            (void)QTest::qWaitFor([w] { return w->L_Tipp->text() != QStringLiteral("Tipp: Einen Augenblick …"); }, 2000);
            gesehen << w->L_Tipp->text() << QString::number(w->Caesar->SE_Verschiebung->value())
                    << QString::fromLatin1(Klartext(w));
            w->B_Tipp->click();
            gesehen << w->L_Tipp->text();
            Taste(Qt::Key_Tab, Qt::ControlModifier);
            gesehen << QString::number(w->L_Tipp->isVisible());
            w->B_Tipp->click();
            gesehen << w->L_Tipp->text();
            Taste(Qt::Key_Escape);
            gesehen << QString::number(w->isVisible());
        });
        const State vorher = f.Snap();
        f.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(gesehen, (QStringList{
                              "Tipp: Einen Augenblick …", "1", "Tipp: Die Verschiebung ist 3.", "3",
                              "HALLO WELT, HALLO!",
                              "Tipp: Die Verschiebung 3 stimmt: „Übernehmen“ decodiert den Text damit.", "0",
                              "Tipp: „Brechen“ hält den Text für Cäsar, nicht für Schlüsselwort: Die Seite „Cäsar“ "
                              "hilft weiter.",
                              "0"}));
        QCOMPARE(f.Snap(), vorher);
    }

    // A hint on "Schlüsselwort" gives the surest pair, marked as a hint in the
    // table; one on "Vertauschung" moves a column beside its neighbour.
    void hintsOnTheTables()
    {
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, "BEHCFIADGJ");  // ABCDEFGHIJ under "CAB"
        f.bruch.Ergebnis_ = Gefunden(Chiffre::Vertauschung, "CAB");
        QStringList gesehen;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) {
            (void)QTest::qWaitFor([w] { return w->Tipps_bereit(); }, 5000);
            w->TC_Seiten->setCurrentWidget(w->Vertauschung);
            for (int i = 0; i < 4; ++i) {
                w->B_Tipp->click();
                gesehen << w->L_Tipp->text() + QLatin1Char(' ') + w->Vertauschung->E_Schluessel->text();
            }
            gesehen << QString::fromLatin1(Klartext(w));
            w->reject();
        });
        f.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(gesehen, (QStringList{"Tipp: Der Text steht in 3 Spalten. ABC",
                                       "Tipp: Spalte A gehört rechts neben Spalte C. BCA",
                                       "Tipp: Spalte B gehört rechts neben Spalte A. CAB",
                                       "Tipp: Die Reihenfolge der Spalten stimmt: „Übernehmen“ decodiert den Text damit. CAB",
                                       "ABCDEFGHIJ"}));

        Fixture g;
        g.Load(Code, "Rga Izsya");  // "Die Katze" with ZEBRA
        g.bruch.Ergebnis_ = Gefunden(Chiffre::Schluesselwort, "ZEBRA");
        QString tipp, zelle, vorgelesen;
        QByteArray klar;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) {
            (void)QTest::qWaitFor([w] { return w->Tipps_bereit(); }, 5000);
            w->TC_Seiten->setCurrentWidget(w->Schluesselwort);
            w->B_Tipp->click();
            tipp = w->L_Tipp->text();
            const int c = w->Schluesselwort->T_Zuordnung->currentColumn();
            QTableWidgetItem* item = w->Schluesselwort->T_Zuordnung->item(1, c);
            zelle = QString(QLatin1Char(char('A' + c))) + QLatin1Char('=') + item->text() +
                    (item->font().italic() ? QStringLiteral(" kursiv") : QString());
            vorgelesen = item->data(Qt::AccessibleTextRole).toString();
            klar = Klartext(w);
            w->reject();
        });
        g.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        QVERIFY2(tipp.startsWith(QStringLiteral("Tipp: Im Text steht ")), qPrintable(tipp));
        QCOMPARE(tipp, QStringLiteral("Tipp: Im Text steht %1 für %2.").arg(zelle[0]).arg(zelle[2]));
        QVERIFY2(zelle.endsWith(QStringLiteral(" kursiv")), qPrintable(zelle));
        QVERIFY2(vorgelesen.endsWith(QStringLiteral(", aus einem Tipp")), qPrintable(vorgelesen));
        // ZEBRA: alphabet ZEBRACDFGHIJK...; the coded R stands for D, G for I, A for E, I for K,
        // Z for A, S for T, Y for Z.
        const QByteArray zuordnung = "R=D G=I A=E I=K Z=A S=T Y=Z";
        QVERIFY2(zuordnung.contains(zelle.left(3).toLatin1()), qPrintable(zelle));
        QCOMPARE(Muster(klar, 20).count(QLatin1Char('G')), QByteArray("RGAIZSYA").count(zelle[0].toLatin1()));
    }

    // Closing the window while the break runs cancels it.
    void closingCancelsTheBreak()
    {
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, "Kdoor");
        f.bruch.Wartet = true;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) { w->reject(); });
        f.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        QVERIFY(f.bruch.Abbruch_gesehen);
    }

    // ---- "Übernehmen" that does not go through ---------------------------------------

    void takeOverFails_data()
    {
        QTest::addColumn<bool>("ordner");  // "Klar.tmp" is a folder: the routine fails
        QTest::newRow("discard question answered No") << false;
        QTest::newRow("error of the routine") << true;
    }

    // The window stays open with the learner's work, and the panes as they were.
    void takeOverFails()
    {
        QFETCH(bool, ordner);
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, "Kdoor");
        f.Load(Klar, "eigener Text");
        if (ordner)
            QVERIFY(QDir().mkdir(f.File(Klar)));
        DialogScript::Queue(Answer::Button(ordner ? mrYes : mrNo));
        if (ordner)
            DialogScript::Queue(Answer::ErrorOk());
        State erwartet = f.Snap();
        bool offen = false;
        int verschiebung = -1;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) {
            w->Caesar->SE_Verschiebung->setValue(3);
            w->B_Uebernehmen->click();
            offen = w->isVisible();
            verschiebung = w->Caesar->SE_Verschiebung->value();
            w->reject();
        });
        const qsizetype vorher = DialogScript::Shown().size();
        f.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        QVERIFY(offen);
        QCOMPARE(verschiebung, 3);
        const QStringList shown = Dialogs().mid(vorher);
        QCOMPARE(shown.value(0), DiscardQuestion());
        if (ordner) {
            QCOMPARE(shown.value(1), ErrorBox(QStringLiteral("File access denied.")));
            erwartet.Tmp[Code] = "Kdoor";
        }
        QCOMPARE(f.Snap(), erwartet);
    }

    // ---- The mouse ---------------------------------------------------------------------

    // Dragging the text's bars three letters to the left moves them back by three more;
    // a click on the comb chooses that key length; dragging a column's head moves the column.
    void dragging()
    {
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, Codiert(Codealgo::Verfahren::Vertauschung, Prosa("test-deutsch.txt", 9000, 300), "Ofen"));
        int verschiebung = -1, laenge = -1;
        QString vorher, nachher;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) {
            TZiehdiagramm* d = w->Caesar->D_Balken;
            const auto mitte = [d](int kategorie) {
                for (int x = 0; x < d->width(); ++x)
                    if (d->KategorieBei(QPoint(x, d->height() / 2)) == kategorie)
                        return QPoint(x + 3, d->height() / 2);
                return QPoint();
            };
            QTest::mousePress(d, Qt::LeftButton, {}, mitte(10));
            QTest::mouseMove(d, mitte(9));
            QTest::mouseMove(d, mitte(7));
            QTest::mouseRelease(d, Qt::LeftButton, {}, mitte(7));
            verschiebung = w->Caesar->SE_Verschiebung->value();

            w->TC_Seiten->setCurrentWidget(w->Vigenere);
            TZiehdiagramm* kamm = w->Vigenere->D_Kamm;
            for (int x = 0; x < kamm->width(); ++x)
                if (kamm->KategorieBei(QPoint(x, kamm->height() / 2)) == 3) {
                    QTest::mouseClick(kamm, Qt::LeftButton, {}, QPoint(x + 3, kamm->height() / 2));
                    break;
                }
            laenge = w->Vigenere->SE_Laenge->value();

            w->TC_Seiten->setCurrentWidget(w->Vertauschung);
            w->Vertauschung->SE_Spalten->setValue(4);
            vorher = w->Vertauschung->E_Schluessel->text();
            QHeaderView* kopf = w->Vertauschung->TV_Gitter->horizontalHeader();
            const int y = kopf->height() / 2;
            const QPoint von(kopf->sectionViewportPosition(0) + 5, y);
            const QPoint nach(kopf->sectionViewportPosition(2) + kopf->sectionSize(2) - 3, y);
            QTest::mousePress(kopf->viewport(), Qt::LeftButton, {}, von);
            for (int x = von.x(); x <= nach.x(); x += 5)
                QTest::mouseMove(kopf->viewport(), QPoint(x, y));
            QTest::mouseRelease(kopf->viewport(), Qt::LeftButton, {}, nach);
            nachher = w->Vertauschung->E_Schluessel->text();
            w->reject();
        });
        f.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(verschiebung, 3);
        QCOMPARE(laenge, 4);
        QCOMPARE(vorher, QStringLiteral("ABCD"));
        QCOMPARE(nachher, QStringLiteral("BCAD"));
    }

    // ---- A long text --------------------------------------------------------------------

    // The pages work on its first 20,000 letters and say so; the plain text of a
    // transposition is read off the first rows of the whole text's grid; "Übernehmen"
    // decodes the whole text.
    void longText()
    {
        UseRealDialogs({TDialogKind::Form});
        QByteArray klar;
        for (int i = 0; klar.count('e') + klar.count('E') < 4000; ++i)
            klar += Prosa("test-englisch.txt", 20000 + 3000 * (i % 20), 400) + "\r\n";
        Fixture f;
        f.Load(Code, Codiert(Codealgo::Verfahren::Vertauschung, klar, "Kirsche"));
        QString auszug;
        QByteArray anfang;
        WhenModal<TF_VonHand>([&](TF_VonHand* w) {
            if (!Aktiv(w))
                Failures() << QStringLiteral("\"Von Hand\" not active");
            auszug = w->L_Auszug ? w->L_Auszug->text() : QString();
            Taste(Qt::Key_V, Qt::AltModifier);
            Taste(Qt::Key_A, Qt::ControlModifier);
            Tippen(QStringLiteral("Kirsche"));
            anfang = Klartext(w);
            Taste(Qt::Key_Return);
        });
        f.Oeffnen();
        QCOMPARE(Failures(), QStringList());
        QVERIFY2(auszug.startsWith(QStringLiteral("Die Seiten arbeiten mit den ersten 20.000 der ")), qPrintable(auszug));
        QVERIFY2(auszug.endsWith(QStringLiteral(" Buchstaben; „Übernehmen“ decodiert den ganzen Text.")), qPrintable(auszug));
        QVERIFY(anfang.size() > 20000 && anfang.size() < klar.size());
        QCOMPARE(anfang, Gross(klar.left(anfang.size())));
        QCOMPARE(QByteArray::fromStdString(f.Pane(Klar)->Text()), Gross(klar));
    }
};

QTEST_MAIN(VonHandTest)
#include "test_VonHand.moc"
