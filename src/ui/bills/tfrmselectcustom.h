#pragma once

#include "ui/common/services.h"

#include "ui/bills/tfrmselectsp.h"

// "往来单位选择": one active customer or supplier. The result is the code)name text the bill
// windows show ("K001)宁波时尚服装批发部"), or empty when the window was closed without a
// choice.
class TfrmSelectCustom : public TfrmSelectMaster
{
    Q_OBJECT
public:
    explicit TfrmSelectCustom(Services &services, QWidget *parent = nullptr);

    static QString pick(Services &services, QWidget *parent);

    QString GetCusCode() const { return m_cusCode; }

protected:
    bool chooseCurrent() override;
    void clearResult() override;
    void addRecord() override;
    // A double click anywhere on the window chooses too.
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_cusCode;
};
