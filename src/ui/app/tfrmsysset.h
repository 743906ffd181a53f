#pragma once

#include "ui/common/services.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

// "系统设置": the company row, the display decimals and the switches of SysSet.ini, one page
// each. A page is loaded when it is shown and saved on its own, whole or not at all; what it
// writes takes effect at the next start.
class TfrmSysSet : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmSysSet(Services &services, QWidget *parent = nullptr);

    void btnSaveClick();
    QTabWidget *pages() const { return m_mainPage; }

private:
    void loadPage(int index);
    bool saveCompany();
    bool saveDecimals();
    bool saveSwitches();

    QTabWidget *m_mainPage;
    QList<QLineEdit *> m_company; // in the order of SettingsPages::Company
    QComboBox *m_cbbPrice;
    QComboBox *m_cbbCnt;
    QComboBox *m_cbbMoney;
    QList<QCheckBox *> m_switches; // in the order of SettingsPages::Switches
};
