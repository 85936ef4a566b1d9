// The window "Häufigkeiten": the letter shares of the coded text as bars beside
// those of German or English, the number of letters and the indices of
// coincidence, and the mean index of coincidence of the columns for a key
// length of 1 to 20, in which a Vigenère key length stands out. The numbers
// behind both charts are in tables too, for a screen reader.
#pragma once

#include "Analyse.h"
#include "DialogScript.h"

#include <QDialog>
#include <QPalette>
#include <QStringList>
#include <string>
#include <vector>

class QLabel;
class QRadioButton;
class QTableWidget;
class QTabWidget;

// A bar chart drawn with QPainter: groups of bars, one group per category and
// one bar per series, with horizontal reference lines and a legend. It takes
// its colours from the palette and its sizes from the font, so it follows the
// look and the font size, and it fills the room it is given.
class TSaeulendiagramm : public QWidget {
    Q_OBJECT
public:
    struct TReihe {
        QString Name;
        std::vector<double> Werte;  // one per category; a negative value is not shown
        QPalette::ColorRole Farbe;
        int Deckkraft = 255;
        std::vector<bool> Unsicher{};  // per category: drawn pale and hatched (none: all sure)
    };
    struct TLinie {
        QString Name;
        double Wert;
        Qt::PenStyle Stil;
    };

    explicit TSaeulendiagramm(QWidget* parent);

    // The value axis runs from 0 to at least hoechstwert, labelled with that
    // many decimals after scaling by faktor (100 for percent).
    void Setzen(const QStringList& kategorien, const std::vector<TReihe>& reihen, const std::vector<TLinie>& linien,
                double hoechstwert, double faktor, int nachkommastellen, const QString& achse);

    // Where things are drawn: the top of the value axis (a value there reaches the
    // top of the plot area), the plot area, and the bar of a category and series.
    double Oben() const;
    QRectF Flaeche() const;
    QRectF Saeule(int kategorie, std::size_t reihe) const;
    // The legend's entry for the pale bars (empty: none).
    void UnsicherName(const QString& name) { unsicherName_ = name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The category whose group of bars lies at a point (-1: none), for a chart
    // that answers the mouse.
    int KategorieBei(const QPoint& punkt) const;
    // Frames one category's group of bars (-1: none).
    void Hervorheben(int kategorie);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList kategorien_;
    std::vector<TReihe> reihen_;
    std::vector<TLinie> linien_;
    double hoechstwert_ = 1;
    double faktor_ = 1;
    int nachkommastellen_ = 0;
    QString achse_;
    int hervorgehoben_ = -1;
    QString unsicherName_;
};

// The numbers the window shows of a coded text. Counting them takes a while for
// a long text, so it runs on a worker thread, step by step.
struct THaeufigkeitenZahlen {
    std::size_t Buchstaben = 0;
    double Koinzidenzindex = 0;
    Analyse::Verteilung Anteile{};
    std::vector<double> Spalten;  // the comb: the columns' mean index for key lengths 1, 2, ...
    Analyse::Sprache Naechste = Analyse::Sprache::Deutsch;
};
// Counts them; the progress is reported after each step, and the stop flag is
// looked at between steps: false when it stopped the counting.
bool Haeufigkeiten_zaehlen(const std::string& codetext, THaeufigkeitenZahlen& zahlen,
                           const Analyse::Steuerung& steuerung);

class TF_Haeufigkeiten : public QDialog {
    Q_OBJECT
public:
    TF_Haeufigkeiten(const THaeufigkeitenZahlen& gezaehlt, QWidget* parent);

    // Shows the window modally until "Schließen" or Esc.
    void Zeigen();
    // What the window shows, for the dialog script.
    TDialogShown Beschreibung() const;

    Analyse::Sprache Vergleich() const { return sprache_; }

    QRadioButton* RB_Deutsch = nullptr;
    QRadioButton* RB_Englisch = nullptr;
    QLabel* L_Zahlen = nullptr;
    QTabWidget* TC_Ansicht = nullptr;
    TSaeulendiagramm* D_Buchstaben = nullptr;
    TSaeulendiagramm* D_Spalten = nullptr;
    QTableWidget* T_Buchstaben = nullptr;
    QTableWidget* T_Spalten = nullptr;

private:
    void Vergleichen(Analyse::Sprache sprache);

    Analyse::Sprache sprache_;
    Analyse::Verteilung text_;
    std::vector<double> spalten_;
    std::size_t buchstaben_ = 0;
};
