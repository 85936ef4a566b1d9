// What the pages of "Von Hand" share: labels, tables, the chart that answers
// the mouse, the bars in table cells.
#include "U_VonHand_Seiten.h"

#include "Codealgo.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>

using Analyse::Sprache;

namespace VonHandTeile {

// The German locale writes a decimal comma, so 12.34 with one place gives "12,3".
QString Zahl(double wert, int stellen)
{
    return QLocale(QLocale::German).toString(wert, 'f', stellen);
}

// Takes a value already in percent, not a share of one: 42.4 gives "42 %". Negative values keep
// their sign.
QString Prozent(double wert)
{
    return Zahl(wert, 0) + QStringLiteral(" %");
}

QString Sprachname(Sprache sprache)
{
    return QString::fromStdString(Analyse::Name(sprache));
}

// The "&" in the text marks the shortcut letter that moves the focus to feld, which must exist.
// Screen readers get the name without the marks, so "S&palten:" is announced as "Spalten".
QLabel* Beschriftung(const QString& text, QWidget* feld, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(feld);
    feld->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return label;
}

QLabel* Erklaerung(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Starts with no rows, so callers set the row count before they fill cells through Zelle. Tab is
// left to the window, so the keyboard focus can get out of the table.
QTableWidget* Tabelle(const QStringList& spalten, const QString& name, QWidget* parent)
{
    auto* table = new QTableWidget(0, int(spalten.size()), parent);
    table->setHorizontalHeaderLabels(spalten);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setTabKeyNavigation(false);
    table->setAccessibleName(name);
    return table;
}

// The row must exist already. An item that is there is reused, which keeps its tool tip and other
// roles; a new one belongs to the table after setItem.
void Zelle(QTableWidget* tabelle, int zeile, int spalte, const QString& text, Qt::Alignment ausrichtung)
{
    QTableWidgetItem* item = tabelle->item(zeile, spalte);
    if (!item) {
        item = new QTableWidgetItem;
        tabelle->setItem(zeile, spalte, item);
    }
    item->setText(text);
    item->setTextAlignment(ausrichtung);
}

QFont Schreibmaschine(const QWidget* fuer)
{
    QFont schrift(QStringLiteral("courier new"));
    // Where the named family is missing, the hint makes Qt choose another font of fixed width, so
    // letters still line up.
    schrift.setStyleHint(QFont::Monospace);
    schrift.setPointSizeF(fuer->font().pointSizeF());
    return schrift;
}

QStringList Buchstaben()
{
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters << QString(QLatin1Char(c));
    return letters;
}

// Turns the text's shares back by the shift and sets them beside those of the language. With a
// shift of 3, the bar for A shows the share of the coded letter D, and X takes that of (23 + 3) %
// 26 = 0, A. The shift must not be negative, because the remainder is used as an index.
void Balken_zeigen(TSaeulendiagramm* diagramm, const Analyse::Verteilung& text, int verschiebung, Sprache sprache,
                   const QString& reihe)
{
    std::vector<double> zurueck(26);
    for (int klar = 0; klar < 26; ++klar)
        zurueck[std::size_t(klar)] = text[std::size_t((klar + verschiebung) % 26)];
    const Analyse::Verteilung& sprachanteile = Analyse::Sprachhaeufigkeiten(sprache);
    diagramm->Setzen(Buchstaben(),
                     {{reihe, zurueck, QPalette::Highlight},
                      {Sprachname(sprache), {sprachanteile.begin(), sprachanteile.end()}, QPalette::Text, 110}},
                     {}, 0.05, 100, 0, QStringLiteral("Klarbuchstabe (Prozent der Buchstaben)"));
}

} // namespace VonHandTeile

// ---- The chart that answers the mouse --------------------------------------------

TZiehdiagramm::TZiehdiagramm(QWidget* parent) : TSaeulendiagramm(parent)
{
    setCursor(Qt::OpenHandCursor);
}

void TZiehdiagramm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return TSaeulendiagramm::mousePressEvent(event);
    // A press that hits no category leaves a negative number here, and the moves that follow then
    // go to the base class.
    gedrueckt_ = KategorieBei(event->position().toPoint());
    if (gedrueckt_ >= 0) {
        setCursor(Qt::ClosedHandCursor);
        emit Geklickt(gedrueckt_);
    }
}

// Reports a drag in steps of whole categories. The sign fits the shift in Balken_zeigen: from
// category 5 to 7 gives -2, and a shift smaller by 2 moves the bars two places to the right.
void TZiehdiagramm::mouseMoveEvent(QMouseEvent* event)
{
    if (gedrueckt_ < 0 || !(event->buttons() & Qt::LeftButton))
        return TSaeulendiagramm::mouseMoveEvent(event);
    const int jetzt = KategorieBei(event->position().toPoint());
    if (jetzt >= 0 && jetzt != gedrueckt_) {
        const int schritte = gedrueckt_ - jetzt;
        // The start moves along with the mouse, so each signal carries just the steps since the
        // last one and receivers can add them up.
        gedrueckt_ = jetzt;
        emit Gezogen(schritte);
    }
}

void TZiehdiagramm::mouseReleaseEvent(QMouseEvent* event)
{
    gedrueckt_ = -1;
    setCursor(Qt::OpenHandCursor);
    TSaeulendiagramm::mouseReleaseEvent(event);
}

// ---- Bars in table cells ------------------------------------------------------------

void TBalkenDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The model decides which cells get a bar: without a value under this role the cell is painted
    // as usual.
    const QVariant wert = index.data(WertRolle);
    if (wert.isValid()) {
        QColor farbe = option.palette.color(QPalette::Highlight);
        farbe.setAlpha(90);
        // Fits can lie below 0 or above 100: -20 draws no bar, and 130 fills the cell without
        // running over its edge.
        const double anteil = std::clamp(wert.toDouble() / 100.0, 0.0, 1.0);
        const QRect r = option.rect.adjusted(2, 3, -2, -3);
        painter->fillRect(QRect(r.left(), r.top(), int(r.width() * anteil), r.height()), farbe);
    }
    // The text comes after the bar, so that it stays readable on top of it.
    QStyledItemDelegate::paint(painter, option, index);
}

// ---- The page ------------------------------------------------------------------------

std::string TVonHandSeite::Decodiert(const std::string& schluessel) const
{
    // The page's own cipher decodes the start of the text, not all of it. The key goes through the
    // cipher's own reader first, so it is passed as the text a user would type.
    const auto verfahren = Analyse::Codealgo_Verfahren(Verfahren());
    return Codealgo::Umsetzen(*verfahren, Codealgo::Codierrichtung::Decodieren, daten_.Text.Anfang,
                              Codealgo::Schluessel_Lesen(*verfahren, schluessel));
}
