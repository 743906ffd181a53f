#pragma once

#include "ui/common/services.h"

#include "core/bills/billkinds.h"
#include "ui/forms/base/tfrmbaseinput.h"
#include "ui/forms/base/tfrmbasedatamanager.h"

#include <functional>

// The list of one kind of goods bill: search by period, field and state; new, change, view,
// delete, confirm and cancel-confirm. What differs between the kinds is table data.
class TfrmBillList : public TfrmBaseDataLeftManager
{
    Q_OBJECT
public:
    TfrmBillList(Services &services, BillKind kind, QWidget *parent = nullptr);

    BillKind kind() const { return m_kind; }
    QList<TFieldObj> FillComboBoxField() override;
    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;
    void ConfirRecord() override;
    void CancelRecord() override;
    void SearchRecord(const QDate &ABeginDate, const QDate &AEndDate, TBillState ABs, bool ALike,
                      const QString &AFieldValue, const QString &AFieldName) override;

private:
    // The current bill's code and state; false (with the message) when there is none.
    bool current(const char *noRecord, QString *code, bool *confirmed);
    void open(TOpType mode, const QString &code);

    BillKind m_kind;
};

// The lists under their own names.
class TfrmCKJH : public TfrmBillList
{
public:
    explicit TfrmCKJH(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::CKJH, parent) {}
};
class TfrmCKTH : public TfrmBillList
{
public:
    explicit TfrmCKTH(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::CKTH, parent) {}
};
class TfrmSXCH : public TfrmBillList
{
public:
    explicit TfrmSXCH(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::SXCH, parent) {}
};
class TfrmSXTH : public TfrmBillList
{
public:
    explicit TfrmSXTH(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::SXTH, parent) {}
};
class TfrmSPRK : public TfrmBillList
{
public:
    explicit TfrmSPRK(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::SPRK, parent) {}
};
class TfrmSPCK : public TfrmBillList
{
public:
    explicit TfrmSPCK(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::SPCK, parent) {}
};
class TfrmCKDB : public TfrmBillList
{
public:
    explicit TfrmCKDB(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::CKDB, parent) {}
};
class TfrmKCPD : public TfrmBillList
{
public:
    explicit TfrmKCPD(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::KCPD, parent) {}
};
// The front-desk bills: "结帐" and "反结帐" post and restore stock as the goods bills do.
class TfrmPOSSX : public TfrmBillList
{
public:
    explicit TfrmPOSSX(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::POS, parent) {}
};
class TfrmJHFK : public TfrmBillList
{
public:
    explicit TfrmJHFK(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::JHFK, parent) {}
};
class TfrmSXSK : public TfrmBillList
{
public:
    explicit TfrmSXSK(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::SXSK, parent) {}
};
class TfrmSRDJ : public TfrmBillList
{
public:
    explicit TfrmSRDJ(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::SRDJ, parent) {}
};
class TfrmZCDJ : public TfrmBillList
{
public:
    explicit TfrmZCDJ(Services &services, QWidget *parent = nullptr) : TfrmBillList(services, BillKind::ZCDJ, parent) {}
};
