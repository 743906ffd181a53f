// Window routines: emptying an input window, making it view-only, Enter moving on, and the
// port writer's failure message.
#include "scriptedprompter.h"
#include "ui/common/formhelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with one control of each kind ClearInputs and SetViewOnly handle, and three buttons
// placed inside a child panel rather than on the window itself.
struct InputWindow
{
    InputWindow()
    {
        auto *layout = new QVBoxLayout(&w);
        edit = new QLineEdit(QStringLiteral("A1"), &w);
        edit->setObjectName(QStringLiteral("edtCode"));
        combo = new QComboBox(&w);
        combo->setEditable(true);
        combo->setEditText(QStringLiteral("红色"));
        memo = new QPlainTextEdit(QStringLiteral("备注"), &w);
        date = new QDateEdit(QDate(2020, 1, 1), &w);
        // Three rows by two columns with only cell (1,1) filled: column 0 has no items until
        // ClearInputs makes them.
        grid = new QTableWidget(3, 2, &w);
        grid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("x")));
        panel = new QWidget(&w);
        auto *panelLayout = new QVBoxLayout(panel);
        close = new QPushButton(QStringLiteral("关闭"), panel);
        close->setObjectName(QStringLiteral("btnClose"));
        print = new QPushButton(QStringLiteral("打印"), panel);
        print->setObjectName(QStringLiteral("btnprint"));
        save = new QPushButton(QStringLiteral("保存"), panel);
        save->setObjectName(QStringLiteral("btnSave"));
        for (QWidget *x : {static_cast<QWidget *>(close), static_cast<QWidget *>(print),
                           static_cast<QWidget *>(save)})
            panelLayout->addWidget(x);
        for (QWidget *x : {static_cast<QWidget *>(edit), static_cast<QWidget *>(combo),
                           static_cast<QWidget *>(memo), static_cast<QWidget *>(date),
                           static_cast<QWidget *>(grid), panel})
            layout->addWidget(x);
    }
    QWidget w;
    QLineEdit *edit;
    QComboBox *combo;
    QPlainTextEdit *memo;
    QDateEdit *date;
    QTableWidget *grid;
    QWidget *panel;
    QPushButton *close, *print, *save;
};

} // namespace

class TstFormHelpers : public QObject
{
    Q_OBJECT

private slots:
    void clearInputs()
    {
        InputWindow f;
        ClearInputs(&f.w);
        QVERIFY(f.edit->text().isEmpty());
        QVERIFY(f.memo->toPlainText().isEmpty());
        QCOMPARE(f.date->date(), QDate::currentDate());
        QCOMPARE(f.grid->item(1, 1)->text(), QString());
        // Column 0 is numbered 1, 2, 3 after clearing: ClearInputs writes row numbers into the
        // first column and creates those items.
        for (int r = 0; r < 3; ++r)
            QCOMPARE(f.grid->item(r, 0)->text(), QString::number(r + 1));
    }

    void viewOnlyKeepsCloseAndPrint()
    {
        InputWindow f;
        // Buttons passed here keep working although everything else is disabled.
        SetViewOnly(&f.w, {f.close, f.print});
        QVERIFY(!f.edit->isEnabled());
        QVERIFY(!f.combo->isEnabled());
        QVERIFY(!f.memo->isEnabled());
        // Save sits in the same panel as the kept buttons yet is disabled, so the routine works
        // control by control, not by whole containers.
        QVERIFY(!f.save->isEnabled());
        // The buttons kept, and the panel around them, stay usable.
        QVERIFY(f.close->isEnabled());
        QVERIFY(f.print->isEnabled());
    }

    void enterMovesToNextControl()
    {
        InputWindow f;
        // setupWindow installs the Enter handling; the window must be exposed before focus and key
        // clicks reach the edit.
        FormHelpers::setupWindow(&f.w);
        f.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.w));
        f.edit->setFocus();
        QTest::keyClick(f.edit, Qt::Key_Return);
        QVERIFY(!f.edit->hasFocus());
    }

    void writeToPortReportsFailure()
    {
        ScriptedPrompter p;
        QTemporaryDir dir;
        // The port is written as an ordinary file path, so a file in the temporary directory can
        // receive the bytes.
        const QString file = dir.filePath(QStringLiteral("lpt1"));
        // A write that succeeds shows nothing.
        QVERIFY(WriteToPort(file, QStringLiteral("\x1b\x70\x00")));
        QVERIFY(p.shown.isEmpty());
        // A path through a directory that does not exist fails: false comes back with one warning
        // titled 系统警告 whose text opens with 出错：.
        QVERIFY(!WriteToPort(dir.filePath(QStringLiteral("missing/lpt1")), QStringLiteral("x")));
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown[0].title, QStringLiteral("系统警告"));
        QVERIFY(p.shown[0].text.startsWith(QStringLiteral("出错：")));
    }
};

QTEST_MAIN(TstFormHelpers)
#include "tst_formhelpers.moc"
