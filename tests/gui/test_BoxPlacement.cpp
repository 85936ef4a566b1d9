// Where the real message boxes stand: over the active modal dialog if there is
// one, else over the main window, also right after a prompt or a file dialog
// has closed (when Qt has no active window yet).
#include "Dialogs.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"

#include <QDialog>
#include <QMessageBox>
#include <QtTest>

using namespace GuiDriver;

namespace {

struct BoxPlace {
    bool Shown = false;
    QString Text;
    QWidget* Parent = nullptr;
    QRect Frame;
};

// Records where the next message box stands, then answers it with Esc.
void PlaceOfNextBox(BoxPlace* seen)
{
    WhenModal<QMessageBox>([seen](QMessageBox* box) {
        seen->Shown = true;
        seen->Text = box->text();
        seen->Parent = box->parentWidget();
        seen->Frame = box->frameGeometry();
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

} // namespace

class BoxPlacementTest : public GuiTestBase {
    Q_OBJECT
private slots:
    void boxStandsOverItsOwner_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("text");
        QTest::newRow("error after a bad shift") << "prompt" << "'zwei' is not a valid integer value.";
        QTest::newRow("error after the open dialog") << "open dialog" << "Cannot open file %1/fehlt.kla.";
        QTest::newRow("discard question") << "changed pane" << "Änderungen verwerfen?";
        QTest::newRow("message over a modal dialog") << "modal dialog" << "Über dem Dialog";
    }

    void boxStandsOverItsOwner()
    {
        QFETCH(QString, after);
        QFETCH(QString, text);
        UseRealDialogs();
        TestWindow w;
        // Away from the middle of the screen, where a box without an owner stands.
        w.Form.move(0, 0);
        QMenuBar* bar = w.Form.Menu_Main->Bar();

        QDialog dialog(&w.Form);  // shown only as the owner of the last case
        dialog.resize(200, 150);
        BoxPlace box;
        QWidget* owner = &w.Form;
        if (after == QLatin1String("prompt")) {
            AnswerPrompt(nullptr, QStringLiteral("zwei"));
            PlaceOfNextBox(&box);
            ChooseByKey(OpenMenu(bar, w.Form.MI_Codieren->DropDown()), 'c');
        } else if (after == QLatin1String("open dialog")) {
            AnswerEnter(QStringLiteral("fehlt.kla"));
            PlaceOfNextBox(&box);
            ChooseByKey(OpenMenu(bar, w.Form.MI_Datei->DropDown()), 'a');
        } else if (after == QLatin1String("changed pane")) {
            TypeText(w.Form.M_Klartext, QStringLiteral("x"));
            PlaceOfNextBox(&box);
            ChooseByKey(OpenMenu(bar, w.Form.MI_Datei->DropDown()), 'l');
        } else {
            owner = &dialog;
            WhenModal<QDialog>([&](QDialog* shown) {
                PlaceOfNextBox(&box);
                MessageDlg(text, TMsgDlgType::mtInformation, mbOK);
                shown->reject();
            });
            dialog.exec();
        }

        QVERIFY(box.Shown);
        QCOMPARE(box.Text, text.contains(QLatin1String("%1")) ? text.arg(w.Dir()) : text);
        QCOMPARE(box.Parent, owner);
        // Centred over its owner (Qt keeps it on the screen, which it fits).
        const QPoint offset = box.Frame.center() - owner->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("box at %1,%2 %3x%4, owner at %5,%6 %7x%8")
                                .arg(box.Frame.x()).arg(box.Frame.y()).arg(box.Frame.width()).arg(box.Frame.height())
                                .arg(owner->frameGeometry().x()).arg(owner->frameGeometry().y())
                                .arg(owner->frameGeometry().width()).arg(owner->frameGeometry().height())));
    }
};

QTEST_MAIN(BoxPlacementTest)
#include "test_BoxPlacement.moc"
