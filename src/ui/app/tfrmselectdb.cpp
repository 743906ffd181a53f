/*
 * Builds the account-set picker around an AccountSets store created for the current edition, a
 * three-column read-only grid and five buttons. connectManagement is the only place that opens the
 * store; when it succeeds it fills the grid through reloadList, which also runs again after each
 * create or delete. In the network edition, a failed open can lead to installing the management
 * database on the server or, failing that, to the server settings dialog. btnInClick stores the
 * chosen name in appState and sets m_canLogin before accepting. done closes the store however the
 * dialog ends.
 */
#include "tfrmselectdb.h"

#include "core/app/appstate.h"
#include "core/app/syssettings.h"
#include "core/util/applog.h"
#include "ui/app/tfrmadddb.h"
#include "ui/app/tfrmnetconfig.h"
#include "ui/common/busywindow.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSelectDB::TfrmSelectDB(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectDB"));
    setWindowTitle(QStringLiteral("账套文件管理"));
    const AppState &s = appState();
    // Read once here and used as the hint in the password prompts, and passed on to TfrmAddDB and
    // installServer.
    m_defaultPassword = SysSettings::defaultAccountSetPassword(s.sysSetPath());
    // Only the network edition reads a server configuration; the local edition gets a
    // default-constructed one.
    m_sets = std::make_unique<AccountSets>(s.DBType, s.dataPath(),
                                           s.DBType == Edition::Network
                                               ? SysSettings::readServerConfig(s.sysSetPath())
                                               : SysSettings::ServerConfig{});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请在列表中选择一个账套进入系统"), this));
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("账套名称"), QStringLiteral("建日时间"), QStringLiteral("账套说明")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 110);
    m_grid->setColumnWidth(1, 150);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setStyleSheet(QStringLiteral(
        "QTableWidget::item:selected { background: rgb(244,245,252); color: black; }"));
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    // Auto-default is turned off so a focused button never takes the Enter key; only btnIn is made
    // the default, so Enter always means login.
    auto makeButton = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_btnIn = makeButton("btnIn", QStringLiteral("登陆当前账套"));
    m_btnNew = makeButton("btnNew", QStringLiteral("建立新的账套"));
    m_btnDel = makeButton("btnDel", QStringLiteral("删除选中账套"));
    m_btnMod = makeButton("btnMod", QStringLiteral("修改账套密码"));
    m_btnClose = makeButton("btnClose", QStringLiteral("退出系统"));
    m_btnIn->setDefault(true);
    layout->addLayout(buttons);

    connect(m_btnIn, &QPushButton::clicked, this, &TfrmSelectDB::btnInClick);
    connect(m_btnNew, &QPushButton::clicked, this, &TfrmSelectDB::btnNewClick);
    connect(m_btnDel, &QPushButton::clicked, this, &TfrmSelectDB::btnDelClick);
    connect(m_btnMod, &QPushButton::clicked, this, &TfrmSelectDB::btnModClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking any cell does the same as the login button; the row and column arguments are
    // dropped.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TfrmSelectDB::btnInClick);

    // After this, login is the only button left in the network edition; closing the window still
    // goes through reject and done.
    if (m_sets->isNetwork()) {
        // Account sets of the network edition are administered on the server.
        for (QPushButton *b : {m_btnNew, m_btnDel, m_btnMod, m_btnClose})
            b->hide();
    }
    resize(640, 380);
    FormHelpers::centre(this);
}

TfrmSelectDB::~TfrmSelectDB() = default;

bool TfrmSelectDB::connectManagement()
{
    // Reset first, so a failed retry cannot leave an earlier true behind.
    m_canLogin = false;
    // In the local edition there is no fallback: a missing file or a failed open ends start-up
    // here.
    if (!m_sets->isNetwork()) {
        if (!m_sets->managementExists()) {
            ShowWarning(QStringLiteral("账套管理文件不存在，不能启动应用程序！请与软件供应商联系。"));
            return false;
        }
        try {
            m_sets->open();
        } catch (const DbError &e) {
            ShowWarning(QStringLiteral("打开账套管理文件失败，不能启动应用程序！\n") + e.text());
            return false;
        }
        reloadList();
        return true;
    }
    QString failure;
    {
        // The inner block limits the busy window to open(), so it is destroyed before any question
        // or warning below.
        BusyWindow busy;
        try {
            m_sets->open();
        } catch (const DbError &e) {
            failure = e.text();
        }
    }
    if (failure.isEmpty()) {
        reloadList();
        return true;
    }
    // A server we can reach but that has no management database yet: offer to set it up.
    bool reachable = false;
    // True only when the probe answers without throwing and reports no management database, that
    // is, the server was reached but is empty; if the probe throws, no installation is offered.
    try {
        reachable = !m_sets->managementExists();
    } catch (const DbError &e) {
        // The failure to open is what the operator is told below; this is only the probe.
        qCWarning(lcApp).noquote() << "looking for the management database failed:" << e.text();
    }
    // AskYesNo is evaluated only when reachable is true, so an unreachable server gets no
    // question.
    if (reachable
        && AskYesNo(QStringLiteral("服务器上还没有账套管理数据库 MutilDB，"
                                   "是否现在建立它和演示账套“默认账套”？"))) {
        QString error;
        bool ok;
        {
            BusyWindow busy(QStringLiteral("正在服务器上建立账套，请稍后..."));
            ok = m_sets->installServer(m_defaultPassword, &error);
        }
        if (ok) {
            reloadList();
            return true;
        }
        // A failed installation replaces the open error in the message below.
        failure = error;
    }
    // Every failing network path ends here; the return value is false whatever the operator does
    // in the settings dialog.
    ShowWarning(QStringLiteral("连接到远程服务器失败，请正确配置服务器信息。\n") + failure);
    TfrmNetConfig config(this);
    config.exec();
    return false;
}

void TfrmSelectDB::reloadList()
{
    // Rows are cleared before list() runs, so a DbError leaves an empty grid and btnInClick then
    // reports that there are no account sets.
    m_grid->setRowCount(0);
    try {
        const QList<AccountSets::Row> rows = m_sets->list();
        m_grid->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            m_grid->setItem(r, 0, new QTableWidgetItem(rows[r].name));
            m_grid->setItem(r, 1, new QTableWidgetItem(rows[r].created));
            m_grid->setItem(r, 2, new QTableWidgetItem(rows[r].note));
        }
        // The first row is preselected so that pressing login at once picks it.
        if (!rows.isEmpty())
            m_grid->selectRow(0);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取账套管理文件失败。") + e.text());
    }
}

void TfrmSelectDB::btnInClick()
{
    if (m_grid->rowCount() == 0) {
        ShowError(QStringLiteral("当前没有账套信息，不能进入系统。"));
        return;
    }
    const int row = m_grid->currentRow();
    // currentRow is -1 when nothing is current; reloadList fills every cell, so item(row, 0)
    // exists for any valid row.
    const QString name = row < 0 ? QString() : m_grid->item(row, 0)->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("请选择一个账套。"));
        return;
    }
    // The file is checked only in the local edition; network account sets go through unchecked.
    if (!m_sets->isNetwork() && !m_sets->databaseExists(name)) {
        ShowError(QStringLiteral("当前选中的账套文件不存在。"));
        return;
    }
    appState().AccountSetName = name;
    // The demo notice depends on appState().MultiDB, not on the store's edition, and only warns;
    // login goes on.
    if (name == DefaultAccountSet && appState().MultiDB == Edition::Network)
        ShowWarning(QStringLiteral("当前账套为系统默认的演示账套，仅供学习演示使用，"
                                   "如要新开帐请新建一个公司账套。"));
    // This is the only place that sets m_canLogin, so CanLogin is true only after a login through
    // this method.
    m_canLogin = true;
    accept();
}

// Unlike btnInClick, this checks databaseExists in both editions. Each failure shows the message
// the caller passed for that case. name may already be written when the check fails.
bool TfrmSelectDB::selectedSet(QString *name, const QString &noRows, const QString &noName,
                               const QString &missingFile)
{
    if (m_grid->rowCount() == 0) {
        ShowWarning(noRows);
        return false;
    }
    const int row = m_grid->currentRow();
    *name = row < 0 ? QString() : m_grid->item(row, 0)->text().trimmed();
    if (name->isEmpty()) {
        ShowWarning(noName);
        return false;
    }
    if (!m_sets->databaseExists(*name)) {
        ShowError(missingFile);
        return false;
    }
    return true;
}

void TfrmSelectDB::btnNewClick()
{
    // The dialog works on the same store by reference. The list is reloaded whatever exec returns.
    TfrmAddDB add(*m_sets, m_defaultPassword, this);
    add.exec();
    reloadList();
}

void TfrmSelectDB::btnDelClick()
{
    QString name;
    if (!selectedSet(&name, QStringLiteral("当前没有账套信息。"),
                     QStringLiteral("请在列表中选择一个账套。"),
                     QStringLiteral("当前选中的账套文件不存在，删除失败。")))
        return;
    if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的账套文件：[ ") + name + QStringLiteral(" ]")))
        return;
    const QString pwd = InputBox(QStringLiteral("账套密码"),
                                 QStringLiteral("输入账套密码:(默认为 %1)").arg(m_defaultPassword),
                                 QString(), true)
                            .trimmed();
    // The password is checked before remove, so a wrong password deletes nothing.
    try {
        if (!m_sets->checkPassword(name, pwd)) {
            ShowWarning(QStringLiteral("您提供的账套密码不正确，不能删除。"));
            return;
        }
        QString error;
        if (!m_sets->remove(name, &error)) {
            ShowError(QStringLiteral("删除账套失败。") + error);
            return;
        }
        ShowInfo(QStringLiteral("该账套已删除。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除账套发生错误:") + e.text());
    }
    // Reached after a successful delete or after a DbError; a wrong password or a refused remove
    // returns early and keeps the grid as it was.
    reloadList();
}

void TfrmSelectDB::btnModClick()
{
    QString name;
    if (!selectedSet(&name, QStringLiteral("当前没有账套信息。"), QStringLiteral("请选择一个账套。"),
                     QStringLiteral("当前选中的账套文件不存在。")))
        return;
    const QString title = QStringLiteral("账套密码");
    // All three prompts come before any check. For example, new "a" and again "b" stop at the
    // mismatch warning without checking the old password against the store.
    const QString oldPwd =
        InputBox(title, QStringLiteral("请输入旧密码：(默认为 %1)").arg(m_defaultPassword), {}, true)
            .trimmed();
    const QString newPwd = InputBox(title, QStringLiteral("请输入新密码："), {}, true).trimmed();
    const QString again = InputBox(title, QStringLiteral("请再次输入新密码："), {}, true).trimmed();
    if (newPwd != again) {
        ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        return;
    }
    try {
        if (!m_sets->checkPassword(name, oldPwd)) {
            ShowWarning(QStringLiteral("输入的账套旧密码不正确，请重试。"));
            return;
        }
        // Success is reported whenever setPassword does not throw.
        m_sets->setPassword(name, newPwd);
        ShowInfo(QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("修改失败：") + e.text());
    }
}

void TfrmSelectDB::done(int r)
{
    // Closing the window always closes the management connection.
    m_sets->close();
    // accept() from btnInClick also lands in done, so after exec the store has been closed
    // whatever the result.
    QDialog::done(r);
}
