/*
 * A dialog listing payment methods in stored order, with commands to add, rename, enable or
 * disable, delete and reorder them. Each command takes the selected method from m_methods and runs
 * one PayMethods change through stored(), which turns a DbError into an error box. It then hands
 * the Outcome to said(), which warns on anything but Done. Except for add when it fails, it then
 * calls reload() to read the whole list again and select the affected row. Grid rows and m_methods
 * share indexes, so current() maps the grid's current row straight into the list.
 */
#include "tfrmpaymethods.h"

#include "core/data/database.h"
#include "ui/common/commandset.h"
#include "ui/common/prompter.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// The payment dialog gives a key to this many enabled methods (Ctrl+1 ... Ctrl+9).
constexpr int TillKeys = 9;

// No editable flag, so cells cannot be edited in place. Disabled methods are greyed but stay
// selectable, so they can be enabled again or deleted.
QTableWidgetItem *cell(const QString &text, bool on)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (!on)
        item->setForeground(QColor(0x80, 0x80, 0x80));
    return item;
}

// Runs a change of the store; a database failure is said and counts as nothing done.
bool stored(const std::function<void()> &work)
{
    // work writes the caller's captured outcome by reference. On false an error box has been shown
    // and outcome keeps its default, so callers skip said(). Exceptions other than DbError are not
    // caught.
    try {
        work();
        return true;
    } catch (const DbError &e) {
        ShowError(QStringLiteral("保存付款方式失败：") + e.text());
        return false;
    }
}

} // namespace

TfrmPayMethods::TfrmPayMethods(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmPayMethods"));
    setWindowTitle(QStringLiteral("付款方式"));
    auto *root = new QVBoxLayout(this);
    auto *middle = new QHBoxLayout;
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("grdMethods"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("收款键"), QStringLiteral("付款方式"),
                                       QStringLiteral("找零"), QStringLiteral("状态")});
    m_grid->verticalHeader()->hide();
    // NoEditTriggers and the read-only cell flags leave the commands as the only way to change
    // anything.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setMinimumWidth(420);
    middle->addWidget(m_grid, 1);

    auto *buttons = new QVBoxLayout;
    m_commands = new CommandSet(session(), this, {CommandScope::PayMethodList}, [] { return QString(); });
    const std::pair<CommandId, std::function<void()>> handlers[] = {
        {CommandId::PayMethodAdd, [this] { addMethod(); }},
        {CommandId::PayMethodRename, [this] { renameMethod(); }},
        {CommandId::PayMethodToggle, [this] { toggleMethod(); }},
        {CommandId::PayMethodDelete, [this] { deleteMethod(); }},
        {CommandId::PayMethodUp, [this] { moveMethod(-1); }},
        {CommandId::PayMethodDown, [this] { moveMethod(+1); }},
        {CommandId::PayMethodClose, [this] { reject(); }},
    };
    // Each command is bound to its handler and gets a button. NoFocus keeps the keyboard on the
    // grid, and with autoDefault off, Enter never presses a button.
    for (const auto &[id, handler] : handlers) {
        m_commands->bind(id, handler);
        QPushButton *b = m_commands->makeButton(id, this, true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    middle->addLayout(buttons);
    root->addLayout(middle, 1);
    auto *note = new QLabel(
        QStringLiteral("修改立即保存，所有收银台下次结帐时生效。收款窗口按此顺序提供前%1种启用的付款方式"
                       "（Ctrl+1…Ctrl+%1）；只有现金可以找零。用过的付款方式不能删除，只能停用。")
            .arg(TillKeys),
        this);
    note->setWordWrap(true);
    root->addWidget(note);
    // No method is expected to have id 0, so the selection falls back to the row argument, clamped
    // into range.
    reload(0);
    m_grid->setFocus();
}

const PayMethods::Method *TfrmPayMethods::current() const
{
    const int row = m_grid->currentRow();
    // Returns null when no row is current or the list is empty. The pointer dies at the next
    // reload, which is why the handlers copy id and name before storing.
    return row >= 0 && row < m_methods.size() ? &m_methods.at(row) : nullptr;
}

void TfrmPayMethods::reload(int currentId, int row)
{
    try {
        // On a read failure the list is cleared and the grid emptied, instead of keeping stale
        // rows.
        m_methods = PayMethods::all(session().db());
    } catch (const DbError &e) {
        m_methods.clear();
        ShowError(QStringLiteral("读取付款方式失败：") + e.text());
    }
    m_grid->setRowCount(int(m_methods.size()));
    // key counts only enabled methods. Enabled, disabled, enabled gives Ctrl+1, a dash, Ctrl+2,
    // and every enabled method after the ninth shows the not-offered text.
    int key = 0;
    for (int r = 0; r < m_methods.size(); ++r) {
        const PayMethods::Method &m = m_methods.at(r);
        QString keyText = QStringLiteral("—");
        if (m.enabled)
            keyText = ++key <= TillKeys ? QStringLiteral("Ctrl+%1").arg(key) : QStringLiteral("不提供");
        m_grid->setItem(r, 0, cell(keyText, m.enabled));
        m_grid->setItem(r, 1, cell(m.name, m.enabled));
        m_grid->setItem(r, 2, cell(m.givesChange ? QStringLiteral("找零") : QString(), m.enabled));
        m_grid->setItem(r, 3, cell(m.enabled ? QStringLiteral("启用") : QStringLiteral("停用"), m.enabled));
        // A matching id wins over the row passed in, so the selection follows a method that moved.
        if (m.id == currentId)
            row = r;
    }
    // The clamp keeps the selection in range after the list shrinks. Deleting the last of 5 rows
    // asks for row 4; with 4 rows left, it selects row 3.
    if (!m_methods.isEmpty())
        m_grid->selectRow(std::clamp(row, 0, int(m_methods.size()) - 1));
}

// Done passes quietly; any other outcome becomes a warning worded for that name.
bool TfrmPayMethods::said(PayMethods::Outcome outcome, const QString &name)
{
    if (outcome == PayMethods::Outcome::Done)
        return true;
    ShowWarning(PayMethods::message(outcome, name));
    return false;
}

void TfrmPayMethods::addMethod()
{
    const std::optional<QString> name =
        prompter().inputText(QStringLiteral("增加付款方式"),
                             QStringLiteral("新付款方式的名称（最多%1个字）：").arg(PayMethods::NameLength), QString(),
                             false);
    // A cancelled prompt returns no value, and nothing is stored.
    if (!name)
        return;
    int id = 0;
    PayMethods::Outcome outcome{};
    // The list is reloaded only when both storage and outcome succeed, and the new method is
    // selected by the id that add fills in.
    if (stored([&] { outcome = PayMethods::add(session().db(), *name, false, &id); }) && said(outcome, *name))
        reload(id);
    m_grid->setFocus();
}

void TfrmPayMethods::renameMethod()
{
    const PayMethods::Method *m = current();
    if (!m)
        return;
    const int id = m->id;
    const std::optional<QString> name = prompter().inputText(
        QStringLiteral("付款方式改名"), QStringLiteral("“%1”的新名称：").arg(m->name), m->name, false);
    if (!name)
        return;
    PayMethods::Outcome outcome{};
    // The list is reloaded whatever the outcome, so the grid always matches the store.
    if (stored([&] { outcome = PayMethods::rename(session().db(), id, *name); }))
        said(outcome, *name);
    reload(id, m_grid->currentRow());
    m_grid->setFocus();
}

void TfrmPayMethods::toggleMethod()
{
    const PayMethods::Method *m = current();
    if (!m)
        return;
    const int id = m->id;
    const QString name = m->name;
    // The new state is worked out before storing, because m points into m_methods.
    const bool on = !m->enabled;
    PayMethods::Outcome outcome{};
    if (stored([&] { outcome = PayMethods::setEnabled(session().db(), id, on); }))
        said(outcome, name);
    reload(id, m_grid->currentRow());
}

void TfrmPayMethods::deleteMethod()
{
    const PayMethods::Method *m = current();
    if (!m)
        return;
    const int id = m->id;
    const QString name = m->name;
    const int row = m_grid->currentRow();
    // The row is saved before the question. If the store refuses, the warning is shown and the
    // method is still there after reload; if it deletes, reload falls back to the clamped saved
    // row.
    if (!AskYesNo(QStringLiteral("确定要删除付款方式“%1”吗？").arg(name)))
        return;
    PayMethods::Outcome outcome{};
    if (stored([&] { outcome = PayMethods::remove(session().db(), id); }))
        said(outcome, name);
    reload(id, row);
    m_grid->setFocus();
}

void TfrmPayMethods::moveMethod(int step)
{
    const PayMethods::Method *m = current();
    if (!m)
        return;
    const int id = m->id;
    const QString name = m->name;
    PayMethods::Outcome outcome{};
    // A step of -1 moves the method up and +1 moves it down; reloading by id keeps it selected at
    // its new row.
    if (stored([&] { outcome = PayMethods::move(session().db(), id, step); }))
        said(outcome, name);
    reload(id, m_grid->currentRow());
}
