// The four pages of "Von Hand", one per cipher, and what they share.
#pragma once

#include "U_Haeufigkeiten.h"
#include "U_VonHand.h"

#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTableWidget;
class TGitterModell;

// ---- Shared pieces --------------------------------------------------------------

namespace VonHandTeile {
// A number with a decimal comma; a share of 0..100 as "12 %".
QString Zahl(double wert, int stellen);
QString Prozent(double wert);
QString Sprachname(Analyse::Sprache sprache);
// A field's label that names it for a screen reader and moves the focus to it on its access key.
QLabel* Beschriftung(const QString& text, QWidget* feld, QWidget* parent);
// A sentence or two that say what the numbers beside them mean.
QLabel* Erklaerung(const QString& text, QWidget* parent);
// A read-only table with its column names, named for a screen reader; rows chosen whole.
QTableWidget* Tabelle(const QStringList& spalten, const QString& name, QWidget* parent);
void Zelle(QTableWidget* tabelle, int zeile, int spalte, const QString& text,
           Qt::Alignment ausrichtung = Qt::AlignCenter);
// The panes' typeface, at the size of the window's font.
QFont Schreibmaschine(const QWidget* fuer);
QStringList Buchstaben();
// The chart of letter shares beside the language's, the text's moved back by a shift.
void Balken_zeigen(TSaeulendiagramm* diagramm, const Analyse::Verteilung& text, int verschiebung,
                   Analyse::Sprache sprache, const QString& reihe);
} // namespace VonHandTeile

// A bar chart that answers the mouse: a click chooses a category, dragging
// sideways moves by whole categories.
class TZiehdiagramm : public TSaeulendiagramm {
    Q_OBJECT
public:
    explicit TZiehdiagramm(QWidget* parent);

signals:
    void Geklickt(int kategorie);
    // The mouse was dragged by this many categories to the left (negative: to the right).
    void Gezogen(int nach_links);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int gedrueckt_ = -1;
};

// A cell that shows its number (per cent) with a bar behind it, the longer the
// better the fit; the number is the cell's text, so a screen reader reads it.
class TBalkenDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int WertRolle = Qt::UserRole + 1;  // the number; the bar is full at 100
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// ---- The page ----------------------------------------------------------------------

class TVonHandSeite : public QWidget {
    Q_OBJECT
public:
    TVonHandSeite(const TVonHandDaten& daten, QWidget* parent) : QWidget(parent), daten_(daten) {}

    virtual Analyse::Chiffre Verfahren() const = 0;
    // The key as the cipher's "Decodieren" prompt takes it, when the page holds a whole one.
    virtual std::optional<std::string> Schluessel() const = 0;
    // The working text decoded with the key as it stands, as the pane's bytes; a
    // letter not yet decided stays the coded letter in lower case.
    virtual std::string Klartext() const = 0;
    virtual Analyse::VonHand::Tipp Tipp_fuer(const Analyse::VonHand::Befund& befund) const = 0;
    // Takes the step of a hint and marks it as one.
    virtual void Tipp_anwenden(const Analyse::VonHand::Tipp& tipp) = 0;
    // The field of the key, which has the focus when the page is shown.
    virtual QWidget* Schluesselfeld() const = 0;
    // The language to compare with has changed.
    virtual void Sprache_geaendert() = 0;
    // The key as the page shows it, for the dialog script.
    virtual QString Zustand() const = 0;

signals:
    // The key changed: the plain text follows.
    void Geaendert();

protected:
    // The working text decoded with a whole key through the cipher's own rule.
    std::string Decodiert(const std::string& schluessel) const;

    const TVonHandDaten& daten_;
};

// ---- Cäsar ---------------------------------------------------------------------

class TSeiteCaesar : public TVonHandSeite {
    Q_OBJECT
public:
    TSeiteCaesar(const TVonHandDaten& daten, QWidget* parent);

    Analyse::Chiffre Verfahren() const override { return Analyse::Chiffre::Caesar; }
    std::optional<std::string> Schluessel() const override;
    std::string Klartext() const override;
    Analyse::VonHand::Tipp Tipp_fuer(const Analyse::VonHand::Befund& befund) const override;
    void Tipp_anwenden(const Analyse::VonHand::Tipp& tipp) override;
    QWidget* Schluesselfeld() const override;
    void Sprache_geaendert() override;
    QString Zustand() const override;

    QSpinBox* SE_Verschiebung = nullptr;
    QLabel* L_Alphabet = nullptr;
    TZiehdiagramm* D_Balken = nullptr;
    QTableWidget* T_Verschiebungen = nullptr;
    QCheckBox* CB_Beste = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Verschoben();
    void Tabelle_fuellen();

    Analyse::Verteilung anteile_{};
    std::array<QString, 26> anfaenge_;  // the plain text's start for each shift
};

// ---- Schlüsselwort ------------------------------------------------------------

class TSeiteSchluesselwort : public TVonHandSeite {
    Q_OBJECT
public:
    TSeiteSchluesselwort(const TVonHandDaten& daten, QWidget* parent);

    Analyse::Chiffre Verfahren() const override { return Analyse::Chiffre::Schluesselwort; }
    std::optional<std::string> Schluessel() const override;
    std::string Klartext() const override;
    Analyse::VonHand::Tipp Tipp_fuer(const Analyse::VonHand::Befund& befund) const override;
    void Tipp_anwenden(const Analyse::VonHand::Tipp& tipp) override;
    QWidget* Schluesselfeld() const override;
    void Sprache_geaendert() override;
    QString Zustand() const override;

    // Gives a coded letter a plain letter (-1: none), as one step that Ctrl+Z takes back.
    void Zuordnen(int codiert, int klar);
    // Takes back the last step.
    void Rueckgaengig();
    const Analyse::VonHand::Zuordnung& Zuordnung() const { return zuordnung_; }

    QLineEdit* E_Schluesselwort = nullptr;
    QTableWidget* T_Zuordnung = nullptr;
    QTableWidget* T_Vergleich = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Setzen(const Analyse::VonHand::Zuordnung& neu, bool aus_dem_wort, const std::array<bool, 26>* tipps = nullptr);
    void Zeigen();
    void Vergleich_fuellen();

    Analyse::VonHand::Zuordnung zuordnung_;
    Analyse::VonHand::Vorkommen kommt_{};
    std::array<std::size_t, 26> anzahl_{};
    std::array<bool, 26> aus_tipp_{};
    std::array<QString, 26> gezeigt_;  // what each cell of "Klar" says, so that only changed ones are redrawn
    bool vergleich_offen_ = true;      // the language's groups are shown once the page is
    // For Ctrl+Z: the table and which of its letters came from a hint, before each step.
    std::vector<std::pair<Analyse::VonHand::Zuordnung, std::array<bool, 26>>> vorher_;
    bool wort_tippt_ = false;  // the keyword field is being typed into: it keeps its text
};

// ---- Vigenère -------------------------------------------------------------------

class TSeiteVigenere : public TVonHandSeite {
    Q_OBJECT
public:
    TSeiteVigenere(const TVonHandDaten& daten, QWidget* parent);

    Analyse::Chiffre Verfahren() const override { return Analyse::Chiffre::Vigenere; }
    std::optional<std::string> Schluessel() const override;
    std::string Klartext() const override;
    Analyse::VonHand::Tipp Tipp_fuer(const Analyse::VonHand::Befund& befund) const override;
    void Tipp_anwenden(const Analyse::VonHand::Tipp& tipp) override;
    QWidget* Schluesselfeld() const override;
    void Sprache_geaendert() override;
    QString Zustand() const override;

    // The column chosen: the one of the key letter at the cursor of "Schlüssel:".
    int Spalte() const;

    QSpinBox* SE_Laenge = nullptr;
    TZiehdiagramm* D_Kamm = nullptr;
    QTableWidget* T_Wiederholungen = nullptr;
    QLabel* L_Teiler = nullptr;
    QLineEdit* E_Schluessel = nullptr;
    QLabel* L_Spalte = nullptr;
    TZiehdiagramm* D_Spalte = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Laenge_setzen(int laenge);
    // The key length that a repeated group suggests: of the numbers that divide all
    // its distances, the one that divides most distances of the list.
    void Laenge_aus_Wiederholung(int zeile);
    void Buchstabe_setzen(int spalte, int buchstabe);
    void Feld_zeigen(int cursor);
    void Kamm_zeigen();
    void Spalte_zeigen();

    std::string schluessel_ = "?";
    std::vector<double> kamm_;
    std::vector<Analyse::VonHand::Wiederholung> wiederholungen_;
    bool feld_tippt_ = false;
};

// ---- Vertauschung ---------------------------------------------------------------

class TSeiteVertauschung : public TVonHandSeite {
    Q_OBJECT
public:
    TSeiteVertauschung(const TVonHandDaten& daten, QWidget* parent);
    ~TSeiteVertauschung() override;

    Analyse::Chiffre Verfahren() const override { return Analyse::Chiffre::Vertauschung; }
    std::optional<std::string> Schluessel() const override;
    std::string Klartext() const override;
    Analyse::VonHand::Tipp Tipp_fuer(const Analyse::VonHand::Befund& befund) const override;
    void Tipp_anwenden(const Analyse::VonHand::Tipp& tipp) override;
    QWidget* Schluesselfeld() const override;
    void Sprache_geaendert() override;
    QString Zustand() const override;

    // Moves the column at a place one place to the left (-1) or right (+1).
    void Verschieben(int platz, int richtung);
    const std::vector<int>& Anordnung() const { return anordnung_; }

    QSpinBox* SE_Spalten = nullptr;
    QLineEdit* E_Schluessel = nullptr;
    QTableView* TV_Gitter = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Anordnen(std::vector<int> anordnung, bool feld_behalten = false);
    void Spalte_gezogen(int logisch, int von, int nach);

    std::vector<int> anordnung_;
    TGitterModell* modell_ = nullptr;
};
