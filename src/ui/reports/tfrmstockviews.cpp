/*
 * Holds the stock views. TfrmViewStock shows a stock summary that can be narrowed by goods class
 * or by a field search. Below it, a detail grid follows the summary's current row. Its toolbar
 * adds the stock or cost rebuild and the colour-size grid, and Print offers three report kinds.
 * TfrmInOutDetail is a TfrmStatReport over the in-out movements. TfrmStockGrid is a modal
 * colour-by-size table of one style's stock or sales, with totals for each row and column.
 */
#include "tfrmstockviews.h"

#include "core/app/appstate.h"
#include "core/bills/stockrebuild.h"
#include "core/data/database.h"
#include "core/lists/period.h"
#include "core/masterdata/warehouses.h"
#include "core/reports/salesreports.h"
#include "ui/common/busywindow.h"
#include "ui/common/classtree.h"
#include "ui/common/datagrid.h"
#include "ui/common/progresswindow.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"
#include "ui/printing/tfrmreport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

bool hideZero()
{
    // Only a setting of exactly 1 hides zero rows; the value goes to both the summary and the
    // detail query.
    return appState().NoShow0 == 1;
}

// The class ids of a node and all its descendants, depth first in tree order.
void collectIds(const QTreeWidgetItem *item, QList<int> &ids)
{
    // For node A with children B and C, where B has child D, the ids come out as A, B, D, C.
    ids << ClassTree::classIdOf(item);
    for (int i = 0; i < item->childCount(); ++i)
        collectIds(item->child(i), ids);
}

} // namespace

TfrmViewStock::TfrmViewStock(Services &services, QWidget *parent) : TfrmBaseQueryManager(services, QStringLiteral("mmViewStock"), parent)
{
    setObjectName(QStringLiteral("frmViewStock"));
    setWindowTitle(QStringLiteral("查看商品库存"));
    tvSpClass = new QTreeWidget(splitter());
    tvSpClass->setObjectName(QStringLiteral("tvSpClass"));
    tvSpClass->setHeaderHidden(true);
    splitter()->insertWidget(0, tvSpClass);
    splitter()->setStretchFactor(1, 1);
    // The class tree goes first and the grid takes any extra width.
    splitter()->setSizes({180, 820});

    auto *search = new QWidget(this);
    auto *row = new QHBoxLayout(search);
    row->setContentsMargins(0, 0, 0, 0);
    cbbField = new QComboBox(search);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    // The blank entry means no field is chosen. stockCondition reports through needField when a
    // search needs one.
    cbbField->addItem(QString());
    cbbField->addItems(StockReports::searchFields());
    edtKey = new QLineEdit(search);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    cbxLike = new QCheckBox(QStringLiteral("精确查询"), search);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(QStringLiteral("查询(&S)"), search);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    row->addWidget(new QLabel(QStringLiteral("查询字段 "), search));
    row->addWidget(cbbField);
    row->addWidget(new QLabel(QStringLiteral("查询内容"), search));
    row->addWidget(edtKey, 1);
    row->addWidget(cbxLike);
    row->addWidget(btnSearch);
    contentLayout()->insertWidget(0, search);

    DBGridEh1 = new DataGrid(this, DataGrid::Tint::List);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The detail grid is capped in height so the summary keeps most of the window.
    DBGridEh1->setMaximumHeight(240);
    contentLayout()->addWidget(DBGridEh1);

    addToolbarCommands(CommandScope::StockViewTools,
                       {
                           {CommandId::StockRebuild, [this] { rebuildStock(false); }},
                           {CommandId::CostRebuild, [this] { rebuildStock(true); }},
                           {CommandId::StockViewGrid, [this] { ViewRecord(); }},
                       });
    connect(btnSearch, &QPushButton::clicked, this, &TfrmViewStock::btnSearchClick);
    connect(edtKey, &QLineEdit::returnPressed, this, &TfrmViewStock::btnSearchClick);
    connect(tvSpClass, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        QList<int> ids;
        // The root item has no parent and leaves ids empty, giving the same class-free condition
        // as an unnarrowed run. Any other node adds itself and its whole subtree.
        if (item->parent())
            collectIds(item, ids);
        runQuery(StockReports::stockCondition(session().engine(), ids, QString(), QString(), false));
    });
    // Every change of the summary's current row reloads the detail grid.
    connect(grid(), &DataGrid::currentRowChanged, this, [this] { loadDetail(); });
    ClassTree::LoadClassTree(session(), QStringLiteral("ZlSpClass"), tvSpClass);
    runQuery({});
}

void TfrmViewStock::runQuery(const Condition &condition)
{
    BusyWindow busy;
    const Reports::Report r = StockReports::stockSummary(condition, hideZero());
    setList(r.query, r.columns);
    try {
        grid()->refresh();
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取数据失败：") + e.text());
    }
    // The detail grid follows the new current row after each query; with no row, its code is
    // empty.
    loadDetail();
}

void TfrmViewStock::loadDetail()
{
    const QString code = grid()->currentRow() >= 0 ? grid()->currentValue(QStringLiteral("SpCode")).toString() : QString();
    const Reports::Report r = StockReports::stockDetail(code, hideZero());
    // The database is set again on every load before the query is replaced through the model's
    // query() reference.
    DBGridEh1->model()->setDatabase(session().db());
    DBGridEh1->model()->query() = r.query;
    DBGridEh1->setColumns(r.columns);
    try {
        DBGridEh1->refresh();
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取数据失败：") + e.text());
    }
}

void TfrmViewStock::RefreshRecord()
{
    runQuery({});
}

void TfrmViewStock::btnSearchClick()
{
    bool needField = false;
    const Condition c = StockReports::stockCondition(session().engine(), {}, cbbField->currentText(),
                                                     edtKey->text(), cbxLike->isChecked(), &needField);
    // The search stops here, before any query runs, when stockCondition found that a field is
    // required.
    if (needField) {
        ShowWarning(QStringLiteral("请先选择查询字段。"));
        cbbField->setFocus();
        return;
    }
    runQuery(c);
}

void TfrmViewStock::ViewRecord()
{
    if (grid()->currentRow() < 0 || grid()->isEmpty()) {
        ShowWarning(QStringLiteral("没有数据可查看。"));
        return;
    }
    // Opens modally and returns when the grid dialog closes.
    TfrmStockGrid::show(services(), grid()->currentValue(QStringLiteral("SpCode")).toString(), this);
}

void TfrmViewStock::PrintRecord()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu1"));
    menu.addAction(QStringLiteral("打印库存汇总报表"), this, [this] { printAs(TBillType::btStockViewSum); })
        ->setObjectName(QStringLiteral("N1"));
    menu.addAction(QStringLiteral("打印库存分组报表"), this, [this] { printAs(TBillType::btStockViewGroup); })
        ->setObjectName(QStringLiteral("N2"));
    menu.addAction(QStringLiteral("打印库存明细报表"), this, [this] { printAs(TBillType::btStockViewDetail); })
        ->setObjectName(QStringLiteral("N3"));
    // exec blocks until an item is chosen or the menu is dismissed.
    menu.exec(QCursor::pos());
}

void TfrmViewStock::printAs(TBillType kind)
{
    // The detail print reads the lower grid and the other two read the summary; the chosen grid
    // must have a current row.
    const DataGrid *source = kind == TBillType::btStockViewDetail ? DBGridEh1 : grid();
    if (source->currentRow() < 0 || source->isEmpty()) {
        ShowWarning(QStringLiteral("没有数据可打印。"));
        return;
    }
    TfrmReport report(services(), this);
    try {
        report.ShowReport(kind, source);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("打印失败：") + e.text());
    }
}

void TfrmViewStock::rebuildStock(bool costQuestion)
{
    // Stock and cost are one computation now (one pass over the confirmed lines gives both),
    // so either command rebuilds the whole row; each keeps its own question and texts.
    const QString question =
        costQuestion ? QStringLiteral("用户修改或删除了部份的进销存业务单据后，会造成数据冗余\r\n\r和部份商品的库存成本没有及时"
                                      "得到更新，因此须使用“核算成本”\r\n\r功能来重新核算商品库存的成本。是否继续？")
                     : QStringLiteral("由于用户修改或删除了部份的进销存业务单据后，造成的数据冗余\r\n\r或意外情况造成的进销存数据"
                                      "不准确等问题，因此须使用“核算库存”\r\n\r功能来重新核算和整理库存。是否继续？");
    if (!AskYesNo(question))
        return;
    ProgressWindow progress(costQuestion ? QStringLiteral("正在计算平均成本，请稍后... 因计算机环境因素影响，需少许时间。")
                                         : QStringLiteral("正在计算库存，请稍后...因计算机环境因素影响，需少许时间。"),
                            this);
    try {
        const WorkResult r = StockRebuild::rebuild(session().db(), [&](qint64 step, qint64 total) {
            // The step text is set only while steps remain. progress.report's result is what the
            // rebuild receives after each step.
            if (step < total)
                progress.setText(StockRebuild::stepText(int(step)));
            return progress.report(step, total);
        });
        if (r == WorkResult::Cancelled)
            return; // rolled back: stock is as it was
    } catch (const DbError &e) {
        // The two commands word the failure slightly differently; either way the database text
        // follows.
        ShowWarning((costQuestion ? QStringLiteral("计算失败：") : QStringLiteral("计算失败。")) + e.text());
        return;
    }
    // The grid is not refreshed here; the message asks the user to refresh.
    ShowInfo(costQuestion ? QStringLiteral("成本计算完成。请在本窗口中点击刷新按钮查看最新库存状态。")
                          : QStringLiteral("计算完成，请点击本窗口的刷新按钮查看最新库存状态。"));
}

TfrmInOutDetail::TfrmInOutDetail(Services &services, QWidget *parent)
    : TfrmStatReport(services, {"mmInOutDetail", "frmInOutDetail", "商品出入库明细报表", TBillType::btInOutReport,
                      "生成商品出入库明细报表错误,请重试：", "没有数据可查看。"},
                     SpCode | SpName | SpKg | Color | Size | Stock | State, parent)
{
    start();
}

Reports::Report TfrmInOutDetail::report() const
{
    return StockReports::inOut(engine(), beginDate(), endDate(), filters());
}

TfrmStockGrid::TfrmStockGrid(Services &services, const QString &spCode, QWidget *parent) : QDialog(parent), WithServices(services), m_spCode(spCode.trimmed())
{
    setObjectName(QStringLiteral("frmStockGrid"));
    setWindowTitle(QStringLiteral("颜色尺码表 - ") + m_spCode);
    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    rbStock = new QRadioButton(QStringLiteral("库存"), this);
    rbSales = new QRadioButton(QStringLiteral("销售"), this);
    rbStock->setChecked(true);
    cbbCK = new QComboBox(this);
    cbbCK->setObjectName(QStringLiteral("cbbCK"));
    // Item data 0 stands for all warehouses, and each warehouse carries its id. refresh() passes
    // that data on in both modes.
    cbbCK->addItem(QStringLiteral("全部仓库"), 0);
    try {
        for (const auto &[id, name] : Warehouses::idsAndNames(session().db()))
            cbbCK->addItem(name, id);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("初始化失败。") + e.text());
    }
    const Period month = Periods::currentMonth(QDate::currentDate());
    dDate1 = new QDateEdit(month.begin, this);
    dDate2 = new QDateEdit(month.end, this);
    for (QDateEdit *d : {dDate1, dDate2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    top->addWidget(rbStock);
    top->addWidget(rbSales);
    top->addWidget(new QLabel(QStringLiteral("仓库"), this));
    top->addWidget(cbbCK);
    top->addWidget(new QLabel(QStringLiteral("销售日期"), this));
    top->addWidget(dDate1);
    top->addWidget(dDate2);
    top->addStretch(1);
    v->addLayout(top);
    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("gdGrid"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(grid, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QRadioButton *b : {rbStock, rbSales})
        connect(b, &QRadioButton::toggled, this, [this] { refresh(); });
    // The warehouse box and the dates are filled before these connections, so filling them runs no
    // refresh before the table exists.
    connect(cbbCK, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(dDate1, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(dDate2, &QDateEdit::dateChanged, this, [this] { refresh(); });
    resize(640, 360);
    // The first run happens once every widget exists.
    refresh();
}

void TfrmStockGrid::show(Services &services, const QString &spCode, QWidget *parent)
{
    // The dialog lives on the stack and exec runs it modally until Close.
    TfrmStockGrid d(services, spCode, parent);
    d.exec();
}

void TfrmStockGrid::refresh()
{
    // The dates matter only for sales, so they are enabled only when "销售" is checked.
    dDate1->setEnabled(rbSales->isChecked());
    dDate2->setEnabled(rbSales->isChecked());
    StockReports::Grid g;
    try {
        if (rbStock->isChecked()) {
            g = StockReports::stockGrid(session().db(), m_spCode, cbbCK->currentData().toInt());
        } else {
            Reports::Filters f;
            f.stockId = cbbCK->currentData().toInt();
            g = SalesReports::salesGrid(session().db(), m_spCode, dDate1->date(), dDate2->date(), f);
        }
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取数据失败：") + e.text());
        // On an error the table keeps its previous contents.
        return;
    }
    grid->clear();
    // One extra row and column hold the totals: 3 colours by 4 sizes give a 4 by 5 table, with
    // "合计" last in each direction.
    grid->setRowCount(int(g.colors.size()) + 1);
    grid->setColumnCount(int(g.sizes.size()) + 1);
    QStringList across = g.sizes, down = g.colors;
    across << QStringLiteral("合计");
    down << QStringLiteral("合计");
    grid->setHorizontalHeaderLabels(across);
    grid->setVerticalHeaderLabels(down);
    auto put = [this](int r, int c, const Money &m, bool bold) {
        // Zero cells are left blank, and the precision is capped at 4, so a count format of 6
        // decimals shows 4 here.
        auto *item = new QTableWidgetItem(m.isZero() ? QString() : m.toString(std::min(displayDecimals(ColumnKind::Count), 4)));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (bold) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
        grid->setItem(r, c, item);
    };
    for (int r = 0; r < g.colors.size(); ++r) {
        for (int c = 0; c < g.sizes.size(); ++c)
            put(r, c, g.cell(g.colors[r], g.sizes[c]), false);
        // Each colour's total goes in bold in the last column.
        put(r, int(g.sizes.size()), g.colorTotal(g.colors[r]), true);
    }
    for (int c = 0; c < g.sizes.size(); ++c)
        put(int(g.colors.size()), c, g.sizeTotal(g.sizes[c]), true);
    // The grand total fills the bottom-right cell.
    put(int(g.colors.size()), int(g.sizes.size()), g.total(), true);
}
