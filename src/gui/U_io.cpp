#include "U_io.h"

#include "Background.h"
#include "Codealgo.h"
#include "Cp1252.h"
#include "SysUtils.h"
#include "U_Ergebnis.h"
#include "U_Haeufigkeiten.h"
#include "U_VonHand.h"
#include "U_ZweiTexte.h"
#include "Version.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString CaesarTitel = QStringLiteral("Cäsar-Verschiebung");
const QString SchluesselTitel = QStringLiteral("Schlüsselwort");
const QString VigenereTitel = QStringLiteral("Vigenère-Schlüssel");
const QString VertauschungTitel = QStringLiteral("Vertauschung");
const QString FrageCodieren = QStringLiteral("Mit welchem Schlüsselwort soll der Text codiert werden?");
const QString FrageDecodieren = QStringLiteral("Mit welchem Schlüsselwort wurde der Text codiert?");
const QString BlockMuster = QStringLiteral("*.otp");
} // namespace

TF_Vexaro::TF_Vexaro(QWidget* parent) : TForm(parent)
{
    LoadLayout(*this, F_Vexaro_Layout());
}

void TF_Vexaro::FormCreate()
{
    Klar_geaendert = false;
    Code_geaendert = false;
}

// Closing would lose a changed text without a word: ask first.
bool TF_Vexaro::FormCloseQuery()
{
    return !(Klar_geaendert || Code_geaendert) || Verwerfen_erlaubt(true);
}

void TF_Vexaro::M_KlartextChange()
{
    Klar_geaendert = true;
}

void TF_Vexaro::M_CodetextChange()
{
    Code_geaendert = true;
}

bool TF_Vexaro::Verwerfen_erlaubt(bool geaendert)
{
    return !geaendert ||
        MessageDlg(QStringLiteral("Änderungen verwerfen?"), TMsgDlgType::mtConfirmation, mbYes | mbNo) ==
        TModalResult::mrYes;
}

// ---- File commands ---------------------------------------------------------

void TF_Vexaro::Neu(TMemo* pane, bool& geaendert)
{
    if (!Verwerfen_erlaubt(geaendert))
        return;
    pane->Clear();
    geaendert = false;
}

void TF_Vexaro::Oeffnen(TMemo* pane, bool& geaendert, TOpenDialog* dialog)
{
    if (!Verwerfen_erlaubt(geaendert) || !dialog->Execute())
        return;
    pane->LoadFromFile(dialog->FileName);
    geaendert = false;
}

void TF_Vexaro::Speichern(TMemo* pane, bool& geaendert, TSaveDialog* dialog)
{
    if (!dialog->Execute())
        return;
    pane->SaveToFile(dialog->FileName);
    geaendert = false;
}

void TF_Vexaro::MI_Klar_neuClick()
{
    Neu(M_Klartext, Klar_geaendert);
}

void TF_Vexaro::MI_Code_NeuClick()
{
    Neu(M_Codetext, Code_geaendert);
}

void TF_Vexaro::MI_Klar_OeffnenClick()
{
    Oeffnen(M_Klartext, Klar_geaendert, OD_Klartext);
}

void TF_Vexaro::MI_Code_OeffnenClick()
{
    Oeffnen(M_Codetext, Code_geaendert, OD_Codetext);
}

void TF_Vexaro::MI_Klar_SpeichernClick()
{
    Speichern(M_Klartext, Klar_geaendert, SD_Klartext);
}

void TF_Vexaro::MI_Code_SpeichernClick()
{
    Speichern(M_Codetext, Code_geaendert, SD_Codetext);
}

void TF_Vexaro::MI_BeendenClick()
{
    Close();
}

// ---- Cipher commands -------------------------------------------------------

TF_Vexaro::TQuelleZiel TF_Vexaro::Codierung()
{
    return {Codealgo::Codierrichtung::Codieren, Austauschweg::Codierung, M_Klartext, M_Codetext, Code_geaendert};
}

TF_Vexaro::TQuelleZiel TF_Vexaro::Decodierung()
{
    return {Codealgo::Codierrichtung::Decodieren, Austauschweg::Decodierung, M_Codetext, M_Klartext, Klar_geaendert};
}

// Opening a cipher menu writes its source pane into the exchange file, whether
// or not an entry is chosen afterwards.
void TF_Vexaro::MI_CodierenClick()
{
    Austauschweg::Quelle_schreiben(Austauschweg::Codierung, M_Klartext->Text(), Austausch_Wartezeit);
}

void TF_Vexaro::MI_DecodierenClick()
{
    Austauschweg::Quelle_schreiben(Austauschweg::Decodierung, M_Codetext->Text(), Austausch_Wartezeit);
}

bool TF_Vexaro::Nachfragen(const TQuelleZiel& weg, const QString& titel, const QString& text, QString& antwort)
{
    return Verwerfen_erlaubt(weg.Ziel_geaendert) && InputQuery(titel, text, antwort);
}

void TF_Vexaro::Ausfuehren(const TQuelleZiel& weg, Codealgo::Verfahren verfahren,
                           const Codealgo::TSchluessel& schluessel)
{
    // The pane cannot have changed since the menu opened; its text is written again all the same.
    const std::string quelle = weg.Quelle->TextInPieces();
    std::string ergebnis;
    // A long text, or another window that holds the folder's exchange files,
    // takes a while: the road runs on a worker, and the window goes on painting
    // meanwhile. It cannot be cancelled half way, so no progress dialog offers it.
    static const TBackgroundTask Aufgabe{QStringLiteral("Vexaro"), {}, {}, std::chrono::hours(24)};
    if (!RunInBackground(*this, Aufgabe, [&](TBackgroundControl&) {
            ergebnis = Austauschweg::Ausfuehren(
                weg.Dateien, quelle, [&] { Codealgo::Dateien_Umsetzen(verfahren, weg.Richtung, schluessel); },
                Austausch_Wartezeit);
        }))
        return;  // the window closes
    weg.Ziel->LoadFromBytes(ergebnis);
    weg.Ziel_geaendert = false;
}

void TF_Vexaro::Mit_Nachfrage(const TQuelleZiel& weg, Codealgo::Verfahren verfahren, const QString& titel,
                              const QString& text, const QString& vorgabe)
{
    QString antwort = vorgabe;
    if (!Nachfragen(weg, titel, text, antwort))
        return;
    // A number is read from the answer as typed, which its error message quotes;
    // a keyword acts in the files' code page. An answer that is no number ends
    // the command here, before any file is written.
    const std::string bytes =
        Codealgo::Schluessel_ist_Zahl(verfahren) ? antwort.toStdString() : Cp1252::Encode(antwort);
    const Codealgo::TSchluessel schluessel = Codealgo::Schluessel_Lesen(verfahren, bytes);
    Ausfuehren(weg, verfahren, schluessel);
}

void TF_Vexaro::MI_Codieren_CaesarClick()
{
    Mit_Nachfrage(Codierung(), Codealgo::Verfahren::Caesar, CaesarTitel,
                  QStringLiteral("Um wie viele Zeichen soll das Alphabet verschoben werden?"),
                  QString::number(Standard_Verschiebung));
}

void TF_Vexaro::MI_Decodieren_CaesarClick()
{
    Mit_Nachfrage(Decodierung(), Codealgo::Verfahren::Caesar, CaesarTitel,
                  QStringLiteral("Um wie viele Zeichen ist der Codierte Text verschoben?"),
                  QString::number(Standard_Verschiebung));
}

void TF_Vexaro::MI_Codieren_SchluesselClick()
{
    Mit_Nachfrage(Codierung(), Codealgo::Verfahren::Schluesselwort, SchluesselTitel, FrageCodieren,
                  QString::fromLatin1(Standard_Schluesselwort));
}

void TF_Vexaro::MI_Decodieren_SchluesselClick()
{
    Mit_Nachfrage(Decodierung(), Codealgo::Verfahren::Schluesselwort, SchluesselTitel, FrageDecodieren,
                  QString::fromLatin1(Standard_Schluesselwort));
}

void TF_Vexaro::MI_Codieren_VigenereClick()
{
    Mit_Nachfrage(Codierung(), Codealgo::Verfahren::Vigenere, VigenereTitel, FrageCodieren,
                  QString::fromLatin1(Standard_Schluesselwort));
}

void TF_Vexaro::MI_Decodieren_VigenereClick()
{
    Mit_Nachfrage(Decodierung(), Codealgo::Verfahren::Vigenere, VigenereTitel, FrageDecodieren,
                  QString::fromLatin1(Standard_Schluesselwort));
}

void TF_Vexaro::MI_Codieren_VertauschungClick()
{
    Mit_Nachfrage(Codierung(), Codealgo::Verfahren::Vertauschung, VertauschungTitel, FrageCodieren,
                  QString::fromLatin1(Standard_Schluesselwort));
}

void TF_Vexaro::MI_Decodieren_VertauschungClick()
{
    Mit_Nachfrage(Decodierung(), Codealgo::Verfahren::Vertauschung, VertauschungTitel, FrageDecodieren,
                  QString::fromLatin1(Standard_Schluesselwort));
}

// Each encoding draws a new pad and saves it under a name the user chooses.
// The dialog then offers the last folder but never the last pad's name: that
// pad is the key to the last message and must not be overwritten by a slip.
QString TF_Vexaro::Blockdatei_waehlen()
{
    if (!SD_OneTimePad->Execute())
        return {};
    const QString blockdatei = SD_OneTimePad->FileName;
    SD_OneTimePad->FileName = QFileInfo(blockdatei).absolutePath() + QLatin1Char('/') + BlockMuster;
    return blockdatei;
}

void TF_Vexaro::MI_Codieren_OneTimePadClick()
{
    if (!Verwerfen_erlaubt(Code_geaendert))
        return;
    const QString blockdatei = Blockdatei_waehlen();
    if (blockdatei.isEmpty())
        return;
    Ausfuehren(Codierung(), Codealgo::Verfahren::OneTimePad, {0, blockdatei.toUtf8().toStdString()});
}

void TF_Vexaro::MI_Decodieren_OneTimePadClick()
{
    if (!Verwerfen_erlaubt(Klar_geaendert) || !OD_OneTimePad->Execute())
        return;
    Ausfuehren(Decodierung(), Codealgo::Verfahren::OneTimePad,
               {0, OD_OneTimePad->FileName.toUtf8().toStdString()});
}

// ---- Analyse -----------------------------------------------------------------

Analyse::Ergebnis TF_Vexaro::Standard_Brechen(const std::string& Codetext, const Analyse::Steuerung& steuerung,
                                              bool& Abgebrochen)
{
    return Analyse::Brechen(Codetext, steuerung, Abgebrochen);
}

std::optional<std::string> TF_Vexaro::Codetext_mit_Buchstaben()
{
    std::string codetext = M_Codetext->TextInPieces();
    if (Analyse::Buchstabenzahl(codetext) == 0) {
        MessageDlg(QStringLiteral("Der codierte Text enthält keine Buchstaben."), TMsgDlgType::mtInformation, mbOK);
        return std::nullopt;
    }
    return codetext;
}

void TF_Vexaro::MI_Analyse_HaeufigkeitenClick()
{
    const auto codetext = Codetext_mit_Buchstaben();
    if (!codetext)
        return;
    // A long text takes a while to count: on a worker, with progress and "Abbrechen".
    const TBackgroundTask Aufgabe{QStringLiteral("Häufigkeiten"), QStringLiteral("Vexaro zählt die Buchstaben."),
                                  QStringLiteral("Abbrechen"), Fortschritt_nach};
    THaeufigkeitenZahlen zahlen;
    bool fertig = false;
    if (!RunInBackground(*this, Aufgabe, [&](TBackgroundControl& control) {
            const Analyse::Steuerung steuerung{[&control](double anteil) { control.Progress(anteil); }, &control.Stop()};
            fertig = Haeufigkeiten_zaehlen(*codetext, zahlen, steuerung);
        }) || !fertig)
        return;
    TF_Haeufigkeiten(zahlen, this).Zeigen();
}

bool TF_Vexaro::Im_Hintergrund_brechen(const std::string& codetext, Analyse::Ergebnis& ergebnis)
{
    const TBackgroundTask Aufgabe{QStringLiteral("Brechen"), QStringLiteral("Vexaro sucht das Verfahren und den Schlüssel."),
                                  QStringLiteral("Abbrechen"), Fortschritt_nach};
    bool abgebrochen = false;
    const bool fertig = RunInBackground(*this, Aufgabe, [&](TBackgroundControl& control) {
        const Analyse::Steuerung steuerung{[&control](double anteil) { control.Progress(anteil); }, &control.Stop()};
        ergebnis = Brechen_Routine(codetext, steuerung, abgebrochen);
    });
    return fertig && !abgebrochen;
}

// Breaking reads the coded pane as it stands and writes nothing; only
// "Übernehmen" decodes, with the key found.
void TF_Vexaro::MI_Analyse_BrechenClick()
{
    const auto codetext = Codetext_mit_Buchstaben();
    Analyse::Ergebnis ergebnis;
    if (!codetext || !Im_Hintergrund_brechen(*codetext, ergebnis))
        return;
    // The window stays open until the result is taken over: after an error
    // (a folder that takes no exchange file, another window that holds them)
    // the user can mend the cause and take it over again.
    TF_Ergebnis(ergebnis, this).Zeigen([&] { return Uebernehmen(ergebnis); });
}

bool TF_Vexaro::Uebernehmen(const Analyse::Ergebnis& ergebnis)
{
    const auto verfahren = Analyse::Codealgo_Verfahren(ergebnis.Verfahren);
    if (!verfahren || *verfahren == Codealgo::Verfahren::OneTimePad)
        return false;  // nothing to take over: no key was found
    // The key is read as the cipher's own prompt would read it.
    const Codealgo::TSchluessel schluessel = Codealgo::Schluessel_Lesen(*verfahren, ergebnis.Schluessel);
    if (!Verwerfen_erlaubt(Klar_geaendert))
        return false;
    Ausfuehren(Decodierung(), *verfahren, schluessel);
    return true;
}

// Breaking by hand reads the coded pane as it stands; the window takes its
// key over itself, and stays open when that fails.
void TF_Vexaro::MI_Analyse_VonHandClick()
{
    if (const auto codetext = Codetext_mit_Buchstaben())
        TF_VonHand(*codetext, Brechen_Routine, [this](const Analyse::Ergebnis& e) { return Uebernehmen(e); }, this)
            .Zeigen();
}

// "Zwei Texte, ein Block": the coded pane is text 1, a coded file text 2. The
// search reads both as they stand and writes nothing; only "Übernehmen" saves
// the pad found and decodes the pane with it.
void TF_Vexaro::MI_Analyse_ZweiTexteClick()
{
    const std::string code1 = M_Codetext->Text();
    const bool mitText = Analyse::Buchstabenzahl(code1) > 0;
    std::string code2;
    Analyse::Paar paar;
    if (mitText) {
        if (!OD_ZweiterCodetext->Execute())
            return;
        TMemo gelesen(nullptr);  // read as "Codiertext Öffnen..." reads a file
        gelesen.LoadFromFile(OD_ZweiterCodetext->FileName);
        code2 = gelesen.Text();
        const TBackgroundTask aufgabe{QStringLiteral("Zwei Texte, ein Block"),
                                      QStringLiteral("Vexaro sucht die beiden Texte."), QStringLiteral("Abbrechen"),
                                      Fortschritt_nach};
        bool abgebrochen = false;
        const bool fertig = RunInBackground(*this, aufgabe, [&](TBackgroundControl& control) {
            const Analyse::Steuerung steuerung{[&control](double anteil) { control.Progress(anteil); }, &control.Stop()};
            paar = Analyse::ZweiTexteEinBlock(code1, code2, {}, steuerung, abgebrochen);
        });
        if (!fertig || abgebrochen)
            return;
    }
    TF_ZweiTexte fenster(code1, code2, paar, mitText, this);
    if (fenster.Zeigen() == TModalResult::mrOk)
        Block_uebernehmen(fenster.Gefunden().Block);
}

void TF_Vexaro::Block_uebernehmen(const std::string& block)
{
    if (block.empty() || !Verwerfen_erlaubt(Klar_geaendert))
        return;
    const QString blockdatei = Blockdatei_waehlen();
    if (blockdatei.isEmpty())
        return;
    const std::string name = blockdatei.toUtf8().toStdString();
    Codealgo::Block_Speichern(name, block);
    Ausfuehren(Decodierung(), Codealgo::Verfahren::OneTimePad, {0, name});
}

// ---- About -----------------------------------------------------------------

void TF_Vexaro::MI_AboutClick()
{
    // The two lines are separated by a single CR.
    MessageDlg(QStringLiteral("Vexaro\rVersion ") + QLatin1String(VexaroVersion) +
                   QStringLiteral(" \u00A9 2026 Die Vexaro-Entwickler"),
               TMsgDlgType::mtInformation, mbOK);
}
