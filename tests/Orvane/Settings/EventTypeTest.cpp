/*
 * Table-driven check of EventTypes::isHoliday: holiday_data() supplies rows of plain facts, and
 * QTest runs holiday() once for each row, packing the values into an EventTypeFacts and comparing
 * the verdict.
 */
#include "Orvane/Settings/EventType.h"

#include <QTest>

class EventTypeTest : public QObject {
    Q_OBJECT
private slots:
    void holiday_data()
    {
        QTest::addColumn<std::optional<int>>("calendarType");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QDateTime>("lastModified");   // invalid = none
        QTest::addColumn<bool>("holiday");
        const QDateTime yesterday = QDateTime(QDate(2026, 1, 4), QTime(12, 0), Qt::UTC);
        const QDateTime old = QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59), Qt::UTC);
        // One second after the 1979 stamp above, so the two rows that use them pin the comparison
        // as strictly earlier than 1980.
        const QDateTime cutoff = QDateTime(QDate(1980, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("read-only subscription") << std::optional<int>(3) << false << yesterday << true;
        // Differs from the row above only in being writable: type 3 alone does not make a holiday.
        QTest::newRow("writable subscription, modified yesterday") << std::optional<int>(3) << true << yesterday << false;
        QTest::newRow("local calendar, stamped 1979") << std::optional<int>(0) << true << old << true;
        QTest::newRow("exactly 1980 is not before") << std::optional<int>(0) << true << cutoff << false;
        QTest::newRow("read-only local calendar") << std::optional<int>(0) << false << yesterday << false;
        QTest::newRow("no last-modified date") << std::optional<int>(1) << true << QDateTime() << false;
        // Neither writable nor given a calendar type, so the old date alone has to decide here.
        QTest::newRow("no calendar, old stamp") << std::optional<int>() << false << old << true;
    }
    void holiday()
    {
        QFETCH(std::optional<int>, calendarType);
        QFETCH(bool, writable);
        QFETCH(QDateTime, lastModified);
        QFETCH(bool, holiday);
        // An invalid QDateTime stands for a missing date in the table and is passed on as nullopt.
        EventTypeFacts facts{calendarType, writable,
                             lastModified.isValid() ? std::optional<QDateTime>(lastModified) : std::nullopt};
        QCOMPARE(EventTypes::isHoliday(facts), holiday);
    }
};

QTEST_GUILESS_MAIN(EventTypeTest)
#include "EventTypeTest.moc"
