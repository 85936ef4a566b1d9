/*
 * Draws the letter shares and the columns' indices of coincidence as bar charts and lists the same
 * numbers in tables. Haeufigkeiten_zaehlen first fills a THaeufigkeitenZahlen step by step; the
 * window's constructor copies what it needs from it and builds the widgets, and Vergleichen then
 * fills both charts and the letter table, again at each change of language. A chart keeps what
 * Setzen gives it. Oben, Flaeche and Saeule work out the geometry afresh from that, the font and
 * the widget's size, so that painting and finding a category under the mouse agree.
 */
#include "U_Haeufigkeiten.h"

#include "ModalForm.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

using Analyse::Sprache;

namespace {

// Counting, the chart's categories and the marks for unsure columns share this limit, so they stay
// in step when it changes.
constexpr int Laengen = 20;  // key lengths shown in the comb
// Fewer letters than this in each column say little about their index of coincidence.
constexpr std::size_t SichereSpalte = 12;

// Always the German form with fixed decimals, whatever the system's locale: 0.0762 with 3 decimals
// gives "0,076".
QString Zahl(double value, int decimals)
{
    return QLocale(QLocale::German).toString(value, 'f', decimals);
}

QString Sprachname(Sprache sprache)
{
    return QString::fromStdString(Analyse::Name(sprache));
}

// In the order in which the shares are indexed: 0 is A, 25 is Z.
QStringList Buchstaben()
{
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters << QString(QLatin1Char(c));
    return letters;
}

// A step for the value axis of 1, 2 or 5 times a power of ten, giving about four lines.
double Schritt(double hoechstwert)
{
    // The value must be greater than zero for the logarithm below; the window passes floors of
    // 0.05 and 0.04 to Setzen, which ensures that. The step becomes 1 to 2.5 times this quarter,
    // so the axis ends up with two to four steps.
    const double roh = hoechstwert / 4;
    // The power of ten at or below the quarter. 17.4 / 4 = 4.35 gives 1, and the loop stops at 5;
    // 0.076 / 4 = 0.019 gives 0.01, and the loop stops at 0.02.
    const double zehner = std::pow(10.0, std::floor(std::log10(roh)));
    for (double f : {1.0, 2.0, 5.0})
        if (f * zehner >= roh)
            return f * zehner;
    // Reached when the quarter lies above five times the power of ten: 24 / 4 = 6 gives a step of
    // 10.
    return 10 * zehner;
}

// Starts without rows: the caller adds them, either at once (the letters) or one at a time (the
// key lengths).
QTableWidget* Tabelle(const QStringList& spalten, const QString& name, QWidget* parent)
{
    auto* table = new QTableWidget(0, int(spalten.size()), parent);
    table->setHorizontalHeaderLabels(spalten);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    // The hidden header still sets the row heights, so the rows follow the font.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Tab leaves the table for the next widget instead of walking through the cells, which the
    // arrow keys still do.
    table->setTabKeyNavigation(false);
    table->setAccessibleName(name);
    return table;
}

// The row must exist by now. The table owns the item and deletes the one it replaces, so
// Vergleichen can fill the same cells again.
void Zelle(QTableWidget* table, int row, int column, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(column == 0 ? Qt::Alignment(Qt::AlignCenter) : Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

} // namespace

// ---- The chart ----------------------------------------------------------------

TSaeulendiagramm::TSaeulendiagramm(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

// hoechstwert is only a lower bound for the axis, which keeps small values from being blown up to
// full height. The values stay in their own unit; faktor acts on the labels and on the choice of
// the step.
void TSaeulendiagramm::Setzen(const QStringList& kategorien, const std::vector<TReihe>& reihen,
                              const std::vector<TLinie>& linien, double hoechstwert, double faktor,
                              int nachkommastellen, const QString& achse)
{
    kategorien_ = kategorien;
    reihen_ = reihen;
    linien_ = linien;
    hoechstwert_ = hoechstwert;
    // A negative value, which stands for a bar left out, changes nothing here, since the maximum
    // starts from the bound given.
    for (const TReihe& reihe : reihen_)
        for (double wert : reihe.Werte)
            hoechstwert_ = std::max(hoechstwert_, wert);
    // The reference lines count too, so that one above the highest bar still lies within the plot
    // area.
    for (const TLinie& linie : linien_)
        hoechstwert_ = std::max(hoechstwert_, linie.Wert);
    faktor_ = faktor;
    nachkommastellen_ = nachkommastellen;
    achse_ = achse;
    update();
}

QSize TSaeulendiagramm::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.averageCharWidth() * 70, fm.lineSpacing() * 14};
}

QSize TSaeulendiagramm::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.averageCharWidth() * 40, fm.lineSpacing() * 8};
}

double TSaeulendiagramm::Oben() const
{
    // The step is chosen in the unit of the labels and then scaled back, so that the labels are
    // round numbers. With a maximum of 0.174 and a factor of 100: 17.4 gives a step of 5, that is
    // 0.05, and the top is 4 steps, 0.20.
    const double schritt = Schritt(hoechstwert_ * faktor_) / faktor_;
    // The small amount taken off keeps a maximum that lies on a step from gaining an empty step
    // through rounding, when 0.15 / 0.05 comes out a hair above 3.
    return std::ceil(hoechstwert_ / schritt - 1e-9) * schritt;
}

QRectF TSaeulendiagramm::Flaeche() const
{
    const QFontMetrics fm(font());
    const double schritt = Schritt(hoechstwert_ * faktor_) / faktor_;
    int links = 0;
    // The widest label decides the left margin. Half a step is added to the limit because the
    // repeated addition may end slightly above the top, and its label would be missed; paintEvent
    // runs the same loop.
    for (double wert = 0; wert <= Oben() + schritt / 2; wert += schritt)
        links = std::max(links, fm.horizontalAdvance(Zahl(wert * faktor_, nachkommastellen_)));
    links += fm.averageCharWidth() * 2;
    const int zeile = fm.lineSpacing();
    // Two text lines are kept above for the legend and three below for the category names, the
    // axis title and some space. In a very small widget the size can become negative, so
    // paintEvent and KategorieBei test it before they divide or draw.
    return QRect(links, zeile * 2, width() - links - fm.averageCharWidth() * 2, height() - zeile * 5);
}

// Both indices must be valid and the value not negative; nothing is checked here, paintEvent does
// it before the call.
QRectF TSaeulendiagramm::Saeule(int kategorie, std::size_t reihe) const
{
    const QRectF flaeche = Flaeche();
    const double wert = reihen_[reihe].Werte[std::size_t(kategorie)];
    const double gruppe = flaeche.width() / double(kategorien_.size());
    // The bars share 80 % of the group, with 10 % left free on either side. With 26 categories on
    // 520 pixels a group is 20 wide, and two series get bars of 8, the first starting 2 pixels in.
    const double breite = gruppe * 0.8 / double(std::max<std::size_t>(reihen_.size(), 1));
    const double start = flaeche.left() + gruppe * double(kategorie) + gruppe * 0.1;
    // Scaled to the axis, so that a bar's top meets the axis line of its value.
    const double hoehe = wert / Oben() * flaeche.height();
    return {start + breite * double(reihe), flaeche.bottom() - hoehe, breite, hoehe};
}

// Only the horizontal position counts: a point above a short bar, in the gap between groups or
// beside the legend still belongs to the group in whose strip it lies.
int TSaeulendiagramm::KategorieBei(const QPoint& punkt) const
{
    const QRectF flaeche = Flaeche();
    if (kategorien_.isEmpty() || flaeche.width() < 10 || punkt.x() < flaeche.left() || punkt.x() > flaeche.right())
        return -1;
    const double gruppe = flaeche.width() / double(kategorien_.size());
    // A point exactly on the right edge would give one category too many: 520 / 20 = 26, where the
    // last index is 25.
    return std::min(int((punkt.x() - flaeche.left()) / gruppe), int(kategorien_.size()) - 1);
}

// The number is kept as given, even across a later Setzen; paintEvent tests it against the
// categories of the moment.
void TSaeulendiagramm::Hervorheben(int kategorie)
{
    hervorgehoben_ = kategorie;
    update();
}

// The order of drawing is the order of the layers: the axis lines lie behind the bars, the frame
// and the reference lines on top of them.
void TSaeulendiagramm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without smoothing, the one-pixel lines and the edges of the bars stay sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm(font());
    const QPalette& pal = palette();
    const int zeile = fm.lineSpacing();
    const double schritt = Schritt(hoechstwert_ * faktor_) / faktor_;
    const double oben = Oben();

    // The legend on top, the category names and the axis title below, the values on the left.
    const QRect flaeche = Flaeche().toRect();
    const int links = flaeche.left();
    // Leaves only the background when there is no room or nothing to show, and guards the division
    // by the number of categories below.
    if (flaeche.width() < 10 || flaeche.height() < 10 || kategorien_.isEmpty())
        return;
    // Turns a value into a y coordinate, which grows downwards: with a top of 0.20 and a height of
    // 200, a value of 0.05 lies 50 pixels above the bottom.
    const auto hoehe = [&](double wert) { return flaeche.bottom() - wert / oben * flaeche.height(); };

    // Lines of the value axis.
    const QColor gitter = pal.color(QPalette::Mid);
    const QColor schrift = pal.color(QPalette::Text);
    for (double wert = 0; wert <= oben + schritt / 2; wert += schritt) {
        const int y = int(std::lround(hoehe(wert)));
        // The comparison with 0 is exact because the loop starts there, so the base line alone is
        // solid. A pen of width 0 draws one pixel at any scale.
        p.setPen(QPen(gitter, 0, wert == 0 ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(flaeche.left(), y, flaeche.right(), y);
        p.setPen(schrift);
        p.drawText(QRect(0, y - zeile / 2, links - fm.averageCharWidth(), zeile), Qt::AlignRight | Qt::AlignVCenter,
                   Zahl(wert * faktor_, nachkommastellen_));
    }

    // The bars, the groups side by side; unsure ones pale and hatched.
    const double gruppe = double(flaeche.width()) / double(kategorien_.size());
    for (qsizetype k = 0; k < kategorien_.size(); ++k) {
        for (std::size_t r = 0; r < reihen_.size(); ++r) {
            const TReihe& reihe = reihen_[r];
            // A series may have fewer values than there are categories; the missing ones are left
            // out like negative ones, and their place in the group stays empty.
            if (std::size_t(k) >= reihe.Werte.size() || reihe.Werte[std::size_t(k)] < 0)
                continue;
            QColor farbe = pal.color(reihe.Farbe);
            farbe.setAlpha(reihe.Deckkraft);
            const bool unsicher = std::size_t(k) < reihe.Unsicher.size() && reihe.Unsicher[std::size_t(k)];
            // One pixel more at the bottom lets even a value of zero show as a thin strip.
            const QRectF saeule = Saeule(int(k), r).adjusted(0, 0, 0, 1);
            if (unsicher) {
                // A third of the opacity underneath, then hatching in the full colour, so that an
                // unsure bar differs by its pattern and not by its shade alone.
                farbe.setAlpha(reihe.Deckkraft / 3);
                p.fillRect(saeule, farbe);
                p.fillRect(saeule, QBrush(pal.color(reihe.Farbe), Qt::BDiagPattern));
            } else {
                p.fillRect(saeule, farbe);
            }
        }
        p.setPen(schrift);
        p.drawText(QRectF(flaeche.left() + gruppe * double(k), flaeche.bottom() + 2, gruppe, zeile), Qt::AlignCenter,
                   kategorien_[k]);
    }
    p.drawText(QRect(flaeche.left(), flaeche.bottom() + 2 + zeile, flaeche.width(), zeile), Qt::AlignCenter, achse_);
    // Covers -1 as well as a number left over from a longer list of categories. The frame reaches
    // down over the category's name.
    if (hervorgehoben_ >= 0 && hervorgehoben_ < kategorien_.size()) {
        p.setPen(QPen(pal.color(QPalette::Text), 2, Qt::SolidLine));
        p.drawRect(QRectF(flaeche.left() + gruppe * hervorgehoben_ + 1, flaeche.top(), gruppe - 2,
                          flaeche.height() + zeile + 2));
    }

    // The reference lines across, each named at its right end.
    for (const TLinie& linie : linien_) {
        // Setzen raised the axis to hold these values, so y stays within the plot area. The names
        // stand in the legend, beside a sample in the same pen style.
        const int y = int(std::lround(hoehe(linie.Wert)));
        p.setPen(QPen(schrift, 0, linie.Stil));
        p.drawLine(flaeche.left(), y, flaeche.right(), y);
    }

    // The legend: a swatch and a name for each series and line.
    int x = flaeche.left();
    const int y = zeile / 2;
    const int swatch = fm.height() * 2 / 3;
    for (const TReihe& reihe : reihen_) {
        QColor farbe = pal.color(reihe.Farbe);
        farbe.setAlpha(reihe.Deckkraft);
        p.fillRect(QRect(x, y + (zeile - swatch) / 2, swatch, swatch), farbe);
        x += swatch + fm.averageCharWidth();
        p.setPen(schrift);
        p.drawText(QRect(x, y, width(), zeile), Qt::AlignLeft | Qt::AlignVCenter, reihe.Name);
        x += fm.horizontalAdvance(reihe.Name) + fm.averageCharWidth() * 3;
    }
    // Depends on the name alone, not on whether a bar is drawn pale; the caller clears the name
    // when no column is unsure.
    if (!unsicherName_.isEmpty()) {
        const QRect feld(x, y + (zeile - swatch) / 2, swatch, swatch);
        QColor farbe = pal.color(reihen_.empty() ? QPalette::Highlight : reihen_.front().Farbe);
        // 255 / 3, the opacity an unsure bar gets in a series of full opacity; the hatching below
        // takes the colour without its transparency.
        farbe.setAlpha(85);
        p.fillRect(feld, farbe);
        p.fillRect(feld, QBrush(farbe.rgb(), Qt::BDiagPattern));
        x += swatch + fm.averageCharWidth();
        p.setPen(schrift);
        p.drawText(QRect(x, y, width(), zeile), Qt::AlignLeft | Qt::AlignVCenter, unsicherName_);
        x += fm.horizontalAdvance(unsicherName_) + fm.averageCharWidth() * 3;
    }
    for (const TLinie& linie : linien_) {
        p.setPen(QPen(schrift, 0, linie.Stil));
        p.drawLine(x, y + zeile / 2, x + swatch * 2, y + zeile / 2);
        x += swatch * 2 + fm.averageCharWidth();
        p.drawText(QRect(x, y, width(), zeile), Qt::AlignLeft | Qt::AlignVCenter, linie.Name);
        x += fm.horizontalAdvance(linie.Name) + fm.averageCharWidth() * 3;
    }
}

// ---- The window -----------------------------------------------------------------

TF_Haeufigkeiten::TF_Haeufigkeiten(const THaeufigkeitenZahlen& gezaehlt, QWidget* parent)
    : QDialog(parent),
      sprache_(gezaehlt.Naechste),
      text_(gezaehlt.Anteile),
      spalten_(gezaehlt.Spalten),
      buchstaben_(gezaehlt.Buchstaben)
{
    // The counted numbers were copied into members above, so the caller's struct need not outlive
    // the constructor.
    setObjectName(QStringLiteral("F_Haeufigkeiten"));
    setWindowTitle(QStringLiteral("Häufigkeiten"));
    setSizeGripEnabled(true);

    // The language to compare with, chosen by Alt+D, Alt+E or the arrow keys.
    auto* wahl = new QHBoxLayout;
    auto* vergleich = new QLabel(QStringLiteral("Vergleich mit:"), this);
    RB_Deutsch = new QRadioButton(QStringLiteral("&Deutsch"), this);
    RB_Englisch = new QRadioButton(QStringLiteral("&Englisch"), this);
    RB_Deutsch->setObjectName(QStringLiteral("RB_Deutsch"));
    RB_Englisch->setObjectName(QStringLiteral("RB_Englisch"));
    auto* gruppe = new QButtonGroup(this);
    gruppe->addButton(RB_Deutsch);
    gruppe->addButton(RB_Englisch);
    wahl->addWidget(vergleich);
    wahl->addWidget(RB_Deutsch);
    wahl->addWidget(RB_Englisch);
    wahl->addStretch();

    const QLocale deutsch(QLocale::German);
    L_Zahlen = new QLabel(this);
    L_Zahlen->setObjectName(QStringLiteral("L_Zahlen"));
    L_Zahlen->setWordWrap(true);
    L_Zahlen->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Passing the five texts to one arg call replaces the markers in a single pass, so that
    // nothing in an inserted text can be taken for a marker.
    L_Zahlen->setText(
        QStringLiteral("Buchstaben: %1\nKoinzidenzindex: Text %2 · Deutsch %3 · Englisch %4 · zufällig %5")
            .arg(deutsch.toString(qulonglong(gezaehlt.Buchstaben)),
                 Zahl(gezaehlt.Koinzidenzindex, 3), Zahl(Analyse::Sprachkoinzidenz(Sprache::Deutsch), 3),
                 Zahl(Analyse::Sprachkoinzidenz(Sprache::Englisch), 3), Zahl(Analyse::Zufallskoinzidenz, 3)));

    D_Buchstaben = new TSaeulendiagramm(this);
    D_Buchstaben->setObjectName(QStringLiteral("D_Buchstaben"));
    D_Buchstaben->setAccessibleName(QStringLiteral("Buchstabenhäufigkeiten in Prozent"));
    D_Buchstaben->setAccessibleDescription(QStringLiteral("Die Zahlen stehen auf der Seite „Zahlen“."));
    D_Spalten = new TSaeulendiagramm(this);
    D_Spalten->setObjectName(QStringLiteral("D_Spalten"));
    D_Spalten->setAccessibleName(QStringLiteral("Koinzidenzindex der Spalten je Schlüssellänge"));
    D_Spalten->setAccessibleDescription(D_Buchstaben->accessibleDescription());
    // The numbers below the letters' chart, above the comb; and above the tables.
    auto* diagramme = new QWidget(this);
    auto* diagrammLayout = new QVBoxLayout(diagramme);
    diagrammLayout->addWidget(D_Buchstaben, 3);
    diagrammLayout->addWidget(L_Zahlen);
    diagrammLayout->addWidget(D_Spalten, 2);

    // The third heading stays empty here, because it names the language and Vergleichen sets it.
    T_Buchstaben = Tabelle({QStringLiteral("Buchstabe"), QStringLiteral("Text (%)"), QString()},
                           QStringLiteral("Buchstabenhäufigkeiten in Prozent"), this);
    T_Buchstaben->setObjectName(QStringLiteral("T_Buchstaben"));
    T_Buchstaben->setRowCount(26);
    T_Spalten = Tabelle({QStringLiteral("Länge"), QStringLiteral("Koinzidenzindex"), QStringLiteral("Buchstaben je Spalte")},
                        QStringLiteral("Koinzidenzindex der Spalten je Schlüssellänge"), this);
    T_Spalten->setObjectName(QStringLiteral("T_Spalten"));
    for (std::size_t k = 1; k <= spalten_.size(); ++k) {
        const double wert = spalten_[k - 1];
        if (wert < 0)
            continue;  // columns too short to show
        // Rows are added at the end rather than at k - 1, since lengths without a value are
        // skipped and row and length can drift apart.
        const int row = T_Spalten->rowCount();
        T_Spalten->insertRow(row);
        Zelle(T_Spalten, row, 0, QString::number(k));
        Zelle(T_Spalten, row, 1, Zahl(wert, 3));
        // Whole letters per column: 230 letters give 12 for a length of 19, which counts as sure,
        // and 11 for 20, which is marked. Vergleichen divides the same way, so table and chart
        // agree.
        const std::size_t jeSpalte = buchstaben_ / k;
        Zelle(T_Spalten, row, 2,
              jeSpalte < SichereSpalte ? QStringLiteral("%1 (unsicher)").arg(jeSpalte) : QString::number(jeSpalte));
    }
    auto* zahlen = new QWidget(this);
    auto* zahlenLayout = new QVBoxLayout(zahlen);
    // A second label with the same text, because a widget can stand on one page only.
    auto* zahlenText = new QLabel(L_Zahlen->text(), zahlen);
    zahlenText->setWordWrap(true);
    zahlenText->setTextInteractionFlags(L_Zahlen->textInteractionFlags());
    zahlenLayout->addWidget(zahlenText);
    auto* tabellen = new QHBoxLayout;
    tabellen->addWidget(T_Buchstaben, 3);
    tabellen->addWidget(T_Spalten, 2);
    zahlenLayout->addLayout(tabellen, 1);

    TC_Ansicht = new QTabWidget(this);
    TC_Ansicht->setObjectName(QStringLiteral("TC_Ansicht"));
    TC_Ansicht->addTab(diagramme, QStringLiteral("Dia&gramme"));
    TC_Ansicht->addTab(zahlen, QStringLiteral("&Zahlen"));

    auto* knoepfe = new QDialogButtonBox(this);
    QPushButton* schliessen = knoepfe->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    schliessen->setObjectName(QStringLiteral("B_Schliessen"));
    schliessen->setDefault(true);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(wahl);
    layout->addWidget(TC_Ansicht, 1);
    layout->addWidget(knoepfe);

    (sprache_ == Sprache::Deutsch ? RB_Deutsch : RB_Englisch)->setChecked(true);
    // Called directly, as the connection follows only below. It could not be left to the signal
    // either: when English is checked first, RB_Deutsch does not toggle.
    Vergleichen(sprache_);
    // One button is enough to listen to: the two exclude each other, so choosing English switches
    // RB_Deutsch off and sends the signal once.
    connect(RB_Deutsch, &QRadioButton::toggled, this, [this](bool an) {
        Vergleichen(an ? Sprache::Deutsch : Sprache::Englisch);
    });

    const QFontMetrics fm(font());
    resize(fm.averageCharWidth() * 90, fm.lineSpacing() * 40);
    (sprache_ == Sprache::Deutsch ? RB_Deutsch : RB_Englisch)->setFocus();
}

void TF_Haeufigkeiten::Vergleichen(Sprache sprache)
{
    sprache_ = sprache;
    const Analyse::Verteilung& sprachanteile = Analyse::Sprachhaeufigkeiten(sprache);
    const QString name = Sprachname(sprache);

    // The shares are fractions of 1; the factor of 100 labels them in percent, and the axis
    // reaches at least 5 %. The language's bars are half transparent beside the text's solid ones.
    D_Buchstaben->Setzen(Buchstaben(),
                         {{QStringLiteral("Text"), {text_.begin(), text_.end()}, QPalette::Highlight, 255, {}},
                          {name, {sprachanteile.begin(), sprachanteile.end()}, QPalette::Text, 110, {}}},
                         {}, 0.05, 100, 0, QStringLiteral("Buchstabe (Prozent der Buchstaben)"));

    QStringList laengen;
    for (int k = 1; k <= Laengen; ++k)
        laengen << QString::number(k);
    // Columns of fewer than 12 letters say little: their bars are pale, and the legend says why.
    std::vector<bool> unsicher;
    // With 240 letters a length of 20 still gives 12 per column and every bar is sure; with 239 it
    // gives 11, and the last bar turns pale.
    for (int k = 1; k <= Laengen; ++k)
        unsicher.push_back(buchstaben_ / std::size_t(k) < SichereSpalte);
    const bool einigeUnsicher = std::find(unsicher.begin(), unsicher.end(), true) != unsicher.end();
    // Must come before Setzen: setting the name does not repaint the chart by itself, but Setzen
    // does.
    D_Spalten->UnsicherName(einigeUnsicher ? QStringLiteral("unsicher: weniger als %1 Buchstaben je Spalte").arg(SichereSpalte)
                                           : QString());
    // The axis reaches at least 0.04 and is labelled unscaled with two decimals, enough for steps
    // such as 0.01 or 0.02.
    D_Spalten->Setzen(laengen, {{QStringLiteral("Koinzidenzindex der Spalten"), spalten_, QPalette::Highlight, 255, unsicher}},
                      {{name, Analyse::Sprachkoinzidenz(sprache), Qt::SolidLine},
                       {QStringLiteral("zufällig"), Analyse::Zufallskoinzidenz, Qt::DashLine}},
                      0.04, 1, 2, QStringLiteral("angenommene Schlüssellänge"));

    // The table owns the heading and drops the former one, so this can run at each change of
    // language.
    T_Buchstaben->setHorizontalHeaderItem(2, new QTableWidgetItem(name + QStringLiteral(" (%)")));
    for (int i = 0; i < 26; ++i) {
        Zelle(T_Buchstaben, i, 0, QString(QLatin1Char(char('A' + i))));
        Zelle(T_Buchstaben, i, 1, Zahl(text_[std::size_t(i)] * 100, 1));
        Zelle(T_Buchstaben, i, 2, Zahl(sprachanteile[std::size_t(i)] * 100, 1));
    }
}

void TF_Haeufigkeiten::Zeigen()
{
    ShowModal(*this, [this] { return Beschreibung(); });
}

TDialogShown TF_Haeufigkeiten::Beschreibung() const
{
    TDialogShown shown;
    shown.Kind = TDialogKind::Form;
    shown.Title = windowTitle();
    shown.Text = L_Zahlen->text() + QStringLiteral("\nVergleich mit: ") + Sprachname(sprache_);
    // The window's one button closes it without a result, which the script sees as cancelling.
    shown.Buttons = mbCancel;
    return shown;
}

// ---- Counting, on a worker thread ---------------------------------------------------

bool Haeufigkeiten_zaehlen(const std::string& codetext, THaeufigkeitenZahlen& zahlen,
                           const Analyse::Steuerung& steuerung)
{
    // Each step with its share of the time it takes (measured on 16 MiB of prose).
    const std::pair<double, std::function<void()>> schritte[] = {
        {0.08, [&] { zahlen.Buchstaben = Analyse::Buchstabenzahl(codetext); }},
        {0.14, [&] { zahlen.Anteile = Analyse::Haeufigkeiten(codetext); }},
        {0.11, [&] { zahlen.Koinzidenzindex = Analyse::Koinzidenzindex(codetext); }},
        {0.09, [&] { zahlen.Naechste = Analyse::NaechsteSprache(codetext); }},
        {0.58, [&] { zahlen.Spalten = Analyse::Spaltenkoinzidenz(codetext, Laengen); }},
    };
    // Adds up to 1 over the five steps; the progress reads 0.08, 0.22, 0.33, 0.42 and 1.
    double getan = 0;
    for (const auto& [anteil, schritt] : schritte) {
        // Both the flag and the progress function may be absent. A stop raised during a step takes
        // effect once that step has ended, and one raised during the last step no longer counts:
        // the result is then complete and true is returned. After false, zahlen is only partly
        // filled and must not be shown.
        if (steuerung.Abbrechen && steuerung.Abbrechen->load())
            return false;
        schritt();
        getan += anteil;
        if (steuerung.Fortschritt)
            steuerung.Fortschritt(getan);
    }
    return true;
}
