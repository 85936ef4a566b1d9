#include <QtTest>
class PaneTest : public QObject { Q_OBJECT };
QTEST_MAIN(PaneTest)
#include "test_Pane.moc"
