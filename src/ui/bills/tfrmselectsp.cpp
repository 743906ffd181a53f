/*
 * TfrmSelectMaster is the shared picker window: a search row, a class tree beside the list grid,
 * and a hint line. The first show centres it, loads the class tree and restores the grid layout.
 * Choosing a tree node, a search and an added record all end in reload, which sets the query's
 * condition and refreshes under a wait cursor. Subclasses supply chooseCurrent, clearResult and
 * addRecord, plus the afterLayout and afterReload hooks. The goods columns and price visibility
 * shared with the matrix picker, and the plain goods picker TfrmSelectSp, are here too.
 */
#include "tfrmselectsp.h"

#include "core/data/database.h"
#include "ui/common/classtree.h"
#include "ui/common/datagrid.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlError>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// The hourglass while the list is read again.
class WaitCursor
{
public:
    // The restore is tied to scope, so the cursor comes back even when the refresh throws; copying
    // is deleted, so it is restored once.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

TfrmSelectMaster::TfrmSelectMaster(Services &services, Pickers::PickList list, const Setup &setup,
                                   const QList<ListColumn> &columns, QWidget *parent)
    : QDialog(parent), WithServices(services), m_list(list), m_setup(setup)
{
    setObjectName(setup.name);
    setWindowTitle(setup.title);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询字段"), this));
    m_cbbField = new QComboBox(this);
    m_cbbField->setObjectName(QStringLiteral("cbbField"));
    m_cbbField->setMinimumWidth(110);
    // Each item's data is its column name, which btnFindClick hands to searchFilter.
    for (const Pickers::SearchField &f : Pickers::searchFields(list))
        m_cbbField->addItem(f.caption, f.column);
    // No field is preselected, so a search first asks for one.
    m_cbbField->setCurrentIndex(-1);
    top->addWidget(m_cbbField);
    top->addWidget(new QLabel(QStringLiteral("关键字"), this));
    m_edtKey = new QLineEdit(this);
    m_edtKey->setObjectName(setup.keyEditName);
    top->addWidget(m_edtKey, 1);
    m_btnFind = makeButton(this, QStringLiteral("btnFind"), QStringLiteral("查询(&F)"));
    m_btnSelect = makeButton(this, QStringLiteral("btnSelect"), setup.selectCaption);
    top->addWidget(m_btnFind);
    top->addWidget(m_btnSelect);
    // The add button exists only when the setup names it; otherwise m_btnAdd stays null and every
    // use checks for that.
    if (!setup.addName.isEmpty()) {
        m_btnAdd = makeButton(this, setup.addName, setup.addCaption);
        top->addWidget(m_btnAdd);
    }
    m_btnOut = makeButton(this, QStringLiteral("btnOut"), setup.outCaption);
    top->addWidget(m_btnOut);

    auto *splitter = new QSplitter(this);
    m_tvClass = new QTreeWidget(splitter);
    m_tvClass->setObjectName(QStringLiteral("tvClass"));
    m_tvClass->setHeaderHidden(true);
    auto *right = new QWidget(splitter);
    m_listLayout = new QVBoxLayout(right);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new DataGrid(right, DataGrid::Tint::List);
    m_grid->setObjectName(QStringLiteral("gdGrid"));
    m_grid->model()->setDatabase(session().db());
    // The list's query is set before its columns.
    m_grid->model()->query() = Pickers::listQuery(list);
    m_grid->setColumns(columns);
    m_listLayout->addWidget(m_grid, 1);
    splitter->addWidget(m_tvClass);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 730});

    m_hint = new QLabel(setup.hint, this);
    m_hint->setObjectName(QStringLiteral("lblHint"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_hint);
    resize(900, 560);

    connect(m_btnFind, &QPushButton::clicked, this, &TfrmSelectMaster::btnFindClick);
    connect(m_btnSelect, &QPushButton::clicked, this, &TfrmSelectMaster::btnSelectClick);
    connect(m_btnOut, &QPushButton::clicked, this, &TfrmSelectMaster::btnOutClick);
    if (m_btnAdd)
        connect(m_btnAdd, &QPushButton::clicked, this, &TfrmSelectMaster::btnAddClick);
    connect(m_grid, &DataGrid::rowActivated, this, &TfrmSelectMaster::btnSelectClick);
    connect(m_tvClass, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { classChosen(item); });
    // Enter presses a button only when that button has the focus: a default button would
    // also answer Enter in the tree or the matrix.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    FormHelpers::setupWindow(this);
    // Installed after the window's Enter handling, so these run first.
    m_edtKey->setProperty("enterAction", true);
    m_cbbField->installEventFilter(this);
    m_edtKey->installEventFilter(this);

    // The window is still built when the session is not open; the error only tells the operator.
    if (!session().isOpen())
        ShowError(QStringLiteral("连接数据源失败，请重试。") + session().db().lastError().text());
}

void TfrmSelectMaster::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

// Guarded by m_shown, so it runs once, whether called from showEvent or directly.
void TfrmSelectMaster::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    FormHelpers::centre(this);
    // With a rights module named, the add button is enabled only if the operator's rights allow
    // btnAdd.
    if (m_btnAdd && !m_setup.rightsModule.isEmpty())
        m_btnAdd->setEnabled(ControlAllowed(session(), m_setup.rightsModule, QStringLiteral("btnAdd")));
    ClassTree::LoadClassTree(session(), Pickers::classTable(m_list), m_tvClass);
    m_grid->restoreLayout(objectName());
    // Subclass adjustments run after the saved layout, so they override it.
    afterLayout();
    m_grid->view()->setFocus();
}

void TfrmSelectMaster::done(int r)
{
    m_grid->saveLayout(objectName());
    QDialog::done(r);
}

bool TfrmSelectMaster::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Returning true consumes the key. Enter in the key box runs the search and leaves the
        // text selected for the next key, and Enter in the field box moves to the key box.
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_edtKey && enter) {
            btnFindClick();
            m_edtKey->selectAll();
            m_edtKey->setFocus();
            return true;
        }
        if (watched == m_cbbField) {
            // The field is chosen from the list, never typed; Enter moves on to the key.
            if (enter) {
                m_edtKey->setFocus();
                return true;
            }
            // Printable keys are swallowed so typing cannot change the field, while arrows and
            // other keys still reach the combo box.
            if (!key->text().isEmpty() && key->text().front().isPrint())
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSelectMaster::reload(const Condition &condition)
{
    // m_reloading is true only while the refresh runs, so row-change handlers can tell a reload
    // from the operator moving.
    m_reloading = true;
    {
        WaitCursor wait;
        m_grid->model()->query().setCondition(condition);
        try {
            m_grid->refresh();
        } catch (const DbError &e) {
            // A failed refresh is shown, and afterReload still runs.
            ShowError(e.text());
        }
    }
    m_reloading = false;
    afterReload();
}

void TfrmSelectMaster::reloadRoot()
{
    if (QTreeWidgetItem *root = m_tvClass->topLevelItem(0)) {
        // The signal blocker keeps classChosen from starting a second reload while the root is
        // selected.
        const QSignalBlocker block(m_tvClass);
        m_tvClass->setCurrentItem(root);
    }
    // The empty id list is the same filter classChosen uses for a top-level item.
    reload(Pickers::classFilter(m_list, {}));
}

void TfrmSelectMaster::classChosen(QTreeWidgetItem *item)
{
    if (!item)
        return;
    QVariantList ids;
    // A top-level item leaves the id list empty. A deeper item collects its own id and those of
    // all its descendants, depth first: node A with children B (holding D) and C gives A, B, D, C.
    if (item->parent()) {
        // std::function lets the lambda call itself.
        std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *node) {
            ids << ClassTree::classIdOf(node);
            for (int i = 0; i < node->childCount(); ++i)
                collect(node->child(i));
        };
        collect(item);
    }
    reload(Pickers::classFilter(m_list, ids));
}

void TfrmSelectMaster::btnFindClick()
{
    const int field = m_cbbField->currentIndex();
    if (field < 0) {
        ShowWarning(QStringLiteral("请选择一个查询字段。"));
        m_cbbField->setFocus();
        m_cbbField->showPopup();
        return;
    }
    const QString key = m_edtKey->text().trimmed();
    if (key.isEmpty()) {
        ShowWarning(QStringLiteral("请输入查询关键字。"));
        m_edtKey->setFocus();
        return;
    }
    // When searchFilter gives no condition, the list is left as it was.
    const std::optional<Condition> c =
        Pickers::searchFilter(m_list, session().db(), m_cbbField->itemData(field).toString(), key);
    if (c)
        reload(*c);
}

void TfrmSelectMaster::btnSelectClick()
{
    if (m_grid->isEmpty() || m_grid->currentRow() < 0) {
        ShowWarning(m_setup.noRecord);
        return;
    }
    // chooseCurrent may refuse, as the matrix picker does without ticks, and then the dialog stays
    // open.
    if (chooseCurrent())
        accept();
}

void TfrmSelectMaster::btnAddClick()
{
    if (!m_btnAdd)
        return;
    // Rights are checked again at the click, not only when the button was enabled.
    if (!m_setup.rightsModule.isEmpty() &&
        !ControlAllowed(session(), m_setup.rightsModule, QStringLiteral("btnAdd"))) {
        ShowWarning(noRightText());
        return;
    }
    addRecord();
    // Reloads from the root class, so the list is refreshed whichever class was chosen.
    reloadRoot();
}

void TfrmSelectMaster::btnOutClick()
{
    // The result is cleared before rejecting, so the static pick methods return nothing.
    clearResult();
    reject();
}

// ---- the plain goods picker ----------------------------------------------------------------

namespace GoodsPickerColumns {

// withState only decides whether SpState gets its caption: the plain goods picker passes true and
// the matrix picker false.
QList<ListColumn> columns(bool withState)
{
    return {
        {QStringLiteral("SpCode"), QStringLiteral("款号款式"), ColumnKind::Text, 100},
        {QStringLiteral("SpName"), QStringLiteral("商品名称"), ColumnKind::Text, 160},
        {QStringLiteral("SpKg"), QStringLiteral("商品规格"), ColumnKind::Text, 80},
        {QStringLiteral("SpDw"), QStringLiteral("单位"), ColumnKind::Text, 50},
        {QStringLiteral("SpPinPai"), QStringLiteral("商品品牌"), ColumnKind::Text, 80},
        {QStringLiteral("JZ"), QStringLiteral("所属季节"), ColumnKind::Text, 60},
        {QStringLiteral("SpPrice"), QStringLiteral("参考进价"), ColumnKind::Money, 80},
        {QStringLiteral("SpOutPrice"), QStringLiteral("参考批发价"), ColumnKind::Money, 80},
        {QStringLiteral("SpPosPrice"), QStringLiteral("参考零售价"), ColumnKind::Money, 80},
        {QStringLiteral("SpState"), withState ? QStringLiteral("状态") : QString(),
         ColumnKind::Text, 50},
        {QStringLiteral("SpNote"), QStringLiteral("备注"), ColumnKind::Text, 120},
        {QStringLiteral("ClassID"), QString(), ColumnKind::Integer},
    };
}

void showPrices(DataGrid *grid, PriceSide side)
{
    // After the saved layout: a layout saved under another bill type must not show a price
    // this one hides, nor hide one it shows.
    const Pickers::PriceColumns shown = Pickers::priceColumns(side);
    const std::pair<const char *, bool> prices[] = {
        {"SpPrice", shown.price}, {"SpOutPrice", shown.outPrice}, {"SpPosPrice", shown.posPrice}};
    for (const auto &[field, visible] : prices) {
        // A price field missing from the model gives a negative column and is skipped.
        const int column = grid->model()->columnOf(QLatin1String(field));
        if (column >= 0)
            grid->view()->setColumnHidden(column, !visible);
    }
}

} // namespace GoodsPickerColumns

// The plain goods list with no add button and no rights module; only the style code is returned.
TfrmSelectSp::TfrmSelectSp(Services &services, QWidget *parent, PriceSide priceSide)
    : TfrmSelectMaster(services, Pickers::PickList::Goods,
                       Setup{QStringLiteral("frmSelectSp"), QStringLiteral("商品选择"),
                             QStringLiteral("edtSpKey"), QStringLiteral("双击可选中商品信息"),
                             QStringLiteral("选入(&S)"), QString(), QString(),
                             QStringLiteral("返回(&E)"), QStringLiteral("没有商品信息。"),
                             QString()},
                       GoodsPickerColumns::columns(true), parent),
      m_priceSide(priceSide)
{
}

QString TfrmSelectSp::pick(Services &services, QWidget *parent, PriceSide priceSide)
{
    TfrmSelectSp picker(services, parent, priceSide);
    picker.exec();
    return picker.GetSpCode();
}

void TfrmSelectSp::afterLayout()
{
    GoodsPickerColumns::showPrices(gdGrid(), m_priceSide);
}

void TfrmSelectSp::clearResult()
{
    m_spCode.clear();
}

bool TfrmSelectSp::chooseCurrent()
{
    // The trimmed style number of the current row becomes the result.
    m_spCode = gdGrid()->currentValue(QStringLiteral("SpCode")).toString().trimmed();
    return true;
}
