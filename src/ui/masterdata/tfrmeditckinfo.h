#pragma once

#include "ui/common/services.h"

#include "core/masterdata/warehouses.h"
#include "ui/forms/base/tfrmbaseinput.h"

class QLineEdit;
class QPushButton;

// "仓库信息编辑": one warehouse. Bills and stock store its id, so its name may be changed; no
// two warehouses share a name.
class TfrmEditCKInfo : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditCKInfo(Services &services, QWidget *parent = nullptr);

    // `ACode` is the warehouse's id.
    void EditRecord(const QString &ACode) override;
    // ">>" beside the keeper and beside the contact: the employee picker. The buttons keep the
    // old object names BitBtn1 and BitBtn2, which tests and layout files use.
    void BitBtn1Click(); // picks the warehouse keeper (仓库管理员)
    void BitBtn2Click(); // picks the contact (联系人)

    QLineEdit *edtCKMan() const { return m_edtCKMan; }
    QLineEdit *edtLinkMan() const { return m_edtLinkMan; }
    QPushButton *BitBtn1() const { return m_bitBtn1; }
    QPushButton *BitBtn2() const { return m_bitBtn2; }

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveChange() override;
    bool LoadRecord(const QString &code) override;

private:
    Warehouses::Warehouse fromInputs() const;

    QLineEdit *m_edtCKMan, *m_edtLinkMan, *m_edtPhone, *m_edtAddr, *m_edtNote;
    QPushButton *m_bitBtn1, *m_bitBtn2;
    int m_id = 0;
};
