// Qt's own dialogs speak Chinese: after the start-up the program runs, the file dialog behind
// every "open"/"save" question and the print preview show Qt's Simplified Chinese texts
// (qtbase_zh_CN, from the qt6-translations-l10n package the program's package depends on),
// not Qt's English ones.
#include "report/preparedreport.h"
#include "ui/app/startup.h"
#include "ui/common/prompter.h"
#include "ui/printing/reportoutput.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The texts a dialog shows: its labels, its buttons and its actions (with their tool tips).
QStringList textsOf(const QWidget *w)
{
    QStringList out;
    for (const QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    for (const QAbstractButton *b : w->findChildren<QAbstractButton *>())
        out << b->text() << b->toolTip();
    for (const QAction *a : w->findChildren<QAction *>())
        out << a->text() << a->toolTip();
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

// Runs `open` (which shows a modal dialog) and returns the texts of the dialog it shows,
// closing it.
QStringList textsOfModal(const std::function<void()> &open)
{
    QStringList texts;
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            texts = textsOf(d);
            d->reject();
        }
    });
    open();
    return texts;
}

} // namespace

class TstQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Startup::prepareApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    }

    void translationsAreInstalled();
    void fileDialog_data();
    void fileDialog();
    void printPreview();
};

// The catalogue comes from where Qt keeps its own (QLibraryInfo), and is loaded.
void TstQtDialogs::translationsAreInstalled()
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QVERIFY2(QFile::exists(dir + QStringLiteral("/qtbase_zh_CN.qm")), qPrintable(dir));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
}

void TstQtDialogs::fileDialog_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("打开") << false << QStringList{"查找范围：", "文件名称(&N)：", "文件类型：",
                                                  "打开(&O)",   "取消",           "新建文件夹"};
    QTest::newRow("保存") << true << QStringList{"查找范围：", "文件名称(&N)：", "文件类型：",
                                                 "保存(&S)",   "取消",           "新建文件夹"};
}

// The dialog the program's "open"/"save" questions show (the default prompter's).
void TstQtDialogs::fileDialog()
{
    QFETCH(bool, save);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString filter = QStringLiteral("EXCEL文件 (*.xlsx *.xls)");
    const QStringList texts = textsOfModal([&] {
        if (save)
            prompter().saveFileName(QStringLiteral("导出"), dir.path(), filter);
        else
            prompter().openFileName(QStringLiteral("导入"), dir.path(), filter);
    });
    QVERIFY(!texts.isEmpty());
    for (const QString &t : expected)
        QVERIFY2(texts.contains(t),
                 qPrintable(t + QStringLiteral(" not in ") + texts.join(QLatin1Char('|'))));
    for (const char *english :
         {"Look in:", "File &name:", "Files of type:", "&Open", "&Save", "Cancel", "Back"})
        QVERIFY2(!texts.contains(QString::fromLatin1(english)), english);
}

// The print preview of every report.
void TstQtDialogs::printPreview()
{
    PreparedReport report;
    report.styles = std::make_shared<std::deque<PreparedStyle>>();
    report.pages.push_back(PreparedPage{QSizeF(210, 297), {}});
    const QStringList texts =
        textsOfModal([&] { ReportOutput::preview(nullptr, report, QStringLiteral("库存状况")); });
    QVERIFY(!texts.isEmpty());
    for (const char *chinese :
         {"打印", "打印设置", "放大", "缩小", "纵向", "横向", "第一页", "下一页"})
        QVERIFY2(texts.contains(QString::fromUtf8(chinese)),
                 qPrintable(QString::fromUtf8(chinese) + QStringLiteral(" not in ") +
                            texts.join(QLatin1Char('|'))));
    for (const char *english :
         {"Print", "Page setup", "Zoom in", "Zoom out", "Portrait", "Landscape", "First page"})
        QVERIFY2(!texts.contains(QString::fromLatin1(english)), english);
}

QTEST_MAIN(TstQtDialogs)
#include "tst_qtdialogs.moc"
