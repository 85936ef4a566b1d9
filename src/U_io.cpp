#include "U_io.h"

#include "Codealgo.h"
#include "Cp1252.h"
#include "Streams.h"
#include "SysUtils.h"

namespace {
const char* const KlarTmp = "Klar.tmp";
const char* const CodeTmp = "Code.tmp";
const QString CaesarTitel = QStringLiteral("Cäsar-Verschiebung");
const QString SchluesselTitel = QStringLiteral("Schlüsselwort");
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

TF_Vexaro::TRichtung TF_Vexaro::Codierung()
{
    return {M_Klartext, KlarTmp, Klar_tmp_aktuell, M_Codetext, Code_geaendert, CodeTmp};
}

TF_Vexaro::TRichtung TF_Vexaro::Decodierung()
{
    return {M_Codetext, CodeTmp, Code_tmp_aktuell, M_Klartext, Klar_geaendert, KlarTmp};
}

void TF_Vexaro::Quelldatei_schreiben(const TRichtung& richtung)
{
    richtung.Quelldatei_aktuell = false;
    WriteFileInPlace(QString::fromLatin1(richtung.Quelldatei), richtung.Quelle->Text());
    richtung.Quelldatei_aktuell = true;
}

// Opening a cipher menu writes its source pane into the exchange file, whether
// or not an entry is chosen afterwards.
void TF_Vexaro::MI_CodierenClick()
{
    Quelldatei_schreiben(Codierung());
}

void TF_Vexaro::MI_DecodierenClick()
{
    Quelldatei_schreiben(Decodierung());
}

bool TF_Vexaro::Nachfragen(const TRichtung& richtung, const QString& titel, const QString& text, QString& antwort)
{
    return Verwerfen_erlaubt(richtung.Ziel_geaendert) && InputQuery(titel, text, antwort);
}

void TF_Vexaro::Ausfuehren(const TRichtung& richtung, const std::function<void()>& routine)
{
    // If writing the source file failed as the menu opened, the file still
    // holds an older text: write it again rather than show a stale result.
    if (!richtung.Quelldatei_aktuell)
        Quelldatei_schreiben(richtung);
    routine();
    richtung.Ziel->LoadFromFile(QString::fromLatin1(richtung.Zieldatei));
    richtung.Ziel_geaendert = false;
}

void TF_Vexaro::Caesar(const TRichtung& richtung, const QString& text, void (*routine)(std::int32_t))
{
    QString antwort = QString::number(Standard_Verschiebung);
    if (!Nachfragen(richtung, CaesarTitel, text, antwort))
        return;
    const std::int32_t verschiebung = StrToInt(antwort.toStdString());
    Ausfuehren(richtung, [&] { routine(verschiebung); });
}

void TF_Vexaro::Schluessel(const TRichtung& richtung, const QString& text, void (*routine)(const std::string&))
{
    QString antwort = QString::fromLatin1(Standard_Schluesselwort);
    if (!Nachfragen(richtung, SchluesselTitel, text, antwort))
        return;
    const std::string schluesselwort = Cp1252::Encode(antwort);
    Ausfuehren(richtung, [&] { routine(schluesselwort); });
}

void TF_Vexaro::MI_Codieren_CaesarClick()
{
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
    Schluessel(Codierung(), QStringLiteral("Mit welchem Schlüsselwort soll der Text codiert werden?"),
               Codealgo::Codieren_Schluessel);
}

void TF_Vexaro::MI_Decodieren_SchluesselClick()
{
    Schluessel(Decodierung(), QStringLiteral("Mit welchem Schlüsselwort wurde der Text codiert?"),
               Codealgo::Decodieren_Schluessel);
}

// ---- About -----------------------------------------------------------------

void TF_Vexaro::MI_AboutClick()
{
    // The two lines are separated by a single CR.
    MessageDlg(QStringLiteral("Vexaro\rVersion 1.0 \u00A9 2026 Die Vexaro-Entwickler"), TMsgDlgType::mtInformation,
               mbOK);
}
