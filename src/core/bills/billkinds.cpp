#include "billkinds.h"

namespace BillKinds {
namespace {

constexpr PostingSigns None{0, 0, 0};

constexpr BillKindInfo Kinds[] = {
    {BillKind::CKJH, "CKJH", "CKJH_2", "JH.", "JH", "采购入库单", "mmCKJH", "JhMan", "JhNote",
     nullptr, LineKind::Trade, true, true, false, false, {1, 1, 1}, None, "JHFK_2",
     "当前没有采购入库单据。", "没有采购入库单据。", "单据已经处于审核状态，不需再执行此操作。",
     "单据已经处于未审核状态，不需再执行此操作。", "单据去审失败，已发生付款记录，此单据不能去审。",
     "单据去审失败。", "单据去审成功。"},
    {BillKind::CKTH, "CKTH", "CKTH_2", "TH.", "TH", "采购退货单", "mmCKTH", "ThMan", "ThNote",
     nullptr, LineKind::Trade, true, true, false, false, {-1, -1, -1}, None, "JHFK_2",
     "当前没有采购退货单据。", "当前没有采购退货单据。", "单据已经处于审核状态，不能执行此操作。",
     "单据已经处于未审核状态。不需执行此操作。", "单据去审失败，已有付款记录，不能去审。",
     "单据去审失败。", "单据去审成功。"},
    {BillKind::SXCH, "SXCH", "SXCH_2", "SX.", "SX", "销售出货单", "mmSXCH", "SXMan", "SxNote",
     nullptr, LineKind::Trade, true, true, false, false, {-1, 0, 0}, None, "SXSK_2",
     "当前没有销售出库单据。", "当前没有销售出库单据。", "单据已经处于审核状态，不需执行此操作。",
     "单据已经处于未审核状态，不需执行此操作。", "单据去审失败，已有收款记录，不能去审。",
     "单据去审失败。", "单据去审成功。"},
    {BillKind::SXTH, "SXTH", "SXTH_2", "ST.", "ST", "销售退货单", "mmSXTH", "SXMan", "SxNote",
     nullptr, LineKind::Trade, true, true, false, false, {1, 0, 0}, None, "SXSK_2",
     "当前没有销售退货单据。", "当前没有销售退货单据。", "单据已经处于审核状态。不需要执行此操作",
     "单据已经处于未审核状态。不需要执行此操作", "单据去审失败，已有收款记录，不能去审。",
     "单据去审失败。", "单据去审成功。"},
    {BillKind::SPRK, "SPRK", "SPRK_2", "RK.", "RK", "其它入库单", "mmRKDJ", "RKMan", "RKNote",
     "RKRemark", LineKind::Stock, false, true, true, false, {1, 1, 1}, None, nullptr,
     "没有其它入库单据。", "当前没有其它入库单据。", "单据已经处于审核状态，不需执行此操作。",
     "单据已经处于未审核状态，不需执行此操作。", "", "单据去审失败。", "单据去审成功。"},
    {BillKind::SPCK, "SPCK", "SPCK_2", "CK.", "CK", "其它出库单", "mmCKDJ", "CKMan", "CKNote",
     "CKRemark", LineKind::Stock, false, true, true, false, {-1, 0, 0}, None, nullptr,
     "当前没有其它出库单据。", "当前没有其它出库单据。", "单据已经处于审核状态。。。不需要执行此操作。",
     "单据已经处于未审核状态。不需执行此操作。。。", "", "单据去审失败。", "单据去审成功。"},
    {BillKind::CKDB, "CKDB", "CKDB_2", "DB.", "DB", "仓库调拨单", "mmCKDB", "DBMan", "DBNote",
     nullptr, LineKind::Stock, false, false, false, true, {1, 1, 1}, {-1, 0, 0}, nullptr,
     "当前没有仓库调拨单据。", "当前没有仓库调拨单据。", "单据已经处于审核状态，不需再执行此操作。",
     "单据已经处于去核状态，不需再执行此操作。", "", "单据去核失败。", "单据去核成功。"},
    {BillKind::KCPD, "KCPD", "KCPD_2", "PD.", "PD", "库存盘点单", "mmKCPD", "PDMan", "PDNote",
     "PDRemark", LineKind::Count, false, false, false, false, {1, 0, 0}, None, nullptr,
     "当前没有商品库存盘点单据。", "当前没有商品库存盘点单据。", "单据已经处于审核状态，不需再执行此操作。",
     "单据已经处于未审核状态，不需执行此操作。", "", "单据去审失败。", "单据去审成功。"},
};

} // namespace

std::span<const BillKindInfo> all() { return Kinds; }

const BillKindInfo &info(BillKind kind)
{
    return Kinds[static_cast<int>(kind)];
}

} // namespace BillKinds
