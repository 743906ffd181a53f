/*
 * Shows the goods styles of the chosen class in the main grid and, beneath it in m_variants, the
 * colour/size variants of the current style. MainAfterScroll keeps the two grids in step: it runs
 * on each currentRowChanged of the main grid and after each RefreshRecord, filtering the variant
 * query by the current SpCode. Styles are added, edited and viewed through TfrmEditSp. A whole
 * style is deleted only when Goods::styleInUse is false, while single variants are deleted through
 * N17Click from the variant grid's context menu.
 */
#include "tfrmzlsp.h"

#include "core/data/database.h"
#include "core/masterdata/goods.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/tfrmeditsp.h"
#include "ui/masterdata/tfrmexcelimport.h"
#include "ui/printing/tfrmprintbarcode.h"
#include "ui/reports/tfrmstockviews.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmZlSp::TfrmZlSp(Services &services, QWidget *parent)
    : TfrmBaseBaseInfoLeftManager(services, QStringLiteral("mmSpInfo"), QStringLiteral("ZlSpClass"), parent)
{
    setObjectName(QStringLiteral("frmZlSp"));
    setWindowTitle(QStringLiteral("商品资料管理"));
    setList(Goods::listQuery(),
            {
                {QStringLiteral("SpCode"), QStringLiteral("款号款式"), ColumnKind::Text, 100},
                {QStringLiteral("SpName"), QStringLiteral("商品名称"), ColumnKind::Text, 160},
                {QStringLiteral("SpSN"), QStringLiteral("条形码"), ColumnKind::Text, 110},
                {QStringLiteral("SpKg"), QStringLiteral("商品规格"), ColumnKind::Text, 80},
                {QStringLiteral("SpDw"), QStringLiteral("计量单位"), ColumnKind::Text, 60},
                {QStringLiteral("SpPinPai"), QStringLiteral("商品品牌"), ColumnKind::Text, 80},
                {QStringLiteral("JZ"), QStringLiteral("所属季节"), ColumnKind::Text, 60},
                {QStringLiteral("SpPrice"), QStringLiteral("预设进价"), ColumnKind::Price, 80},
                {QStringLiteral("SpOutPrice"), QStringLiteral("预设批发价"), ColumnKind::Price, 80},
                {QStringLiteral("SpPosPrice"), QStringLiteral("预设零售价"), ColumnKind::Price, 80},
                {QStringLiteral("SpState"), QStringLiteral("状态"), ColumnKind::Text, 50},
                {QStringLiteral("SpNote"), QStringLiteral("备注"), ColumnKind::Text, 120},
                {QStringLiteral("ClassID"), QString(), ColumnKind::Integer},
            });

    // The variant grid uses the session's database and starts from Goods::variantsQuery; only its
    // condition is changed later, by MainAfterScroll.
    m_variants = new DataGrid(this, DataGrid::Tint::List);
    m_variants->setObjectName(QStringLiteral("DBGridEh1"));
    m_variants->model()->setDatabase(session().db());
    m_variants->model()->query() = Goods::variantsQuery();
    m_variants->setColumns({
        {QStringLiteral("SpCode"), QString()},
        {QStringLiteral("SH"), QStringLiteral("序号"), ColumnKind::Integer, 50},
        {QStringLiteral("SpColor"), QStringLiteral("颜色"), ColumnKind::Text, 90},
        {QStringLiteral("SpSize"), QStringLiteral("尺码"), ColumnKind::Text, 80},
        {QStringLiteral("MyCode"), QStringLiteral("编码"), ColumnKind::Text, 90},
        {QStringLiteral("SpSn"), QStringLiteral("商品条形码"), ColumnKind::Text, 160},
        {QStringLiteral("SpHi"), QStringLiteral("库存上限"), ColumnKind::Count, 80},
        {QStringLiteral("SpLow"), QStringLiteral("库存下限"), ColumnKind::Count, 80},
    });
    m_variants->setMaximumHeight(220);
    contentLayout()->addWidget(m_variants);
    // Parenting the menu to the variant grid ties the menu's lifetime to that grid.
    auto *variantMenu = new QMenu(m_variants);
    addMenuCommands(CommandScope::GoodsVariantMenu,
                    {{CommandId::GoodsDeleteVariant, [this] { N17Click(); }}}, variantMenu);
    QAction *delVariant = commandAction(CommandId::GoodsDeleteVariant);
    m_variants->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The delete item's enabled state is recomputed at each right-click from the main delete
    // button, so it follows that button's current state, not its state at construction.
    connect(m_variants->view(), &QWidget::customContextMenuRequested, this,
            [this, variantMenu, delVariant](const QPoint &p) {
                // Deleting a variant is a change of goods: it follows the delete right.
                delVariant->setEnabled(button(CommandId::ListDelete)->isEnabled());
                variantMenu->exec(m_variants->view()->viewport()->mapToGlobal(p));
            });

    // In this window the print button imports goods from a spreadsheet, and a second button
    // prints barcode labels.
    QToolButton *import = button(CommandId::ListPrint);
    import->setText(QStringLiteral("导入"));
    import->setToolTip(QStringLiteral("从EXCEL文件导入"));
    // The current style's stock as a colour x size grid.
    addToolbarCommands(
        CommandScope::GoodsListTools,
        {
            {CommandId::GoodsLabels, [this] { TfrmPrintBarCode::showLabels(this->services(), this); }},
            {CommandId::GoodsStockGrid,
             [this] {
                 // Both the no-current-row case and the empty-list case are refused, so the stock
                 // grid only opens with a style code taken from a real row.
                 if (grid()->currentRow() < 0 || grid()->isEmpty()) {
                     ShowWarning(QStringLiteral("没有数据可查看。"));
                     return;
                 }
                 TfrmStockGrid::show(this->services(), grid()->currentValue(QStringLiteral("SpCode")).toString(),
                                     this);
             }},
        });
    setButtonVisible(CommandId::ListPrint, true);

    // Each move of the main cursor reloads the variants for the new current style.
    connect(grid(), &DataGrid::currentRowChanged, this, &TfrmZlSp::MainAfterScroll);
    RefreshRecord({});
}

QList<TFieldObj> TfrmZlSp::FillComboBoxField()
{
    return {{QStringLiteral("SpCode"), QStringLiteral("款号款式")},
            {QStringLiteral("SpName"), QStringLiteral("商品名称")},
            {QStringLiteral("SpKg"), QStringLiteral("商品规格")},
            {QStringLiteral("SpDw"), QStringLiteral("计量单位")},
            {QStringLiteral("SpState"), QStringLiteral("状态")}};
}

void TfrmZlSp::FormShow()
{
    TfrmBaseBaseInfoLeftManager::FormShow();
    // Restored after the base class's FormShow, under the variant grid's own key: the object name
    // plus "2", for example "frmZlSp2".
    m_variants->restoreLayout(objectName() + QStringLiteral("2"));
}

void TfrmZlSp::closeEvent(QCloseEvent *event)
{
    // Saved under the same key before the base class handles the close.
    m_variants->saveLayout(objectName() + QStringLiteral("2"));
    TfrmBaseBaseInfoLeftManager::closeEvent(event);
}

void TfrmZlSp::RefreshRecord(const Condition &AWhere)
{
    TfrmBaseBaseInfoLeftManager::RefreshRecord(AWhere);
    // Calling MainAfterScroll after each refresh makes the variants match whatever style is
    // current once the list has been re-read.
    MainAfterScroll();
}

void TfrmZlSp::MainAfterScroll()
{
    const QString code = grid()->currentValue(QStringLiteral("SpCode")).toString();
    // With no current style, the condition 1 = 0 matches no row, so the variant grid is emptied,
    // for example after the style list becomes empty.
    m_variants->model()->query().setCondition(
        code.isEmpty() ? Condition{QStringLiteral("1 = 0"), {}}
                       : Condition::equals(QStringLiteral("SpCode"), code));
    // A read failure is shown instead of thrown, so a scroll never ends in an exception.
    try {
        m_variants->refresh();
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取数据失败：") + e.text());
    }
}

QString TfrmZlSp::currentCode(bool warn)
{
    const QString code = grid()->currentValue(QStringLiteral("SpCode")).toString().trimmed();
    // The warn flag lets a caller test for a style silently; every caller in this file passes
    // true.
    if (code.isEmpty() && warn)
        ShowWarning(QStringLiteral("当前没有商品记录。"));
    return code;
}

void TfrmZlSp::AddRecord()
{
    {
        TfrmEditSp d(services(), this);
        d.AddRecord();
    }
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmZlSp::EditRecord()
{
    const QString code = currentCode(true);
    if (code.isEmpty())
        return;
    {
        TfrmEditSp d(services(), this);
        d.EditRecord(code);
    }
    // The row index is kept across the refresh and restored, so the same position stays selected.
    const int row = grid()->currentRow();
    RefreshRecord(grid()->model()->query().condition());
    grid()->setCurrentRow(row);
}

void TfrmZlSp::ViewRecord()
{
    const QString code = currentCode(true);
    if (code.isEmpty())
        return;
    TfrmEditSp d(services(), this);
    d.ViewRecord(code);
}

void TfrmZlSp::DelRecord()
{
    const QString code = currentCode(true);
    if (code.isEmpty())
        return;
    try {
        // A style with variants still in use is refused before any question is asked, and the user
        // is pointed to deleting variants one by one.
        if (Goods::styleInUse(session().db(), code)) {
            ShowWarning(QStringLiteral("该款号下已有其它规格的商品在使用，请在下表中右键删除具体规格的商品。"));
            return;
        }
        if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的商品资料。")))
            return;
        Goods::removeStyle(session().db(), code);
        ShowTip(QStringLiteral("删除成功。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + e.text());
    }
    // Reached after a successful delete or a caught error; the refusal and a declined question
    // both return early.
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmZlSp::N17Click()
{
    // The keys come from the variant grid's current row: the style code plus its colour and size
    // identify one variant.
    const QString code = m_variants->currentValue(QStringLiteral("SpCode")).toString().trimmed();
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("当前没有商品记录。"));
        return;
    }
    const QString color = m_variants->currentValue(QStringLiteral("SpColor")).toString();
    const QString size = m_variants->currentValue(QStringLiteral("SpSize")).toString();
    try {
        if (Goods::variantInUse(session().db(), code, color, size)) {
            ShowWarning(QStringLiteral("该规格的商品已经在业务单据中使用，不能删除。"));
            return;
        }
        if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的商品资料。")))
            return;
        Goods::removeVariant(session().db(), code, color, size);
        ShowTip(QStringLiteral("删除成功。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + e.text());
    }
    // Only the variant grid is reloaded; the style list is left as it was.
    MainAfterScroll();
}

// The print button of this list imports from a spreadsheet; the list shows what came in.
void TfrmZlSp::PrintRecord()
{
    // The list is re-read with an empty condition only when TfrmExcelImport::run returns true.
    TfrmExcelToSp d(services(), this);
    if (TfrmExcelImport::run(d))
        RefreshRecord({});
}
