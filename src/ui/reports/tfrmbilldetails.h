#pragma once

#include "ui/common/services.h"

#include "core/bills/billkinds.h"
#include "ui/reports/tfrmstatreport.h"

// The bill detail reports: the lines of one goods bill kind over a period, one class per kind,
// their texts one row each of a table; double-click opens the line's bill.
class TfrmBillDetail : public TfrmStatReport
{
    Q_OBJECT
public:
    TfrmBillDetail(Services &services, BillKind kind, QWidget *parent = nullptr);

protected:
    Reports::Report report() const override;

private:
    BillKind m_kind;
};

#define MIRELO_BILL_DETAIL(Name, Kind)                                                            \
    class Name : public TfrmBillDetail                                                            \
    {                                                                                             \
    public:                                                                                       \
        explicit Name(Services &services, QWidget *parent = nullptr) : TfrmBillDetail(services, BillKind::Kind, parent) {}      \
    };
MIRELO_BILL_DETAIL(TfrmCKJHDetail, CKJH)
MIRELO_BILL_DETAIL(TfrmCKTHDetail, CKTH)
MIRELO_BILL_DETAIL(TfrmSXCHDetail, SXCH)
MIRELO_BILL_DETAIL(TfrmSXTHDetail, SXTH)
MIRELO_BILL_DETAIL(TfrmSpRKDetail, SPRK)
MIRELO_BILL_DETAIL(TfrmSPCKDetail, SPCK)
MIRELO_BILL_DETAIL(TfrmKCPDDetail, KCPD)
#undef MIRELO_BILL_DETAIL
