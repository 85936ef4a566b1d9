// "Analyse" → "Zwei Texte, ein Block", driven through the real window and its real
// window "Zwei Texte, ein Block" by keyboard, with the real search; the file
// dialogs are scripted.
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "Cp1252.h"
#include "U_ZweiTexte.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <chrono>

using namespace GuiDriver;

namespace {

// Two German texts; the first 216 letters, the second 247.
const QString Text1 = QStringLiteral(
    "Wir treffen uns heute am Abend in der Stadt bei dem alten Haus an der Kirche. Du sollst aber allein kommen "
    "und keinem Menschen etwas davon sagen, auch nicht deinem Bruder.\r\nWenn dich einer fragt, was du machst, "
    "dann sag einfach, dass du noch einen Freund besuchen willst.");
const QString Text2 = QString::fromUtf8(
    "Der Markt in der Stadt ist jeden Morgen voller Menschen. Die Bauern aus den Dörfern bringen Obst, Gemüse und "
    "frische Milch. Neben der Schule gibt es den besten Wein, und die Frau dort erzählt allen Leuten eine Geschichte "
    "aus ihrer Kindheit. Wer früh kommt, bekommt die besten Sachen und dazu noch einen Kaffee.");

bool IstBuchstabe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

QByteArray Buchstaben(const QByteArray& text)
{
    QByteArray b;
    for (char c : text)
        if (IstBuchstabe(c))
            b += char(c & ~0x20);
    return b;
}

// Keeps the progress dialogs away while it lives: the searches here take a second or two.
struct KeinFortschritt {
    const std::chrono::milliseconds Vorher = TF_Vexaro::Fortschritt_nach;
    const std::chrono::milliseconds VorherFenster = TF_ZweiTexte::Fortschritt_nach;
    KeinFortschritt()
    {
        TF_Vexaro::Fortschritt_nach = std::chrono::seconds(120);
        TF_ZweiTexte::Fortschritt_nach = std::chrono::seconds(120);
    }
    ~KeinFortschritt()
    {
        TF_Vexaro::Fortschritt_nach = Vorher;
        TF_ZweiTexte::Fortschritt_nach = VorherFenster;
    }
    KeinFortschritt(const KeinFortschritt&) = delete;
    KeinFortschritt& operator=(const KeinFortschritt&) = delete;
};

QMenu* AnalyseMenu(CipherWindow& f)
{
    return OpenMenu(f.Form.Menu_Main->Bar(), f.Form.MI_Analyse->DropDown());
}

} // namespace

class ZweiTexteCommandsTest : public GuiTestBase {
    Q_OBJECT
private slots:
    // Two texts coded with one pad and saved as .cod files: the second is opened
    // from another folder, which the exchange files do not follow; both are read;
    // a guessed word is fixed where it fits and stands there; "Übernehmen" saves
    // the pad found, which is the pad, and the plain pane then holds text 1.
    void guessedWordThenTakeOver()
    {
        UseRealDialogs({TDialogKind::Form});
        // Two searches inside the window: seconds each, many more in an
        // instrumented build on a busy machine.
        AllowModalFor(180);
        const KeinFortschritt ohne;
        CipherWindow f;
        const QByteArray klar1 = Cp1252::Encode(Text1).c_str(), klar2 = Cp1252::Encode(Text2).c_str();
        QByteArray block;
        for (int i = 0; i < 300; ++i)
            block += char('A' + (i * 7 + i * i) % 26);
        const QByteArray code1 = QByteArray::fromStdString(Codealgo::OneTimePad_Umsetzen(
            klar1.toStdString(), Codealgo::Codierrichtung::Codieren, block.toStdString()));
        const QByteArray code2 = QByteArray::fromStdString(Codealgo::OneTimePad_Umsetzen(
            klar2.toStdString(), Codealgo::Codierrichtung::Codieren, block.toStdString()));
        QVERIFY(QDir().mkdir(f.File(QStringLiteral("andere"))));
        WriteAll(f.File(QStringLiteral("eins.cod")), code1);
        WriteAll(f.File(QStringLiteral("andere/zwei.cod")), code2);

        DialogScript::Queue(Answer::Open(QStringLiteral("eins.cod")));
        ChooseByKey(OpenMenu(f.Form.Menu_Main->Bar(), f.Form.MI_Datei->DropDown()), 'd');
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), code1);

        QString verdictBefore, verdictAfter, hint, firstPlace;
        bool takeOverEnabled = false;
        QByteArray padFound, text1Found, text2After;
        WhenModal<TF_ZweiTexte>([&](TF_ZweiTexte* w) {
            verdictBefore = w->L_Urteil->text();
            // "Leuten" fits at some places of the texts; the one in text 2 at its 157th letter is right.
            w->E_Wort->setFocus();
            TypeText(w->E_Wort, QStringLiteral("Leuten"));
            QTest::keyClick(w->E_Wort, Qt::Key_Return);
            firstPlace = w->LB_Stellen->count() ? w->LB_Stellen->item(0)->text() : QString();
            int richtig = -1;
            for (int i = 0; i < w->LB_Stellen->count(); ++i)
                if (w->LB_Stellen->item(i)->text().startsWith(QStringLiteral("„LEUTEN“ in Text 2 ab Buchstabe 157:")))
                    richtig = i;
            if (richtig < 0) {
                Failures() << QStringLiteral("the right place is not listed");
                QTest::keyClick(w, Qt::Key_Escape);
                return;
            }
            for (int i = 0; i < richtig; ++i)
                QTest::keyClick(w->LB_Stellen, Qt::Key_Down);
            QTest::keyClick(w->LB_Stellen, Qt::Key_Return);  // fixes it and searches again
            verdictAfter = w->L_Urteil->text();
            hint = w->L_Hinweis->text();
            padFound = QByteArray::fromStdString(w->Gefunden().Block);
            text1Found = QByteArray::fromStdString(w->Gefunden().Klartext1);
            text2After = QByteArray::fromStdString(w->Gefunden().Klartext2);
            takeOverEnabled = w->B_Uebernehmen->isEnabled();
            w->B_Uebernehmen->setFocus();
            QTest::keyClick(w->B_Uebernehmen, Qt::Key_Space);
        }, 170000);  // the window opens when the first search is done
        const qsizetype before = DialogScript::Shown().size();
        DialogScript::Queue({Answer::Open(QStringLiteral("andere/zwei.cod")), Answer::Save(QStringLiteral("gefunden.otp"))});
        ChooseByKey(AnalyseMenu(f), 'z');
        QCOMPARE(Failures(), QStringList());

        const QList<TDialogShown> shown = DialogScript::Shown().mid(before);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].Kind, TDialogKind::OpenFile);
        QCOMPARE(shown[0].Name, QStringLiteral("OD_ZweiterCodetext"));
        QCOMPARE(shown[0].Title, QStringLiteral("Zweiten Codetext öffnen"));
        QCOMPARE(shown[0].Filter, QStringLiteral("Codetext|*.cod|(Alle Dateien)|*.*"));
        QCOMPARE(shown[0].DefaultExt, QStringLiteral("cod"));
        QCOMPARE(shown[1].Kind, TDialogKind::SaveFile);
        QCOMPARE(shown[1].Title, QStringLiteral("One-Time-Pad speichern"));
        // The second text's folder did not become the exchange files' folder.
        QCOMPARE(Canonical(QDir::currentPath()), f.Dir());

        // Read and called broken at once, and again with the word fixed.
        const QString gebrochen = QStringLiteral("Beide Texte lesen sich wie Deutsch: Sie wurden mit demselben Block codiert.");
        QCOMPARE(verdictBefore, gebrochen);
        QCOMPARE(verdictAfter, gebrochen);
        QCOMPARE(hint, QString());
        QVERIFY(takeOverEnabled);
        QVERIFY2(firstPlace.startsWith(QStringLiteral("„LEUTEN“ in Text ")), qPrintable(firstPlace));
        // The word stands where it was fixed; text 2 is right as far as text 1 reaches.
        QVERIFY2(text2After.contains("ALLEN LEUTEN EINE"), text2After.constData());
        QCOMPARE(Buchstaben(text2After).left(216), Buchstaben(klar2).left(216));
        // The pad saved is the pad the texts were coded with, as far as text 1
        // reaches, and the plain pane holds text 1, decoded with it through the
        // exchange files.
        QCOMPARE(padFound, block.left(216));
        QCOMPARE(Buchstaben(ReadAll(f.File(QStringLiteral("gefunden.otp")))), padFound);
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), klar1.toUpper());
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), text1Found);
        QCOMPARE(ReadAll(f.File(QStringLiteral("Klar.tmp"))), text1Found);
        QVERIFY(!f.Form.IsKlarGeaendert());
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), code1);
    }

    // With no coded text, the window opens at once; "Beispiel" (Alt+B) codes two
    // texts with one fresh pad, reads them and calls them broken; Esc closes and
    // nothing has changed.
    void exampleIsRead()
    {
        UseRealDialogs({TDialogKind::Form});
        AllowModalFor(180);
        const KeinFortschritt ohne;
        CipherWindow f;
        const State before = f.Snap();
        QString verdictEmpty, verdict, hint, block;
        QByteArray text1, text2;
        bool broken = false, takeOver = true, closed = false;
        WhenModal<TF_ZweiTexte>([&](TF_ZweiTexte* w) {
            if (!QTest::qWaitFor([w] {
                    w->activateWindow();
                    return QApplication::activeWindow() == w;
                }, 3000))
                Failures() << QStringLiteral("\"Zwei Texte, ein Block\" not active");
            verdictEmpty = w->L_Urteil->text();
            QTest::keyClick(w, Qt::Key_B, Qt::AltModifier);
            (void)QTest::qWaitFor([w] { return !w->Gefunden().Block.empty(); }, 170000);
            verdict = w->L_Urteil->text();
            hint = w->L_Hinweis->text();
            block = w->E_Block->text();
            broken = w->Gefunden().Gebrochen;
            text1 = QByteArray::fromStdString(w->Gefunden().Klartext1);
            text2 = QByteArray::fromStdString(w->Gefunden().Klartext2);
            takeOver = w->B_Uebernehmen->isEnabled();
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
            closed = !w->isVisible();
        });
        ChooseByKey(AnalyseMenu(f), 'z');
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(verdictEmpty, QStringLiteral("Der codierte Text enthält keine Buchstaben. „Beispiel“ zeigt zwei Texte, "
                                              "die mit demselben Block codiert sind."));
        // The example is read and called broken: nearly every letter of both texts
        // is right (those of text 2 past text 1's end have no partner).
        QCOMPARE(verdict, QStringLiteral("Beide Texte lesen sich wie Deutsch: Sie wurden mit demselben Block codiert."));
        QVERIFY(broken);
        const QByteArray beispiel1 = Buchstaben(Cp1252::Encode(QString::fromUtf8(BeispielText1)).c_str());
        const QByteArray beispiel2 = Buchstaben(Cp1252::Encode(QString::fromUtf8(BeispielText2)).c_str());
        QCOMPARE(Buchstaben(text1).size(), beispiel1.size());
        const auto richtig = [&](const QByteArray& gefunden, const QByteArray& klar) {
            int n = 0;
            for (qsizetype i = 0; i < beispiel1.size(); ++i)
                n += gefunden.at(i) == klar.at(i);
            return double(n) / double(beispiel1.size());
        };
        QVERIFY2(richtig(Buchstaben(text1), beispiel1) >= 0.95, text1.constData());
        QVERIFY2(richtig(Buchstaben(text2), beispiel2) >= 0.95, text2.constData());
        // 242 letters in text 1: 48 groups of five and two letters.
        QCOMPARE(block.size(), 242 + 48);
        QVERIFY(!takeOver);
        QCOMPARE(hint, QStringLiteral("Das Beispiel ist nicht der codierte Text des Hauptfensters: „Übernehmen“ gilt nur "
                                      "für diesen."));
        QVERIFY(closed);
        QCOMPARE(f.Snap(), before);
    }

    // Cancelling the second text's dialog ends the command.
    void cancellingTheSecondText()
    {
        CipherWindow f;
        f.Load(Code, "ABCDEF GHIJ");
        const State before = f.Snap();
        DialogScript::Queue(Answer::OpenCancel());
        ChooseByKey(AnalyseMenu(f), 'z');
        QCOMPARE(ShownKinds(), QStringList{"open dialog"});
        QCOMPARE(f.Snap(), before);
    }
};

QTEST_MAIN(ZweiTexteCommandsTest)
#include "test_ZweiTexteCommands.moc"
