/*
 * Lets the user break a coded text by hand on four pages, one per cipher, with the plain text
 * below following the key. The pages work on daten_ and report changes by Geaendert; Aktualisieren
 * then reloads the plain text and decides whether "Übernehmen" is offered. Meanwhile a background
 * job runs "Brechen" on the whole text, and Befund_da stores what it found, from which Tipp_geben
 * draws its hints. The job uses the window's members, so it is started last in the constructor and
 * ended first in the destructor.
 */
#include "U_VonHand.h"

#include "Background.h"
#include "Codealgo.h"
#include "ErrorDisplay.h"
#include "ModalForm.h"
#include "PaneText.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "U_VonHand_Seiten.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace VonHandTeile;
namespace VH = Analyse::VonHand;

namespace {

const QString Augenblick = QStringLiteral("Einen Augenblick …");

// Letters whose plain letter is not decided yet come as the coded letter in
// lower case: grey and italic, so that they stand apart while the text's
// pattern stays readable.
class TOffeneBuchstaben : public QSyntaxHighlighter {
public:
    // The document becomes the parent and deletes the highlighter with itself. The colour is taken
    // once, at construction.
    explicit TOffeneBuchstaben(QTextDocument* document, const QColor& farbe) : QSyntaxHighlighter(document)
    {
        format_.setForeground(farbe);
        format_.setFontItalic(true);
    }

protected:
    void highlightBlock(const QString& text) override
    {
        // Formats a run of small letters in one go and moves i behind it: in "ABcdE" the run
        // starts at 2 and is 2 long. Only a to z count, so capitals, digits and umlauts keep the
        // normal look.
        for (qsizetype i = 0; i < text.size();) {
            if (text[i] < QLatin1Char('a') || text[i] > QLatin1Char('z')) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < text.size() && text[j] >= QLatin1Char('a') && text[j] <= QLatin1Char('z'))
                ++j;
            setFormat(int(i), int(j - i), format_);
            i = j;
        }
    }

private:
    QTextCharFormat format_;
};

QString Tausender(std::size_t zahl)
{
    return QLocale(QLocale::German).toString(qulonglong(zahl));
}

} // namespace

TF_VonHand::TF_VonHand(const std::string& codetext, TBrechen brechen, TUebernehmen uebernehmen, QWidget* parent)
    : QDialog(parent), uebernehmen_(std::move(uebernehmen))
{
    setObjectName(QStringLiteral("F_VonHand"));
    setWindowTitle(QStringLiteral("Von Hand"));
    setSizeGripEnabled(true);
    // Has to be filled, language included, before the pages are built below, since their
    // constructors receive it. The language is guessed from the start of the text.
    daten_.Text = VH::Arbeitstext_von(codetext);
    daten_.Sprache = Analyse::NaechsteSprache(daten_.Text.Anfang);

    // The language to compare with, as in "Häufigkeiten".
    auto* wahl = new QHBoxLayout;
    RB_Deutsch = new QRadioButton(QStringLiteral("&Deutsch"), this);
    RB_Englisch = new QRadioButton(QStringLiteral("&Englisch"), this);
    RB_Deutsch->setObjectName(QStringLiteral("RB_Deutsch"));
    RB_Englisch->setObjectName(QStringLiteral("RB_Englisch"));
    auto* gruppe = new QButtonGroup(this);
    gruppe->addButton(RB_Deutsch);
    gruppe->addButton(RB_Englisch);
    (daten_.Sprache == Analyse::Sprache::Deutsch ? RB_Deutsch : RB_Englisch)->setChecked(true);
    wahl->addWidget(new QLabel(QStringLiteral("Vergleich mit:"), this));
    wahl->addWidget(RB_Deutsch);
    wahl->addWidget(RB_Englisch);
    wahl->addStretch();

    TC_Seiten = new QTabWidget(this);
    TC_Seiten->setObjectName(QStringLiteral("TC_Seiten"));
    TC_Seiten->setAccessibleName(QStringLiteral("Verfahren"));
    Caesar = new TSeiteCaesar(daten_, this);
    Schluesselwort = new TSeiteSchluesselwort(daten_, this);
    Vigenere = new TSeiteVigenere(daten_, this);
    Vertauschung = new TSeiteVertauschung(daten_, this);
    TC_Seiten->addTab(Caesar, QStringLiteral("&Cäsar"));
    TC_Seiten->addTab(Schluesselwort, QStringLiteral("&Schlüsselwort"));
    TC_Seiten->addTab(Vigenere, QStringLiteral("V&igenère"));
    TC_Seiten->addTab(Vertauschung, QStringLiteral("&Vertauschung"));

    L_Tipp = new QLabel(this);
    L_Tipp->setObjectName(QStringLiteral("L_Tipp"));
    L_Tipp->setWordWrap(true);
    L_Tipp->setFrameShape(QFrame::StyledPanel);
    L_Tipp->setBackgroundRole(QPalette::ToolTipBase);
    L_Tipp->setForegroundRole(QPalette::ToolTipText);
    L_Tipp->setAutoFillBackground(true);
    L_Tipp->setTextFormat(Qt::PlainText);
    L_Tipp->setTextInteractionFlags(Qt::TextSelectableByMouse);
    L_Tipp->hide();

    M_Klartext = new TMemo(this);
    M_Klartext->setObjectName(QStringLiteral("M_Klartext"));
    M_Klartext->setReadOnly(true);
    M_Klartext->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    M_Klartext->setFont(Schreibmaschine(this));
    M_Klartext->setAccessibleDescription(
        QStringLiteral("Kleine Buchstaben sind noch nicht entschieden: Dort steht der codierte Buchstabe."));
    // No pointer is kept: the document owns the highlighter, which runs again whenever the text
    // changes.
    new TOffeneBuchstaben(M_Klartext->document(), palette().color(QPalette::Disabled, QPalette::Text));
    auto* klarzeile = new QHBoxLayout;
    klarzeile->addWidget(Beschriftung(QStringLiteral("&Klartext:"), M_Klartext, this));
    // L_Auszug exists only for a shortened text, so other code has to test it before use.
    if (daten_.Text.Gekuerzt()) {
        L_Auszug = new QLabel(QStringLiteral("Die Seiten arbeiten mit den ersten %1 der %2 Buchstaben; "
                                             "„Übernehmen“ decodiert den ganzen Text.")
                                  .arg(Tausender(daten_.Text.Buchstaben.size()), Tausender(daten_.Text.Alle.size())),
                              this);
        L_Auszug->setObjectName(QStringLiteral("L_Auszug"));
        L_Auszug->setWordWrap(true);
        klarzeile->addWidget(L_Auszug, 1);
    } else {
        klarzeile->addStretch();
    }

    // "Tipp" on the left, apart from the buttons that end the window.
    B_Tipp = new QPushButton(QStringLiteral("&Tipp"), this);
    B_Tipp->setObjectName(QStringLiteral("B_Tipp"));
    auto* knoepfe = new QDialogButtonBox(this);
    B_Uebernehmen = knoepfe->addButton(QStringLiteral("Ü&bernehmen"), QDialogButtonBox::ApplyRole);
    B_Uebernehmen->setObjectName(QStringLiteral("B_Uebernehmen"));
    B_Schliessen = knoepfe->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    B_Schliessen->setObjectName(QStringLiteral("B_Schliessen"));
    // Enter takes the key over once it is whole; on a button that has the focus, Enter presses that one.
    B_Uebernehmen->setDefault(true);
    connect(B_Tipp, &QPushButton::clicked, this, [this] { Tipp_geben(); });
    // The button does not close the window by itself; it stays open when there is no usable key or
    // the take-over fails.
    connect(B_Uebernehmen, &QPushButton::clicked, this, [this] {
        if (Uebernehmen_versuchen())
            accept();
    });
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(wahl);
    layout->addWidget(TC_Seiten, 3);
    layout->addWidget(L_Tipp);
    layout->addLayout(klarzeile);
    layout->addWidget(M_Klartext, 1);
    auto* unten = new QHBoxLayout;
    unten->addWidget(B_Tipp);
    unten->addWidget(knoepfe, 1);
    layout->addLayout(unten);

    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages wherever the focus is.
    const auto blaettern = [this](int schritt) {
        // Adding the count before the remainder keeps it from going negative: one back from page 0
        // of 4 gives (0 - 1 + 4) % 4 = 3.
        TC_Seiten->setCurrentIndex((TC_Seiten->currentIndex() + schritt + TC_Seiten->count()) % TC_Seiten->count());
    };
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this, this, [blaettern] { blaettern(1); });
    // With Shift held, Qt reports the Tab key as Backtab.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this, this, [blaettern] { blaettern(-1); });
    // Connected only now, because adding the first tab already changes the current page, at a time
    // when the hint and the plain text did not exist yet. The first page is therefore shown by the
    // direct call further down.
    connect(TC_Seiten, &QTabWidget::currentChanged, this, [this] { Seite_gezeigt(); });
    for (TVonHandSeite* seite : std::initializer_list<TVonHandSeite*>{Caesar, Schluesselwort, Vigenere, Vertauschung})
        connect(seite, &TVonHandSeite::Geaendert, this, [this, seite] {
            // A hidden page may change too, for instance with the language; its plain text is
            // fetched when Seite_gezeigt brings it to the front.
            if (seite == Seite())
                Aktualisieren();
        });
    connect(RB_Deutsch, &QRadioButton::toggled, this, [this](bool an) {
        // The language is stored before the pages are told, since Sprache_geaendert passes none
        // along. RB_Deutsch toggles whichever button is chosen, so one connection will do.
        daten_.Sprache = an ? Analyse::Sprache::Deutsch : Analyse::Sprache::Englisch;
        for (TVonHandSeite* seite :
             std::initializer_list<TVonHandSeite*>{Caesar, Schluesselwort, Vigenere, Vertauschung})
            seite->Sprache_geaendert();
    });

    // At a size that fits a screen of 1024 × 768 with its panel and the window's frame.
    const QFontMetrics fm(font());
    QSize groesse(fm.averageCharWidth() * 150, fm.lineSpacing() * 46);
    groesse = groesse.boundedTo(QSize(1000, 690));
    // Leaves 24 pixels across and 78 down for the window's frame and title.
    if (const QScreen* bildschirm = screen())
        groesse = groesse.boundedTo(bildschirm->availableSize() - QSize(24, 78));
    resize(groesse);
    Seite_gezeigt();

    // What "Brechen" finds gives the hints: worked out meanwhile on the worker.
    brechen_ = std::make_unique<TBackgroundJob>(
        [this, text = codetext, sprache = daten_.Sprache, brechen = std::move(brechen)](TBackgroundControl& control) {
            // The language's groups first: the pages that show them are not the first one shown.
            VH::Sprachgruppen_vorbereiten(sprache);
            bool abgebrochen = false;
            // Works on its own copies of the text and the language, as the user may switch
            // daten_.Sprache meanwhile. No progress is asked for, only the stop flag is handed on.
            Analyse::Ergebnis e = brechen(text, Analyse::Steuerung{{}, &control.Stop()}, abgebrochen);
            if (abgebrochen)
                return;
            // The hints are derived without the plain text, which can be as long as the coded one.
            e.Klartext.clear();
            // The worker writes gefunden_ only; the window's hints read befund_, which Befund_da
            // fills from it once the job is over. A stopped run stores nothing.
            gefunden_ = VH::Befund_von(e, daten_.Text);
        },
        [this](std::exception_ptr fehler) { Befund_da(fehler); });
}

// The worker stops first; then the pages go while the text they show is still
// there, and without telling a window that is going.
TF_VonHand::~TF_VonHand()
{
    // The job reads daten_ and writes gefunden_, so it has to be over before any member goes.
    brechen_.reset();
    // Otherwise a signal sent while the pages are being deleted could call Seite_gezeigt or
    // Aktualisieren, which ask the current page.
    TC_Seiten->disconnect(this);
    for (TVonHandSeite* seite : std::initializer_list<TVonHandSeite*>{Caesar, Schluesselwort, Vigenere, Vertauschung})
        seite->disconnect(this);
    // Left to the base class, the pages would be deleted only after this class's members, daten_
    // among them.
    delete TC_Seiten;
}

// The cast holds because the four tabs added in the constructor are all TVonHandSeite.
TVonHandSeite* TF_VonHand::Seite() const
{
    return static_cast<TVonHandSeite*>(TC_Seiten->currentWidget());
}

std::optional<std::string> TF_VonHand::Schluessel() const
{
    // Only a key that the cipher's "Decodieren" prompt takes: read as it reads it, and tried.
    auto schluessel = Seite()->Schluessel();
    // Used below without a test, so a page's cipher has to be one that Codealgo knows.
    const auto verfahren = Analyse::Codealgo_Verfahren(Seite()->Verfahren());
    try {
        // Decodes an empty text, which costs nothing but brings out the errors of an unusable key.
        // An Exception from reading or from the trial empties the result, so callers see "no key
        // yet" rather than an error.
        if (schluessel)
            Codealgo::Umsetzen(*verfahren, Codealgo::Codierrichtung::Decodieren, {},
                               Codealgo::Schluessel_Lesen(*verfahren, *schluessel));
    } catch (const Exception&) {
        schluessel.reset();
    }
    return schluessel;
}

void TF_VonHand::Seite_gezeigt()
{
    // A hint belongs to the page it was given for, and so does a request still waiting. The text
    // is cleared as well as hidden, because Beschreibung goes by the text and not by whether the
    // label shows.
    L_Tipp->hide();
    L_Tipp->clear();
    tipp_erbeten_ = false;
    Seite()->Schluesselfeld()->setFocus();
    Aktualisieren();
}

// The plain text follows the key, and "Übernehmen" is offered (and Enter's) once the key is whole.
void TF_VonHand::Aktualisieren()
{
    // Loading the text would throw the view back, so the position is remembered and set again; the
    // scroll bar limits it if the new text is shorter.
    QScrollBar* leiste = M_Klartext->verticalScrollBar();
    const int oben = leiste->value();
    M_Klartext->LoadFromBytes(Seite()->Klartext());
    leiste->setValue(oben);
    // Disabled, the button cannot be pressed by Enter either, so an unfinished key is not taken
    // over by accident.
    B_Uebernehmen->setEnabled(Schluessel().has_value());
}

void TF_VonHand::Tipp_zeigen(const QString& satz)
{
    L_Tipp->setText(QStringLiteral("Tipp: ") + satz);
    L_Tipp->show();
}

void TF_VonHand::Tipp_geben()
{
    // An error from the job is final and answers every request with the same sentence.
    if (!fehler_.isEmpty()) {
        Tipp_zeigen(fehler_);
        return;
    }
    // The job is still running: the request is noted, and Befund_da calls this method again when
    // the findings are there.
    if (!befund_) {
        tipp_erbeten_ = true;
        Tipp_zeigen(Augenblick);
        return;
    }
    tipp_erbeten_ = false;
    // Worked out from the page as it stands, before applying the hint changes it.
    const VH::Tipp tipp = Seite()->Tipp_fuer(*befund_);
    Seite()->Tipp_anwenden(tipp);
    Tipp_zeigen(QString::fromStdString(tipp.Satz));
}

void TF_VonHand::Befund_da(std::exception_ptr fehler)
{
    if (fehler) {
        try {
            // Thrown again only to tell the types apart. bad_alloc has to come before
            // std::exception, from which it derives.
            std::rethrow_exception(fehler);
        } catch (const Exception& e) {
            fehler_ = QString::fromStdString(e.Message);
        } catch (const std::bad_alloc&) {
            fehler_ = QStringLiteral("Out of memory");
        } catch (const std::exception& e) {
            fehler_ = QString::fromUtf8(e.what());
        }
        // The sentence around the message also makes sure that fehler_ is not empty, which is how
        // Tipp_geben recognises a failure.
        fehler_ = QStringLiteral("„Brechen“ konnte den Text nicht untersuchen (%1).").arg(fehler_);
    } else {
        befund_ = gefunden_;
    }
    if (tipp_erbeten_)
        Tipp_geben();
}

bool TF_VonHand::Uebernehmen_versuchen()
{
    const auto schluessel = Schluessel();
    if (!schluessel)
        return false;
    Analyse::Ergebnis e;
    // The result carries just the cipher, the key and the mark that the text is broken; the plain
    // text stays empty, as the pages may know only its beginning.
    e.Verfahren = Seite()->Verfahren();
    e.Schluessel = *schluessel;
    e.Gebrochen = true;
    bool uebernommen = false;
    // When uebernehmen_ throws, the assignment does not happen and uebernommen stays false, so the
    // window remains open.
    ErrorDisplay::HandleEvent([&] { uebernommen = uebernehmen_(e); });
    // Remembered for Zeigen, which must not take the same key over a second time.
    uebernommen_ = uebernommen;
    return uebernommen;
}

TModalResult TF_VonHand::Zeigen()
{
    // mrOk can come from the button, which has already taken the key over, or from a script, which
    // has not; uebernommen_ tells them apart. If the scripted take-over fails, the caller gets
    // mrCancel.
    const TModalResult ergebnis = ShowModal(*this, [this] { return Beschreibung(); });
    // A scripted "Übernehmen" takes the page's key over as the button does.
    if (ergebnis == TModalResult::mrOk && !uebernommen_ && !Uebernehmen_versuchen())
        return TModalResult::mrCancel;
    return ergebnis;
}

TDialogShown TF_VonHand::Beschreibung() const
{
    TDialogShown shown;
    shown.Kind = TDialogKind::Form;
    shown.Title = windowTitle();
    // Removes the mark for the keyboard shortcut: "V&igenère" is reported as "Vigenère".
    QStringList zeilen{QStringLiteral("Seite: ") + TC_Seiten->tabText(TC_Seiten->currentIndex()).remove(QLatin1Char('&')),
                       Seite()->Zustand()};
    if (L_Auszug)
        zeilen << L_Auszug->text();
    if (!L_Tipp->text().isEmpty())
        zeilen << L_Tipp->text();
    // The first 200 characters are enough for the script and keep the description short for a long
    // text.
    zeilen << QStringLiteral("Klartext: ") + PaneText::Decode(Seite()->Klartext()).left(200);
    shown.Text = zeilen.join(QLatin1Char('\n'));
    // OK is offered under the same condition as the button, so a script is not offered it while
    // the key is unfinished.
    shown.Buttons = B_Uebernehmen->isEnabled() ? mbOK | mbCancel : mbCancel;
    return shown;
}
