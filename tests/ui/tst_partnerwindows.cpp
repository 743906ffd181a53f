// The partner, employee and warehouse lists and dialogs, clicked through on the demonstration
// account set: checks in order with their exact messages, saving, changing, viewing, the class
// and employee pickers, delete refusals, searches and class filters.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/datagrid.h"
#include "core/masterdata/warehouses.h"
#include "ui/masterdata/masterdelete.h"
#include "ui/masterdata/masterinput.h"
#include "ui/masterdata/tfrmeditckinfo.h"
#include "ui/masterdata/tfrmeditcustom.h"
#include "ui/masterdata/tfrmeditemployee.h"
#include "ui/masterdata/tfrmzlckinfo.h"
#include "ui/masterdata/tfrmzlcustom.h"
#include "ui/masterdata/tfrmzlemployee.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

namespace {

// Turns a UTF-8 literal into a QString; the Chinese test texts are written this way.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The first column of the first row of a query on the shop's connection.
QVariant value(const QString &sql, const QVariantList &args = {})
{
    return Db::scalar(dm().ADOCon(), sql, args);
}

// Collects a field's value from every grid row in model order, as strings; an empty grid gives an
// empty list.
QStringList column(DataGrid *g, const QString &field)
{
    QStringList out;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        out << g->model()->value(r, field).toString();
    return out;
}

// Puts the grid on the row whose field has the value.
bool selectRow(DataGrid *g, const QString &field, const QVariant &v)
{
    // Stops at the first matching row. When nothing matches, it returns false and leaves the
    // current row where it was.
    for (int r = 0; r < g->model()->rowCount(); ++r) {
        if (g->model()->value(r, field) == v) {
            g->setCurrentRow(r);
            return true;
        }
    }
    return false;
}

// Finds a line edit by object name; the result is null if the dialog has none by that name.
QLineEdit *edit(QWidget *w, const char *name)
{
    return w->findChild<QLineEdit *>(QString::fromLatin1(name));
}

// A bill (or other row) of `table` naming a record in `column`.
void addUse(const QString &table, const QString &column, const QVariant &key)
{
    // Numbers the inserted rows T.1, T.2, … across the whole run, so no two inserts share a
    // BillCode.
    static int bill = 0;
    // Table and column names come from the test's own rows.
    if (table == QLatin1String("StockInfo")) {
        Db::exec(dm().ADOCon(),
                 QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount)"
                                " VALUES (?, 'A2301', '黑色', 'M', 2)"),
                 {key});
        return;
    }
    // Other tables get only BillCode and the named column; every other column takes its default.
    Db::exec(dm().ADOCon(),
             QStringLiteral("INSERT INTO %1 (BillCode, %2) VALUES (?, ?)").arg(table, column),
             {QStringLiteral("T.%1").arg(++bill), key});
}

} // namespace

class TstPartnerWindows : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh demonstration shop, non-modal dialogs and an empty answer queue. Both
    // pickers serve answers from m_picks in order; an empty queue answers with an empty string,
    // which the tests treat as closing the picker without a choice.
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        TfrmBaseBaseInfoInput::runModal() = false;
        m_picks.clear();
        m_pickedTables.clear();
        // Also records which class table the picker was opened on, so the tests can check that
        // partners and employees use their own class tables.
        testServices().pickers.masterClass = [this](QWidget *, const QString &table) {
            m_pickedTables << table;
            return m_picks.isEmpty() ? QString() : m_picks.takeFirst();
        };
        testServices().pickers.employeeName = [this](QWidget *) {
            return m_picks.isEmpty() ? QString() : m_picks.takeFirst();
        };
    }
    // The pickers capture this test object through the shared services, so they are removed before
    // the next test installs its own.
    void cleanup()
    {
        testServices().pickers.masterClass = nullptr;
        testServices().pickers.employeeName = nullptr;
        m_home.reset();
    }

    void listWindows_data();
    void listWindows();
    void noRowMessages_data();
    void noRowMessages();
    void openFailure_data();
    void openFailure();
    void partnerChecks_data();
    void partnerChecks();
    void partnerSaveChangeView();
    void partnerDelete_data();
    void partnerDelete();
    void employeeChecks_data();
    void employeeChecks();
    void employeeSaveChangeAndDelete();
    void employeeDeleteRefused_data();
    void employeeDeleteRefused();
    void warehouseChecks_data();
    void warehouseChecks();
    void warehouseRenameAndPickers();
    void warehouseDelete_data();
    void warehouseDelete();
    void deleteFlow_data();
    void deleteFlow();
    void searchAndClassFilter();
    void warehouseRightsByModuleKey();

private:
    std::unique_ptr<DemoShop> m_home;
    QStringList m_picks;        // answers of the scripted pickers
    QStringList m_pickedTables; // class tables the class picker was opened on
};

// ---- the lists ---------------------------------------------------------------------------

void TstPartnerWindows::listWindows_data()
{
    // Per list: its title, its demo row count, whether the print button works as an import, and
    // the captions the search field combo must offer. An empty caption list means the window has
    // no search combo.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("importShown");
    QTest::addColumn<QStringList>("searchFields");
    QTest::newRow("partners") << s("partners") << s("客户,供应商资料管理") << 5 << true
                              << QStringList({"编码", "客户,供应商名称", "负责人", "联系地址",
                                              "联系电话", "电子邮箱", "单位网址", "传真号码",
                                              "开户行", "帐号", "税号", "状态"});
    QTest::newRow("employees") << s("employees") << s("公司职员信息管理") << 4 << true
                               << QStringList({"工号", "姓名", "性别", "联系电话", "联系地址",
                                               "入职日期", "职员状态"});
    QTest::newRow("warehouses") << s("warehouses") << s("仓库位置管理") << 2 << false
                                << QStringList();
}

// Any name other than partners or employees gives the warehouse list.
static std::unique_ptr<TfrmBaseBaseInfoManager> makeList(const QString &window)
{
    if (window == QLatin1String("partners"))
        return std::make_unique<TfrmZlCustom>(testServices());
    if (window == QLatin1String("employees"))
        return std::make_unique<TfrmZlEmployee>(testServices());
    return std::make_unique<TfrmZlCKInfo>(testServices());
}

void TstPartnerWindows::listWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(int, rows);
    QFETCH(bool, importShown);
    QFETCH(QStringList, searchFields);
    ScriptedPrompter p;
    auto w = makeList(window);
    w->show();
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->grid()->model()->rowCount(), rows);
    // The print button imports here (tst_excelimport works the import window).
    QToolButton *print = w->button(CommandId::ListPrint);
    // The print button is shown and enabled only on the lists that import.
    QCOMPARE(w->buttonVisible(CommandId::ListPrint), importShown);
    QCOMPARE(print->isEnabled(), importShown);
    if (importShown) {
        QCOMPARE(print->text(), QStringLiteral("导入"));
        QCOMPARE(print->toolTip(), QStringLiteral("从EXCEL文件导入"));
    } else {
        // On the warehouse list the hidden print command does not run: runCommand returns false.
        QVERIFY(!w->runCommand(CommandId::ListPrint));
    }
    // The warehouse list has no class tree and shows its refresh button.
    QCOMPARE(w->buttonVisible(CommandId::ListRefresh), !importShown);
    QComboBox *fields = w->findChild<QComboBox *>(QStringLiteral("cbbField"));
    // The search combo exists only where captions are expected; where it exists, the class tree's
    // root item must be the one for all classes.
    QCOMPARE(fields != nullptr, !searchFields.isEmpty());
    if (fields) {
        QStringList captions;
        for (int i = 0; i < fields->count(); ++i)
            captions << fields->itemText(i);
        QCOMPARE(captions, searchFields);
        QCOMPARE(w->findChild<QTreeWidget *>(QStringLiteral("tvClass"))->topLevelItem(0)->text(0),
                 QStringLiteral("所有类别"));
    }
    // Opening a list shows no prompt at all.
    QVERIFY(p.shown.isEmpty());
}

void TstPartnerWindows::noRowMessages_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("partners") << s("partners") << s("ZlCustom") << s("当前没有客户,供应商记录。");
    QTest::newRow("employees") << s("employees") << s("ZlEmployee") << s("当前没有职员记录。");
    QTest::newRow("warehouses") << s("warehouses") << s("ZlCKInfo")
                                << s("当前没有仓库位置管理记录。");
}

void TstPartnerWindows::noRowMessages()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, message);
    // Table names come from the test's own rows.
    Db::exec(dm().ADOCon(), QStringLiteral("DELETE FROM %1").arg(table));
    ScriptedPrompter p;
    auto w = makeList(window);
    w->show();
    for (CommandId command : {CommandId::ListEdit, CommandId::ListView, CommandId::ListDelete}) {
        // Cleared for each command, so each one must show exactly one message, the no-record
        // warning.
        p.clear();
        QVERIFY(w->runCommand(command));
        QCOMPARE(p.texts(), QStringList{message});
        QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
    }
}

void TstPartnerWindows::openFailure_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<CommandId>("command");
    // Three windows times two commands make six rows, named like "partners btnMod".
    const char *windows[][2] = {
        {"partners", "ZlCustom"}, {"employees", "ZlEmployee"}, {"warehouses", "ZlCKInfo"}};
    const std::pair<const char *, CommandId> commands[] = {{"btnMod", CommandId::ListEdit},
                                                           {"btnView", CommandId::ListView}};
    for (const auto &w : windows) {
        for (const auto &[name, command] : commands)
            QTest::addRow("%s %s", w[0], name)
                << QString::fromLatin1(w[0]) << QString::fromLatin1(w[1]) << command;
    }
}

void TstPartnerWindows::openFailure()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(CommandId, command);
    ScriptedPrompter p;
    auto w = makeList(window);
    w->show();
    w->grid()->setCurrentRow(0);
    // The first cell is not empty, so a row really is current before the table goes away.
    QVERIFY(!w->grid()->model()->data(w->grid()->model()->index(0, 0)).toString().isEmpty());
    // The table goes away under the list (table names come from the test's own rows).
    Db::exec(dm().ADOCon(), QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(table));
    QVERIFY(w->runCommand(command));
    // (A change then reloads the list, which fails as well.)
    const QString text = p.shown.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("打开窗体失败。")), qPrintable(text));
    // Something must follow the fixed prefix: the error details.
    QVERIFY(text.size() > QStringLiteral("打开窗体失败。").size());
    QCOMPARE(p.shown.first().title, QStringLiteral("错误提示"));
}

// ---- partners ----------------------------------------------------------------------------

void TstPartnerWindows::partnerChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    const QString saved = s("保存成功，可继续录入下笔记录。");
    const QString question =
        s("是否要停用该客户,供应商信息？停用后在业务单据中将不能使用本信息，继续吗？");
    // Returns the new row by reference so its columns can be chained with <<. State −1 leaves the
    // state combo with no choice.
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // Each check only speaks when the earlier ones pass.
    row("code empty") << s(" ") << s("") << -1 << s("") << s("") << false
                      << QStringList{s("客户,供应商编码不能为空。")} << s("edtCode");
    row("name empty") << s("K100") << s("  ") << -1 << s("") << s("") << false
                      << QStringList{s("客户,供应商名称不能为空。")} << s("edtName");
    row("state empty") << s("K100") << s("新客户") << -1 << s("") << s("") << false
                       << QStringList{s("使用状态不能为空。")} << s("cbbState");
    row("class empty") << s("K100") << s("新客户") << 0 << s("") << s("") << false
                       << QStringList{s(
                              "所属分类不能为空,可以点击分类框右边的小按钮选择或新增分类。")}
                       << s("BitBtn1");
    row("discount not a number") << s("K100") << s("新客户") << 0 << s("2)批发客户") << s(".")
                                 << false << QStringList{s("参考折扣必须是数字。")} << s("edtJK");
    // The trimmed code K001 already exists in the demo data, so the save is refused and focus goes
    // to the code field.
    row("code taken") << s(" K001 ") << s("新客户") << 0 << s("2)批发客户") << s("") << false
                      << QStringList{s("系统已存在相同的客户,供应商名称，重新录入。")}
                      << s("edtCode");
    // State 1 asks before saving a partner as not in use. A no answer stores nothing and shows no
    // further message.
    row("disabling declined") << s("K100") << s("新客户") << 1 << s("2)批发客户") << s("") << false
                              << QStringList{question} << s("");
    row("disabling confirmed") << s("K100") << s("新客户") << 1 << s("2)批发客户") << s("0.9")
                               << true << QStringList{question, saved} << s("");
    row("saved in use") << s("K100") << s("新客户") << 0 << s("2)批发客户") << s("0.85") << false
                        << QStringList{saved} << s("");
}

void TstPartnerWindows::partnerChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, state);
    QFETCH(QString, cls);
    QFETCH(QString, discount);
    QFETCH(bool, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    ScriptedPrompter p;
    // The single answer is used only by the rows that ask the state question.
    p.answers = {answer};
    TfrmEditCustom d(testServices());
    d.AddRecord();
    d.edtCode()->setText(code);
    d.edtName()->setText(name);
    d.cbbState()->setCurrentIndex(state);
    d.edtClass()->setText(cls);
    d.edtJK()->setText(discount);
    d.btnSave()->click();
    QCOMPARE(p.texts(), messages);
    // The title expected for the last message follows its kind: a success notice, a question, or a
    // warning for every refusal.
    const bool saved = messages.last().startsWith(QStringLiteral("保存成功"));
    QCOMPARE(p.shown.last().title, saved ? QStringLiteral("友情提示")
                                   : messages.last().startsWith(QStringLiteral("是否"))
                                       ? QStringLiteral("系统询问")
                                       : QStringLiteral("系统警告"));
    if (!focus.isEmpty())
        QCOMPARE(d.focusWidget()->objectName(), focus);
    // K100 is stored exactly when the last message was the save success.
    QCOMPARE(
        Db::exists(dm().ADOCon(), QStringLiteral("SELECT 1 FROM ZlCustom WHERE CusCode = 'K100'")),
        saved);
    // After a save in add mode the dialog clears its fields and returns to add mode for the next
    // partner.
    if (saved) {
        // Ready for the next partner, in use by default.
        QVERIFY(d.edtCode()->text().isEmpty());
        QCOMPARE(d.cbbState()->currentText(), QStringLiteral("启用"));
        QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
        // State 1 stores the not-in-use state, anything else the in-use state.
        QCOMPARE(value(QStringLiteral("SELECT CusState FROM ZlCustom WHERE CusCode = 'K100'"))
                     .toString(),
                 state == 1 ? QStringLiteral("停用") : QStringLiteral("启用"));
    }
}

void TstPartnerWindows::partnerSaveChangeView()
{
    ScriptedPrompter p;
    {
        TfrmEditCustom d(testServices());
        d.AddRecord();
        QCOMPARE(d.FOpt(), TOpType::otAdd);
        QCOMPARE(d.cbbState()->currentText(), QStringLiteral("启用"));
        // The class comes from the picker on the partner classes; closing it without a choice
        // empties the field.
        m_picks = {s("3)零售会员")};
        d.BitBtn1()->click();
        QCOMPARE(d.edtClass()->text(), s("3)零售会员"));
        QCOMPARE(m_pickedTables, QStringList{s("ZlCustomClass")});
        // The queue is empty now, so the picker answers with nothing and the class field is
        // emptied.
        d.BitBtn1()->click();
        QVERIFY(d.edtClass()->text().isEmpty());
        QVERIFY(d.edtClass()->isReadOnly());
        m_picks = {s("2)批发客户")};
        d.BitBtn1Click();
        // A quote and surrounding spaces show that the code is trimmed and stored with its quote
        // kept: it is read back as K'9.
        d.edtCode()->setText(s(" K'9 "));
        d.edtName()->setText(s("  O'Neil 100% 服饰  "));
        const char *names[] = {"edtMan", "edtPhone", "edtFax", "edtAddr", "edtEmail",
                               "edtUrl", "edtBank",  "edtAcc", "edtTax",  "edtRemark"};
        // Each field is given its own object name padded with spaces; the reads from 1005 on show
        // the padding trimmed.
        for (const char *n : names)
            edit(&d, n)->setText(QStringLiteral(" %1 ").arg(QLatin1String(n)));
        // Only digits and one point can be typed into the discount.
        QTest::keyClicks(d.edtJK(), QStringLiteral("a0.8x5.1"));
        // Tracing "a0.8x5.1": the letters are dropped and the second point is refused, leaving
        // "0.851".
        QCOMPARE(d.edtJK()->text(), QStringLiteral("0.851"));
        d.edtJK()->clear();
        d.btnSave()->click();
        QCOMPARE(p.lastText(), QStringLiteral("保存成功，可继续录入下笔记录。"));
        // Sixty characters do not fit a fifty-character name.
        QCOMPARE(d.edtName()->maxLength(), 50);
        QCOMPARE(edit(&d, "edtBank")->maxLength(), 255);
    }
    const QVariantList key{s("K'9")};
    auto q = Db::exec(dm().ADOCon(),
                           QStringLiteral("SELECT CusName, ClassID, CusState, CusMan, CusNote,"
                                          " CusPrice FROM ZlCustom WHERE CusCode = ?"),
                           key);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), s("O'Neil 100% 服饰"));
    // The class text "2)…" is stored as ClassID 2, the number before ")".
    QCOMPARE(q.value(1).toInt(), 2);
    QCOMPARE(q.value(2).toString(), s("启用"));
    QCOMPARE(q.value(3).toString(), s("edtMan"));
    QCOMPARE(q.value(4).toString(), s("edtRemark"));
    // An empty discount is no discount.
    QCOMPARE(Money::fromVariant(q.value(5)), Money::fromInt(1));
    // A new partner starts with no receivable balance.
    QCOMPARE(Money::fromVariant(
                 value(QStringLiteral("SELECT YsMoney FROM ZlCustom WHERE CusCode = ?"), key)),
             Money());
    // OperMan holds the name of the session's logged-in operator.
    QCOMPARE(
        value(QStringLiteral("SELECT OperMan FROM ZlCustom WHERE CusCode = ?"), key).toString(),
        s("系统管理员"));
    const QDateTime created = Dialect::toDateTime(
        value(QStringLiteral("SELECT InputDate FROM ZlCustom WHERE CusCode = ?"), key));
    // InputDate must be within ten minutes of now, however the database stores it.
    QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTime())) < 600);

    // Bills keep the balances; the dialog never writes them.
    Db::exec(dm().ADOCon(),
             QStringLiteral("UPDATE ZlCustom SET YsMoney = 75, CusPrice = 0.85"
                            " WHERE CusCode = ?"),
             key);
    {
        TfrmEditCustom d(testServices());
        d.EditRecord(s("K'9"));
        QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
        // In change mode the code cannot be edited, and focus starts on the name.
        QCOMPARE(d.focusWidget(), d.edtName());
        QVERIFY(!d.edtCode()->isEnabled());
        QCOMPARE(d.edtCode()->text(), s("K'9"));
        QCOMPARE(d.edtClass()->text(), s("2)批发客户"));
        QCOMPARE(d.edtJK()->text(), s("0.85"));
        QCOMPARE(edit(&d, "edtTax")->text(), s("edtTax"));
        d.edtName()->setText(s("新名称"));
        d.btnSave()->click();
        // A save in change mode closes the dialog instead of clearing it.
        QCOMPARE(p.lastText(), QStringLiteral("保存成功，即将关闭该窗口。"));
        QVERIFY(!d.isVisible());
    }
    QCOMPARE(
        value(QStringLiteral("SELECT CusName FROM ZlCustom WHERE CusCode = ?"), key).toString(),
        s("新名称"));
    // The 75 set straight in the table survives the change, so the dialog's update leaves YsMoney
    // alone.
    QCOMPARE(Money::fromVariant(
                 value(QStringLiteral("SELECT YsMoney FROM ZlCustom WHERE CusCode = ?"), key)),
             Money::fromInt(75));
    // The creation time is not rewritten by a change.
    QCOMPARE(Dialect::toDateTime(
                 value(QStringLiteral("SELECT InputDate FROM ZlCustom WHERE CusCode = ?"), key)),
             created);
    {
        // A change of a partner deleted meanwhile is reported and the dialog stays open.
        TfrmEditCustom d(testServices());
        d.EditRecord(s("K'9"));
        Db::exec(dm().ADOCon(), QStringLiteral("DELETE FROM ZlCustom WHERE CusCode = ?"), key);
        d.btnSave()->click();
        // The refusal is shown as a hint, and the dialog stays open and still in change mode.
        QCOMPARE(p.lastText(), s("提示：当前没有客户,供应商记录。"));
        QVERIFY(d.isVisible());
        QCOMPARE(d.FOpt(), TOpType::otEdit);
    }
    {
        TfrmEditCustom d(testServices());
        d.ViewRecord(s("G001"));
        QCOMPARE(d.windowTitle(), QStringLiteral("查看记录"));
        QCOMPARE(d.edtName()->text(), s("广州锦绣服饰厂"));
        // In view mode only Close stays enabled, and calling the save handler directly is refused
        // with its own message.
        QVERIFY(!d.btnSave()->isEnabled());
        QVERIFY(!d.BitBtn1()->isEnabled());
        QVERIFY(!d.edtName()->isEnabled());
        QVERIFY(d.btnClose()->isEnabled());
        d.btnSaveClick();
        QCOMPARE(p.lastText(), QStringLiteral("保存失败，不是新增或修改状态。"));
    }
    // The list opens the dialog on its current row.
    TfrmZlCustom list(testServices());
    list.show();
    QVERIFY(selectRow(list.grid(), QStringLiteral("CusCode"), s("K002")));
    p.clear();
    // With a row current, viewing shows no prompt.
    list.runCommand(CommandId::ListView);
    const auto dialogs = list.findChildren<TfrmEditCustom *>();
    QVERIFY(p.shown.isEmpty());
    QVERIFY(dialogs.isEmpty()); // created for one use
}

void TstPartnerWindows::partnerDelete_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    const QString used = s("该客户,供应商已经开始使用，不能删除，如不使用请修改为停用状态。");
    // Seven tables give the same refusal; a return bill (SXTH) gives its own wording.
    for (const char *t : {"CKJH", "CKTH", "SXCH", "JHFK", "SXSK", "SXPOS", "ZlInitMoney"})
        QTest::newRow(t) << QString::fromLatin1(t) << used;
    QTest::newRow("SXTH") << s("SXTH")
                          << s("该客户,供应商使用，不能删除，如不使用请修改为停用状态。");
}

void TstPartnerWindows::partnerDelete()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    ScriptedPrompter p;
    TfrmZlCustom w(testServices());
    w.show();
    DataGrid *g = w.grid();
    // A bill naming K002 in UnitCode is enough to block deleting that partner.
    addUse(table, QStringLiteral("UnitCode"), s("K002"));
    QVERIFY(selectRow(g, QStringLiteral("CusCode"), s("K002")));
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.texts(), QStringList{message});
    QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
    // The refusal leaves the list untouched.
    QCOMPARE(g->model()->rowCount(), 5);

    // A partner no bill names: the question, then the delete.
    p.clear();
    QVERIFY(selectRow(g, QStringLiteral("CusCode"), s("K003")));
    // A no answer deletes nothing; the same command answered yes deletes K003 and reloads the
    // list.
    p.answers = {false};
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.texts(), QStringList{s("是否真的要删除当前选中的客户,供应商信息。")});
    QCOMPARE(p.shown.last().title, QStringLiteral("系统询问"));
    QCOMPARE(g->model()->rowCount(), 5);
    p.answers = {true};
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.lastText(), s("删除成功。"));
    QCOMPARE(p.shown.last().title, QStringLiteral("友情提示"));
    QCOMPARE(g->model()->rowCount(), 4);
    QVERIFY(!column(g, QStringLiteral("CusCode")).contains(s("K003")));
}

// ---- employees ---------------------------------------------------------------------------

void TstPartnerWindows::employeeChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sex");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // −1 clears a combo's choice, so the sex and state checks can speak even though add mode
    // preselects both.
    row("number empty") << s("") << s("") << -1 << s("") << -1 << s("工号不能为空。")
                        << s("edtCode");
    row("name empty") << s("Y100") << s(" ") << -1 << s("") << -1 << s("姓名不能为空。")
                      << s("edtName");
    row("sex not chosen") << s("Y100") << s("欧阳") << -1 << s("") << -1 << s("请选择性别。")
                          << s("cbbSex");
    row("class not chosen") << s("Y100") << s("欧阳") << 1 << s("") << -1 << s("请选择所属分类。")
                            << s("BitBtn1");
    row("state not chosen") << s("Y100") << s("欧阳") << 1 << s("1)店员") << -1
                            << s("请选择职员状态。") << s("cbbState");
    // "Y001 " is trimmed and so collides with the existing Y001.
    row("number taken") << s("Y001 ") << s("欧阳") << 1 << s("1)店员") << 0
                        << s("系统已存在相同的工号。") << s("edtCode");
    // On the saved row, index 1 gives the second choice of each combo, and the class text "1)…"
    // becomes ClassID 1.
    row("saved") << s(" Y100 ") << s(" 欧阳 ") << 1 << s("1)店员") << 1
                 << s("保存成功，可继续录入下笔记录。") << s("");
}

void TstPartnerWindows::employeeChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, sex);
    QFETCH(QString, cls);
    QFETCH(int, state);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ScriptedPrompter p;
    TfrmEditEmployee d(testServices());
    d.AddRecord();
    QCOMPARE(d.cbbSex()->currentText(), s("男性"));
    QCOMPARE(d.cbbState()->currentText(), s("在职"));
    d.edtCode()->setText(code);
    d.edtName()->setText(name);
    d.cbbSex()->setCurrentIndex(sex);
    d.edtClass()->setText(cls);
    d.cbbState()->setCurrentIndex(state);
    // Set on every row, so the saved row can check the stored entry date.
    d.dDate()->setDate(QDate(2023, 7, 15));
    d.btnSave()->click();
    QCOMPARE(p.texts(), QStringList{message});
    // Refused rows show a warning, move focus to the field at fault, and store nothing.
    if (!focus.isEmpty()) {
        QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
        QCOMPARE(d.focusWidget()->objectName(), focus);
        QVERIFY(!Db::exists(dm().ADOCon(),
                            QStringLiteral("SELECT 1 FROM ZlEmployee WHERE EmpCode = 'Y100'")));
        return;
    }
    auto q =
        Db::exec(dm().ADOCon(), QStringLiteral("SELECT EmpName, EmpSex, EmpState, ClassID,"
                                               " EmpInDate, OperMan FROM ZlEmployee"
                                               " WHERE EmpCode = 'Y100'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), s("欧阳"));
    QCOMPARE(q.value(1).toString(), s("女性"));
    QCOMPARE(q.value(2).toString(), s("离职"));
    QCOMPARE(q.value(3).toInt(), 1);
    QCOMPARE(Dialect::toDate(q.value(4)), QDate(2023, 7, 15));
    QCOMPARE(q.value(5).toString(), s("系统管理员"));
}

void TstPartnerWindows::employeeSaveChangeAndDelete()
{
    ScriptedPrompter p;
    {
        TfrmEditEmployee d(testServices());
        d.EditRecord(s("Y004"));
        QVERIFY(!d.edtCode()->isEnabled());
        QCOMPARE(d.edtName()->text(), s("刘小军"));
        QCOMPARE(d.cbbSex()->currentText(), s("男性"));
        QCOMPARE(d.dDate()->date(), QDate(2022, 3, 1));
        QCOMPARE(d.edtClass()->text(), s("1)店员"));
        m_picks = {s("2)仓管")};
        d.BitBtn1()->click();
        QCOMPARE(m_pickedTables, QStringList{s("ZlEmployeeClass")});
        // The remark takes no more than its column holds.
        d.mmNote()->setPlainText(QString(60, QLatin1Char('n')));
        QCOMPARE(d.mmNote()->toPlainText(), QString(50, QLatin1Char('n')));
        d.edtName()->setText(s("刘军"));
        d.btnSave()->click();
        QCOMPARE(p.lastText(), s("保存成功，即将关闭该窗口。"));
    }
    QCOMPARE(
        value(QStringLiteral("SELECT EmpName FROM ZlEmployee WHERE EmpCode = 'Y004'")).toString(),
        s("刘军"));
    // The picked class "2)…" is stored as ClassID 2.
    QCOMPARE(value(QStringLiteral("SELECT ClassID FROM ZlEmployee WHERE EmpCode = 'Y004'")).toInt(),
             2);

    // Bills name employees: the old name in a bill no longer holds the renamed employee.
    addUse(QStringLiteral("CKJH"), QStringLiteral("JhMan"), s("刘小军"));
    TfrmZlEmployee w(testServices());
    w.show();
    DataGrid *g = w.grid();
    QVERIFY(selectRow(g, QStringLiteral("EmpCode"), s("Y004")));
    p.clear();
    p.answers = {true};
    w.runCommand(CommandId::ListDelete);
    // Bills match employees by name, so the bill naming the old name no longer blocks the delete:
    // the question comes first, then the success message.
    QCOMPARE(p.texts(), QStringList({s("是否真的要删除该人事资料。"), s("删除成功。")}));
    QCOMPARE(g->model()->rowCount(), 3);
}

void TstPartnerWindows::employeeDeleteRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    const char *uses[][2] = {{"CKJH", "JhMan"}, {"CKTH", "ThMan"}, {"SXCH", "SXMan"},
                             {"SXTH", "SXMan"}, {"JHFK", "FKMan"}, {"SXSK", "SKMan"}};
    // Each pair is a bill table and the column in it that names an employee.
    for (const auto &u : uses)
        QTest::newRow(u[0]) << QString::fromLatin1(u[0]) << QString::fromLatin1(u[1]);
}

void TstPartnerWindows::employeeDeleteRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    // The name given is the one employee Y002 carries in the demo data, so Y002's delete is
    // refused.
    addUse(table, column, s("王建国"));
    ScriptedPrompter p;
    TfrmZlEmployee w(testServices());
    w.show();
    QVERIFY(selectRow(w.grid(), QStringLiteral("EmpCode"), s("Y002")));
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.texts(),
             QStringList{s("该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。")});
    QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
    // All four employees remain.
    QCOMPARE(w.grid()->model()->rowCount(), 4);
}

// ---- warehouses --------------------------------------------------------------------------

void TstPartnerWindows::warehouseChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keeper");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The checks run in order: name, keeper, contact, then whether the name is taken. Values are
    // trimmed, so a name of one space counts as empty.
    QTest::newRow("name empty") << s(" ") << s("") << s("") << s("仓库名称不能为空。")
                                << s("edtCode");
    QTest::newRow("keeper empty") << s("北仓") << s(" ") << s("") << s("仓库管理员不能为空。")
                                  << s("edtCKMan");
    QTest::newRow("contact empty")
        << s("北仓") << s("王建国") << s("") << s("联系人不能为空。") << s("edtLinkMan");
    // The trimmed name matches an existing warehouse.
    QTest::newRow("name taken") << s(" 总仓 ") << s("王建国") << s("林小姐")
                                << s("系统已存在相同的仓库名称，请重新录入一个。") << s("edtCode");
    QTest::newRow("saved") << s(" 北仓 ") << s(" 王建国") << s("林小姐")
                           << s("保存成功，可继续录入下笔记录。") << s("");
}

void TstPartnerWindows::warehouseChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, keeper);
    QFETCH(QString, contact);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ScriptedPrompter p;
    TfrmEditCKInfo d(testServices());
    d.AddRecord();
    d.edtCode()->setText(name);
    d.edtCKMan()->setText(keeper);
    d.edtLinkMan()->setText(contact);
    d.btnSave()->click();
    QCOMPARE(p.texts(), QStringList{message});
    if (!focus.isEmpty()) {
        QCOMPARE(d.focusWidget()->objectName(), focus);
        // A refused save leaves the two demo warehouses as they were.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ZlCKInfo")).toInt(), 2);
        return;
    }
    QCOMPARE(value(QStringLiteral("SELECT CKMan FROM ZlCKInfo WHERE CKName = ?"), {s("北仓")})
                 .toString(),
             s("王建国"));
    // The new warehouse gets id 3, after the two demo rows.
    QCOMPARE(value(QStringLiteral("SELECT ID FROM ZlCKInfo WHERE CKName = ?"), {s("北仓")}).toInt(),
             3);
}

void TstPartnerWindows::warehouseRenameAndPickers()
{
    ScriptedPrompter p;
    {
        // Without an employee picker the ">>" buttons wait for it; names can still be typed.
        testServices().pickers.employeeName = nullptr;
        TfrmEditCKInfo d(testServices());
        QCOMPARE(d.windowTitle(), s("仓库信息编辑"));
        // The keeper's picker button is disabled and the contact's button carries a tooltip
        // instead.
        QVERIFY(!d.BitBtn1()->isEnabled());
        QCOMPARE(d.BitBtn2()->toolTip(), s("功能建设中"));
    }
    testServices().pickers.employeeName = [this](QWidget *) {
        return m_picks.isEmpty() ? QString() : m_picks.takeFirst();
    };
    // A bill names warehouse 2 by its id before the rename.
    addUse(QStringLiteral("SPRK"), QStringLiteral("CKid"), 2);
    {
        TfrmEditCKInfo d(testServices());
        // The warehouse's record is opened by its id, passed as text.
        d.EditRecord(QStringLiteral("2"));
        QCOMPARE(d.windowTitle(), s("修改记录"));
        // The name is not the key: it can change.
        QVERIFY(d.edtCode()->isEnabled());
        QCOMPARE(d.edtCode()->text(), s("门店"));
        QVERIFY(d.BitBtn1()->isEnabled());
        // The first pick comes back padded and is stored trimmed; the empty second pick clears the
        // contact field.
        m_picks = {s(" 赵会计 "), QString()};
        d.BitBtn1()->click();
        QCOMPARE(d.edtCKMan()->text(), s("赵会计"));
        d.BitBtn2()->click();
        QVERIFY(d.edtLinkMan()->text().isEmpty());
        d.edtLinkMan()->setText(s("刘小军"));
        // Not to another warehouse's name, but its own name is fine.
        d.edtCode()->setText(s("总仓"));
        d.btnSave()->click();
        // Saving under the name of warehouse 1 is refused.
        QCOMPARE(p.lastText(), s("系统已存在相同的仓库名称，请重新录入一个。"));
        d.edtCode()->setText(s("门店"));
        // Keeping its own name counts as no collision.
        d.btnSave()->click();
        QCOMPARE(p.lastText(), s("保存成功，即将关闭该窗口。"));
    }
    {
        TfrmEditCKInfo d(testServices());
        d.EditRecord(QStringLiteral("2"));
        // The padded new name is trimmed on save.
        d.edtCode()->setText(s(" 旗舰店 "));
        d.btnSave()->click();
        QCOMPARE(p.lastText(), s("保存成功，即将关闭该窗口。"));
    }
    // The renamed warehouse keeps its id, and so the bill that names it.
    QCOMPARE(value(QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = 2")).toString(),
             s("旗舰店"));
    QCOMPARE(value(QStringLiteral("SELECT CKMan FROM ZlCKInfo WHERE ID = 2")).toString(),
             s("赵会计"));
    QCOMPARE(value(QStringLiteral("SELECT c.CKName FROM SPRK b JOIN ZlCKInfo c ON c.ID = b.CKid"))
                 .toString(),
             s("旗舰店"));
    // GetCKInfo joins the id and the new name with ")".
    QCOMPARE(dm().GetCKInfo(2), s("2)旗舰店"));
    {
        TfrmEditCKInfo d(testServices());
        d.ViewRecord(QStringLiteral("2"));
        QCOMPARE(d.windowTitle(), s("查看记录"));
        QVERIFY(!d.edtCode()->isEnabled());
        QVERIFY(!d.BitBtn1()->isEnabled());
    }
    TfrmZlCKInfo w(testServices());
    w.show();
    QCOMPARE(w.grid()->model()->headerData(0, Qt::Horizontal).toString(), s("仓库存ID"));
    // The list shows both warehouses by name, the renamed one included.
    QCOMPARE(column(w.grid(), QStringLiteral("CKName")), QStringList({s("总仓"), s("旗舰店")}));
}

void TstPartnerWindows::warehouseDelete_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // Eleven rows, each a table and a column that can name a warehouse by id; the transfer table
    // (CKDB) is tried through both its columns.
    const char *uses[][2] = {{"CKJH", "CKid"},  {"CKTH", "CKid"},        {"SXCH", "CKid"},
                             {"SXTH", "CKid"},  {"SPRK", "CKid"},        {"SPCK", "CKid"},
                             {"KCPD", "CKid"},  {"CKDB", "OutCK"},       {"CKDB", "InCK"},
                             {"SXPOS", "CKid"}, {"StockInfo", "StockID"}};
    for (const auto &u : uses)
        QTest::addRow("%s.%s", u[0], u[1])
            << QString::fromLatin1(u[0]) << QString::fromLatin1(u[1]);
}

void TstPartnerWindows::warehouseDelete()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    addUse(table, column, 2);
    ScriptedPrompter p;
    TfrmZlCKInfo w(testServices());
    w.show();
    DataGrid *g = w.grid();
    // Warehouse 2, named by the inserted row, is the one selected.
    QVERIFY(selectRow(g, QStringLiteral("ID"), 2));
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.texts(),
             QStringList{s("该仓库已经开始在使用，不能删除，如不使用请修改为停用状态。")});
    QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
    // The refusal leaves both rows in the list.
    QCOMPARE(g->model()->rowCount(), 2);
    // Warehouse 1 is named by nothing.
    p.clear();
    p.answers = {true};
    QVERIFY(selectRow(g, QStringLiteral("ID"), 1));
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.texts(),
             QStringList({s("是否真的要删除当前选中的仓库位置管理记录。"), s("删除成功。")}));
    // The leading :: is needed because the fetched QString column hides the helper function of the
    // same name.
    QCOMPARE(::column(g, QStringLiteral("CKName")), QStringList{s("门店")});
}

// The steps every delete of the three lists goes through, with the moments the windows cannot
// stage: a bill arriving while the question is open, and a database error.
void TstPartnerWindows::deleteFlow_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("readAgain");
    QTest::addColumn<bool>("deleted");
    // readAgain is the result expected from deleteMasterRecord: true after a delete and after a
    // database error, false when the operator declines or the check refuses.
    const QString ask = s("是否真的要删除当前选中的仓库位置管理记录。");
    const QString refused = s("该仓库已经开始在使用，不能删除，如不使用请修改为停用状态。");
    QTest::newRow("deleted") << s("none") << QList<bool>{true}
                             << QStringList({ask, s("删除成功。")}) << true << true;
    QTest::newRow("operator says no")
        << s("none") << QList<bool>{false} << QStringList{ask} << false << false;
    QTest::newRow("in use") << s("used") << QList<bool>{true} << QStringList{refused} << false
                            << false;
    QTest::newRow("bill arrives during the question")
        << s("arrives") << QList<bool>{true} << QStringList({ask, refused}) << false << false;
    // Only the fixed prefix of the error message is listed; the test adds the provider's text to
    // it.
    QTest::newRow("database error")
        << s("error") << QList<bool>{true}
        << QStringList{s("删除失败。错误信息：")} << true << false;
}

void TstPartnerWindows::deleteFlow()
{
    QFETCH(QString, event);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, texts);
    QFETCH(bool, readAgain);
    QFETCH(bool, deleted);
    if (event == QLatin1String("used"))
        addUse(s("SPRK"), s("CKid"), 1);
    ScriptedPrompter p;
    p.answers = answers;
    // The deletion is built from a check returning the name of a table that uses warehouse 1, the
    // remover, the question, and the refusal text. The check runs on the connection passed in, so
    // the error and arrival cases can be staged inside it.
    const MasterDeletion deletion{
        [&](const QSqlDatabase &db) {
            if (event == QLatin1String("error"))
                Db::exec(db, s("SELECT 1 FROM NoSuchTable"));
            // The staged bill is added only after the check has read, so the first check finds
            // warehouse 1 free. The expected texts, question then refusal, show that the check
            // runs again after the yes and sees the new bill.
            const QString table = Warehouses::usedIn(db, 1);
            // Another workstation saves a bill on this warehouse after the check.
            if (event == QLatin1String("arrives"))
                addUse(s("SPCK"), s("CKid"), 1);
            return table;
        },
        [&](const QSqlDatabase &db) { return Warehouses::remove(db, 1); },
        s("是否真的要删除当前选中的仓库位置管理记录。"),
        [](const QString &) {
            return s("该仓库已经开始在使用，不能删除，如不使用请修改为停用状态。");
        },
    };
    // The result must say whether the list is to be read again, as each row expects.
    QCOMPARE(deleteMasterRecord(testSession(), deletion), readAgain);
    if (event == QLatin1String("error")) {
        // The message goes on with the provider's own text, which names the table.
        QCOMPARE(p.texts().size(), 1);
        QVERIFY2(p.lastText().startsWith(texts.first())
                     && p.lastText().contains(s("NoSuchTable"), Qt::CaseInsensitive),
                 qPrintable(p.lastText()));
        // A database error is shown as an error prompt, not a warning.
        QCOMPARE(p.shown.last().kind, Prompter::Kind::Error);
    } else {
        QCOMPARE(p.texts(), texts);
    }
    // Warehouse 1 is gone only in the row where the delete went through.
    QCOMPARE(value(s("SELECT count(*) FROM ZlCKInfo WHERE ID = 1")).toInt(), deleted ? 0 : 1);
}

// ---- search, classes, rights -------------------------------------------------------------

void TstPartnerWindows::searchAndClassFilter()
{
    ScriptedPrompter p;
    {
        TfrmZlCustom w(testServices());
        w.show();
        DataGrid *g = w.grid();
        struct Case
        {
            const char *field, *value;
            bool exact;
            QStringList codes;
        };
        // Each case is a field, a value, whether the match is exact, and the codes expected. The
        // "%" case finds nothing, so % is matched as itself and not as a wildcard; an empty
        // partial search brings back every partner.
        const Case cases[] = {
            {"CusName", "服饰", false, {"G001", "K002"}},
            {"CusName", "服饰", true, {}},
            {"CusName", "散客", true, {"K003"}},
            {"CusMan", "张", false, {"K001"}},
            {"CusState", "启用", true, {"G001", "G002", "K001", "K002", "K003"}},
            {"CusCode", "%", false, {}},
            {"CusCode", "", false, {"G001", "G002", "K001", "K002", "K003"}},
        };
        for (const Case &c : cases) {
            QVERIFY(w.SearchByField(QString::fromLatin1(c.field), s(c.value), c.exact));
            QCOMPARE(column(g, QStringLiteral("CusCode")), c.codes);
        }
        QTreeWidget *tree = w.classTree();
        // Choosing a class in the tree filters the list to that class; the root item brings all
        // five back.
        tree->setCurrentItem(
            tree->findItems(s("批发客户"), Qt::MatchExactly | Qt::MatchRecursive).first());
        QCOMPARE(column(g, QStringLiteral("CusCode")), QStringList({"K001", "K002"}));
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(g->model()->rowCount(), 5);
    }
    {
        TfrmZlEmployee w(testServices());
        w.show();
        DataGrid *g = w.grid();
        QVERIFY(w.SearchByField(QStringLiteral("EmpSex"), s("女性"), true));
        QCOMPARE(column(g, QStringLiteral("EmpCode")), QStringList({"Y001", "Y003"}));
        // A date search with the value 2022-03-01 gives four rows, while 2022-03-02 gives none.
        QVERIFY(w.SearchByField(QStringLiteral("EmpInDate"), s("2022-03-01"), false));
        QCOMPARE(g->model()->rowCount(), 4);
        QVERIFY(w.SearchByField(QStringLiteral("EmpInDate"), s("2022-03-02"), false));
        QCOMPARE(g->model()->rowCount(), 0);
        // An impossible date is refused: SearchByField returns false and the date-format message
        // is shown.
        QVERIFY(!w.SearchByField(QStringLiteral("EmpInDate"), s("2022-02-30"), false));
        QCOMPARE(p.lastText(), s("日期非法，请重新输入。格式如：2011-01-01"));
        QTreeWidget *tree = w.classTree();
        tree->setCurrentItem(
            tree->findItems(s("仓管"), Qt::MatchExactly | Qt::MatchRecursive).first());
        // The tree's class filter also works on employees.
        QCOMPARE(column(g, QStringLiteral("EmpName")), QStringList{s("王建国")});
    }
}

void TstPartnerWindows::warehouseRightsByModuleKey()
{
    // The menu names the command mmCkInfo; the window asks for mmCKInfo.
    Db::exec(dm().ADOCon(),
             QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = 'admin'"
                            " AND ModuleEnName = 'btnDel' AND UpKey IN"
                            " (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmCkInfo')"));
    ScriptedPrompter p;
    TfrmZlCKInfo w(testServices());
    w.show();
    // Only delete is disabled: change stays enabled, and running delete fails without any prompt
    // or change to the list.
    QVERIFY(!w.button(CommandId::ListDelete)->isEnabled());
    QVERIFY(w.button(CommandId::ListEdit)->isEnabled());
    QVERIFY(!w.runCommand(CommandId::ListDelete));
    QVERIFY(p.shown.isEmpty());
    QCOMPARE(w.grid()->model()->rowCount(), 2);
}

QTEST_MAIN(TstPartnerWindows)
#include "tst_partnerwindows.moc"
