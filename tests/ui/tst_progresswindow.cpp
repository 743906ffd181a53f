// The progress window of long work: quick work shows nothing; slow work shows the window
// after its delay, application-modal with its text and 取消; 取消, Esc and the close box each
// stop the work at its next step.
#include "cancelpresser.h"
#include "ui/common/progresswindow.h"

#include <QDialog>
#include <QTest>
#include <QThread>

class TstProgressWindow : public QObject
{
    Q_OBJECT

private slots:
    void quickWorkShowsNothing();
    void cancelStopsSlowWork_data();
    void cancelStopsSlowWork();
};

void TstProgressWindow::quickWorkShowsNothing()
{
    ProgressWindow progress(QStringLiteral("正在导出…"));
    for (qint64 done = 0; done <= 1000; ++done)
        QVERIFY(progress.report(done, 1000));
    QVERIFY(!progress.window());
    QVERIFY(!progress.wasCancelled());
}

void TstProgressWindow::cancelStopsSlowWork_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("text");

    QTest::newRow("取消") << int(CancelPresser::How::Button) << QStringLiteral("正在导出…");
    QTest::newRow("Esc") << int(CancelPresser::How::Escape) << QStringLiteral("正在准备报表…");
    QTest::newRow("close box") << int(CancelPresser::How::Close) << QStringLiteral("正在导出…");
}

void TstProgressWindow::cancelStopsSlowWork()
{
    QFETCH(int, how);
    QFETCH(QString, text);

    CancelPresser presser{CancelPresser::How(how)};
    // Slow work: a millisecond a row, the window after 30 ms of it.
    ProgressWindow::showDelayMs() = 30;
    ProgressWindow progress(text);
    const qint64 total = 100000;
    qint64 done = 0;
    while (done < total && progress.report(++done, total))
        QThread::msleep(1);

    QVERIFY(presser.pressed());
    QVERIFY(presser.looked(text));
    QVERIFY(presser.looked(QStringLiteral("取消")));
    QVERIFY(progress.wasCancelled());
    QVERIFY2(done > 1 && done < total, qPrintable(QString::number(done)));
    QVERIFY(progress.window() && !progress.window()->isVisible());
    // Cancelled stays cancelled.
    QVERIFY(!progress.report(done + 1, total));
}

QTEST_MAIN(TstProgressWindow)
#include "tst_progresswindow.moc"
