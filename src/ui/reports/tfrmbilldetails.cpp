/*
 * Builds one detail report window per goods bill kind from the rows of a constant table. texts()
 * finds the kind's row, and filtersOf() derives from that row which filters the panel shows. The
 * constructor hands both to TfrmStatReport, renames two tick boxes and runs the first report.
 * report() passes the kind, the period and the panel's filters to BillDetails::detail. Every row
 * sets noRow, so each of these windows can open the bill behind a line.
 */
#include "tfrmbilldetails.h"

#include "core/reports/billdetails.h"

namespace {

// One row per kind: the module key, class name and caption of its window, its print kind, the
// refresh error prefix and the text shown when View finds no row.
struct DetailTexts
{
    BillKind kind;
    const char *moduleKey, *className, *caption;
    TBillType printKind;
    const char *failed, *noRow;
    const char *partner; // the partner tick box; nullptr: the kind has no partner
};

constexpr DetailTexts Details[] = {
    {BillKind::CKJH, "mmCKJHDetail", "frmCKJHDetail", "采购入库明细统计", TBillType::btJHDetail,
     "生成采购入库明细报表出错,请重试：", "当前没有采购入库明细报表。", "供 应 商"},
    {BillKind::CKTH, "mmCKTHDetail", "frmCKTHDetail", "采购退货明细报表", TBillType::btTHDetail,
     "生成采购退货明细报表出错,请重试：", "当前没有采购退货明细报表。", "供  应  商"},
    {BillKind::SXCH, "mmSXCHDetail", "frmSXCHDetail", "销售出库明细报表", TBillType::btSXDetail,
     "生成销售出货明细报表出错：", "当前没有销售出货明细报表。", "往来单位"},
    {BillKind::SXTH, "mmSXTHDetail", "frmSXTHDetail", "销售退货明细报表", TBillType::btSTDetail,
     "生成销售退货明细报表出错,请重试：", "当前没有销售退货明细报表。", "往来单位"},
    {BillKind::SPRK, "mmSPRKDetail", "frmSpRKDetail", "其它入库明细报表", TBillType::btRKDetail,
     "生成其它入库明细报表出错,请重试：", "当前没有其它入库明细报表。", nullptr},
    {BillKind::SPCK, "mmSPCKDetail", "frmSPCKDetail", "其它出库明细报表", TBillType::btCKDetail,
     "生成其它出库明细报表出错,请重试：", "当前没有其它出库明细报表。", nullptr},
    {BillKind::KCPD, "mmKCPDDetail", "frmKCPDDetail", "库存盘点明细报表", TBillType::btPDDetail,
     "生成库存盘点明细报表出错,请重试：", "当前没有库存盘点单据。", nullptr},
};

// A linear search over the table; a kind with no row falls back to the first row, so the window
// shows CKJH's texts and print kind.
const DetailTexts &texts(BillKind kind)
{
    for (const DetailTexts &t : Details)
        if (t.kind == kind)
            return t;
    return Details[0];
}

int filtersOf(BillKind kind)
{
    // Every kind gets these seven filters. Unit is added only when the row names a partner, so
    // SPRK, SPCK and KCPD have no partner filter, and setTickText at construction then finds no
    // Unit box and does nothing.
    int f = TfrmStatReport::Man | TfrmStatReport::SpCode | TfrmStatReport::SpName | TfrmStatReport::SpKg
            | TfrmStatReport::Color | TfrmStatReport::Size | TfrmStatReport::State;
    if (texts(kind).partner)
        f |= TfrmStatReport::Unit;
    return f;
}

} // namespace

TfrmBillDetail::TfrmBillDetail(Services &services, BillKind kind, QWidget *parent)
    : TfrmStatReport(services, {texts(kind).moduleKey, texts(kind).className, texts(kind).caption, texts(kind).printKind,
                      texts(kind).failed, texts(kind).noRow},
                     filtersOf(kind), parent),
      m_kind(kind)
{
    if (const char *p = texts(kind).partner)
        setTickText(Unit, QString::fromUtf8(p));
    // All kinds show "商品规格" on the SpKg tick instead of the family caption "规格型号".
    setTickText(SpKg, QStringLiteral("商品规格"));
    // start() runs report(), a virtual call. It is made here rather than in TfrmStatReport's
    // constructor because a virtual call reaches this class only once its own constructor body
    // runs, and m_kind is set by then.
    start();
}

Reports::Report TfrmBillDetail::report() const
{
    return BillDetails::detail(engine(), m_kind, beginDate(), endDate(), filters());
}
