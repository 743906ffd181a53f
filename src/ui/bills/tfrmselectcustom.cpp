/*
 * Partner picker on TfrmSelectMaster's partner list. chooseCurrent joins the current row's code
 * and name into the result, clearResult empties it and addRecord opens the partner editor. A
 * double click anywhere on the window also chooses.
 */
#include "tfrmselectcustom.h"

#include "ui/common/datagrid.h"
#include "ui/masterdata/tfrmeditcustom.h"

#include <QMouseEvent>

// The last two columns carry no caption, and ClassID is read as an integer.
TfrmSelectCustom::TfrmSelectCustom(Services &services, QWidget *parent)
    : TfrmSelectMaster(services, 
          Pickers::PickList::Partners,
          Setup{QStringLiteral("frmSelectCustom"), QStringLiteral("往来单位选择"),
                QStringLiteral("edtCustom"), QStringLiteral("双击可选中往来单位信息"),
                QStringLiteral("选中(&S)"), QStringLiteral("btnAdd"), QStringLiteral("增加(&A)"),
                QStringLiteral("返回(&C)"), QStringLiteral("没有往来单位信息。"),
                QStringLiteral("mmCustom")},
          {
              {QStringLiteral("CusCode"), QStringLiteral("往来单位简码"), ColumnKind::Text, 90},
              {QStringLiteral("CusName"), QStringLiteral("往来单位名称"), ColumnKind::Text, 180},
              {QStringLiteral("CusMan"), QStringLiteral("联系人"), ColumnKind::Text, 70},
              {QStringLiteral("CusAddr"), QStringLiteral("联系地址"), ColumnKind::Text, 160},
              {QStringLiteral("CusPhone"), QStringLiteral("联系电话"), ColumnKind::Text, 100},
              {QStringLiteral("CusEmail"), QStringLiteral("电子邮箱"), ColumnKind::Text, 120},
              {QStringLiteral("CusUrl"), QStringLiteral("网址"), ColumnKind::Text, 120},
              {QStringLiteral("CusFax"), QStringLiteral("传真"), ColumnKind::Text, 100},
              {QStringLiteral("CusState"), QString()},
              {QStringLiteral("ClassID"), QString(), ColumnKind::Integer},
          },
          parent)
{
}

QString TfrmSelectCustom::pick(Services &services, QWidget *parent)
{
    TfrmSelectCustom picker(services, parent);
    picker.exec();
    return picker.GetCusCode();
}

bool TfrmSelectCustom::chooseCurrent()
{
    // Both parts are trimmed and joined by ")": code " A02 " with name "B " gives "A02)B".
    m_cusCode = gdGrid()->currentValue(QStringLiteral("CusCode")).toString().trimmed() +
                QLatin1Char(')') +
                gdGrid()->currentValue(QStringLiteral("CusName")).toString().trimmed();
    return true;
}

void TfrmSelectCustom::clearResult()
{
    m_cusCode.clear();
}

void TfrmSelectCustom::addRecord()
{
    TfrmEditCustom d(services(), this);
    d.AddRecord();
}

void TfrmSelectCustom::mouseDoubleClickEvent(QMouseEvent *event)
{
    TfrmSelectMaster::mouseDoubleClickEvent(event);
    // The base handler runs first; btnSelectClick then warns instead of choosing when the list is
    // empty or has no current row.
    btnSelectClick();
}
