/*
 * Runs the commands of a window with a plain-text pane and a coded-text pane: file handling,
 * coding, decoding and breaking a code. Each pane has a flag for unsaved changes, which is checked
 * before a command replaces its text. A cipher command bundles source pane, target pane, target
 * flag and exchange route in a TRichtung, obtains the key and hands a routine to Ausfuehren, which
 * loads the result into the target. Breaking works in the background on a copy of the coded text,
 * and an accepted result is decoded along the same path. The discard question must come before
 * Ausfuehren, which overwrites its target without asking.
 */
#include "U_io.h"

#include "Background.h"
#include "Codealgo.h"
#include "Cp1252.h"
#include "SysUtils.h"
#include "U_Ergebnis.h"
#include "U_Haeufigkeiten.h"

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
    // One question covers both panes, so true stands for "at least one is changed"; with neither
    // changed the window closes unasked.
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
    // An unchanged pane needs no dialog. Any answer but Yes, such as dismissing the box, keeps the
    // text.
    return !geaendert ||
        MessageDlg(QStringLiteral("Änderungen verwerfen?"), TMsgDlgType::mtConfirmation, mbYes | mbNo) ==
        TModalResult::mrYes;
}

// ---- File commands ---------------------------------------------------------

void TF_Vexaro::Neu(TMemo* pane, bool& geaendert)
{
    // The pane and the flag must belong together, because the flag is a reference to the form's
    // own and is cleared here.
    if (!Verwerfen_erlaubt(geaendert))
        return;
    pane->Clear();
    // Cleared after the pane is emptied, so that a change event raised by Clear cannot leave the
    // flag set.
    geaendert = false;
}

void TF_Vexaro::Oeffnen(TMemo* pane, bool& geaendert, TOpenDialog* dialog)
{
    // The discard question comes first; refusing it or cancelling the file dialog leaves both pane
    // and flag as they were.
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
    // Reached only when SaveToFile returns: if it throws, the text still counts as changed and
    // closing still asks.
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

TF_Vexaro::TRichtung TF_Vexaro::Codierung()
{
    // The flag is the target pane's, not the source's, since the target is what gets overwritten.
    // It is held by reference, so Ausfuehren can clear the form's flag through a const TRichtung.
    return {Austauschweg::Codierung, M_Klartext, M_Codetext, Code_geaendert};
}

TF_Vexaro::TRichtung TF_Vexaro::Decodierung()
{
    return {Austauschweg::Decodierung, M_Codetext, M_Klartext, Klar_geaendert};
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

bool TF_Vexaro::Nachfragen(const TRichtung& richtung, const QString& titel, const QString& text, QString& antwort)
{
    // If the user keeps the target's text, the key is not asked for. On entry antwort holds the
    // suggested key, afterwards the one typed.
    return Verwerfen_erlaubt(richtung.Ziel_geaendert) && InputQuery(titel, text, antwort);
}

void TF_Vexaro::Ausfuehren(const TRichtung& richtung, const std::function<void()>& routine)
{
    // The pane cannot have changed since the menu opened; its text is written again all the same.
    const std::string ergebnis = Austauschweg::Ausfuehren(richtung.Weg, richtung.Quelle->Text(), routine,
                                                          Austausch_Wartezeit);
    // An exception from the routine that leaves the call above skips this, so the target keeps its
    // old text and flag. After a success the result counts as unchanged, and the next run replaces
    // it without a question.
    richtung.Ziel->LoadFromBytes(ergebnis);
    richtung.Ziel_geaendert = false;
}

void TF_Vexaro::Caesar(const TRichtung& richtung, const QString& text, TVerschiebungsRoutine routine)
{
    QString antwort = QString::number(Standard_Verschiebung);
    if (!Nachfragen(richtung, CaesarTitel, text, antwort))
        return;
    // Converted before Ausfuehren, so an answer on which StrToInt throws leaves the target
    // untouched. The range needs no check: the routines wrap around, so 29 shifts like 3 and turns
    // Y into B.
    const std::int32_t verschiebung = StrToInt(antwort.toStdString());
    Ausfuehren(richtung, [&] { routine(verschiebung); });
}

void TF_Vexaro::Schluessel(const TRichtung& richtung, const QString& titel, const QString& text,
                           TSchluesselRoutine routine)
{
    QString antwort = QString::fromLatin1(Standard_Schluesselwort);
    if (!Nachfragen(richtung, titel, text, antwort))
        return;
    // The routines compare single bytes, so the keyword needs one byte per character: "ä" becomes
    // E4 here, where UTF-8 would give the two bytes C3 A4.
    const std::string schluesselwort = Cp1252::Encode(antwort);
    // The lambda refers to a local, so the routine has to run before this method returns.
    Ausfuehren(richtung, [&] { routine(schluesselwort); });
}

void TF_Vexaro::OneTimePad(const TRichtung& richtung, const QString& blockdatei, TBlockRoutine routine)
{
    // A file name needs the encoding Qt uses for the file system, not the code page used for
    // keywords.
    const std::string name = QFile::encodeName(blockdatei).toStdString();
    Ausfuehren(richtung, [&] { routine(name); });
}

void TF_Vexaro::MI_Codieren_CaesarClick()
{
    // Direction and routine must match: the encoding routine reads the exchange file that the
    // decoding one writes, so mixing them would take the wrong file as source.
    Caesar(Codierung(), QStringLiteral("Um wie viele Zeichen soll das Alphabet verschoben werden?"),
           Codealgo::Codieren_Caesar);
}

void TF_Vexaro::MI_Decodieren_CaesarClick()
{
    Caesar(Decodierung(), QStringLiteral("Um wie viele Zeichen ist der Codierte Text verschoben?"),
           Codealgo::Decodieren_Caesar);
}

void TF_Vexaro::MI_Codieren_SchluesselClick()
{
    Schluessel(Codierung(), SchluesselTitel, FrageCodieren, Codealgo::Codieren_Schluessel);
}

void TF_Vexaro::MI_Decodieren_SchluesselClick()
{
    Schluessel(Decodierung(), SchluesselTitel, FrageDecodieren, Codealgo::Decodieren_Schluessel);
}

void TF_Vexaro::MI_Codieren_VigenereClick()
{
    Schluessel(Codierung(), VigenereTitel, FrageCodieren, Codealgo::Codieren_Vigenere);
}

void TF_Vexaro::MI_Decodieren_VigenereClick()
{
    Schluessel(Decodierung(), VigenereTitel, FrageDecodieren, Codealgo::Decodieren_Vigenere);
}

void TF_Vexaro::MI_Codieren_VertauschungClick()
{
    Schluessel(Codierung(), VertauschungTitel, FrageCodieren, Codealgo::Codieren_Vertauschung);
}

void TF_Vexaro::MI_Decodieren_VertauschungClick()
{
    Schluessel(Decodierung(), VertauschungTitel, FrageDecodieren, Codealgo::Decodieren_Vertauschung);
}

// Each encoding draws a new pad and saves it under a name the user chooses.
// The dialog then offers the last folder but never the last pad's name: that
// pad is the key to the last message and must not be overwritten by a slip.
void TF_Vexaro::MI_Codieren_OneTimePadClick()
{
    // Asked here because OneTimePad, unlike Caesar and Schluessel, does not go through Nachfragen.
    if (!Verwerfen_erlaubt(Code_geaendert) || !SD_OneTimePad->Execute())
        return;
    const QString blockdatei = SD_OneTimePad->FileName;
    SD_OneTimePad->FileName = QFileInfo(blockdatei).absolutePath() + QLatin1Char('/') + BlockMuster;
    OneTimePad(Codierung(), blockdatei, Codealgo::Codieren_OneTimePad);
}

void TF_Vexaro::MI_Decodieren_OneTimePadClick()
{
    if (!Verwerfen_erlaubt(Klar_geaendert) || !OD_OneTimePad->Execute())
        return;
    OneTimePad(Decodierung(), OD_OneTimePad->FileName, Codealgo::Decodieren_OneTimePad);
}

// ---- Analyse -----------------------------------------------------------------

Analyse::Ergebnis TF_Vexaro::Standard_Brechen(const std::string& Codetext, const Analyse::Steuerung& steuerung,
                                              bool& Abgebrochen)
{
    // This overload reports a stop through Abgebrochen and an empty result instead of an
    // exception.
    return Analyse::Brechen(Codetext, steuerung, Abgebrochen);
}

std::optional<std::string> TF_Vexaro::Codetext_mit_Buchstaben()
{
    std::string codetext = M_Codetext->Text();
    // Digits, blanks and punctuation do not count, so a returned text has something to analyse.
    if (Analyse::Buchstabenzahl(codetext) == 0) {
        MessageDlg(QStringLiteral("Der codierte Text enthält keine Buchstaben."), TMsgDlgType::mtInformation, mbOK);
        return std::nullopt;
    }
    return codetext;
}

void TF_Vexaro::MI_Analyse_HaeufigkeitenClick()
{
    // The window is a temporary destroyed at the end of the statement, so Zeigen must not return
    // while it is still in use.
    if (const auto codetext = Codetext_mit_Buchstaben())
        TF_Haeufigkeiten(*codetext, this).Zeigen();
}

bool TF_Vexaro::Im_Hintergrund_brechen(const std::string& codetext, Analyse::Ergebnis& ergebnis)
{
    const TBackgroundTask Aufgabe{QStringLiteral("Brechen"), QStringLiteral("Vexaro sucht das Verfahren und den Schlüssel."),
                                  QStringLiteral("Abbrechen"), Fortschritt_nach};
    bool abgebrochen = false;
    // The task writes ergebnis and abgebrochen by reference; they may be read only once
    // RunInBackground has returned.
    const bool fertig = RunInBackground(*this, Aufgabe, [&](TBackgroundControl& control) {
        const Analyse::Steuerung steuerung{[&control](double anteil) { control.Progress(anteil); }, &control.Stop()};
        ergebnis = Brechen_Routine(codetext, steuerung, abgebrochen);
    });
    // A stop can show in either value, and in both cases ergebnis must not be used.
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
    if (TF_Ergebnis(ergebnis, this).Zeigen() == TModalResult::mrOk)
        Uebernehmen(ergebnis);
}

void TF_Vexaro::Uebernehmen(const Analyse::Ergebnis& ergebnis)
{
    using Analyse::Chiffre;
    const std::string& schluessel = ergebnis.Schluessel;
    std::function<void()> routine;
    switch (ergebnis.Verfahren) {
    case Chiffre::Caesar:
        // The key of a Caesar result is the shift as decimal digits. It is captured by value,
        // while the other cases refer to the key inside ergebnis, which outlives the call below.
        routine = [verschiebung = StrToInt(schluessel)] { Codealgo::Decodieren_Caesar(verschiebung); };
        break;
    case Chiffre::Schluesselwort:
        routine = [&] { Codealgo::Decodieren_Schluessel(schluessel); };
        break;
    case Chiffre::Vigenere:
        routine = [&] { Codealgo::Decodieren_Vigenere(schluessel); };
        break;
    case Chiffre::Vertauschung:
        routine = [&] { Codealgo::Decodieren_Vertauschung(schluessel); };
        break;
    case Chiffre::OneTimePad:
    case Chiffre::Unbekannt:
        // These two have no key to decode with, so the method ends before asking about the plain
        // text.
        return;
    }
    // No cipher menu was opened on this path, so it depends on Ausfuehren passing the coded pane's
    // text along itself.
    if (Verwerfen_erlaubt(Klar_geaendert))
        Ausfuehren(Decodierung(), routine);
}

// ---- About -----------------------------------------------------------------

void TF_Vexaro::MI_AboutClick()
{
    // The two lines are separated by a single CR.
    MessageDlg(QStringLiteral("Vexaro\rVersion 1.0 \u00A9 2026 Die Vexaro-Entwickler"), TMsgDlgType::mtInformation,
               mbOK);
}
