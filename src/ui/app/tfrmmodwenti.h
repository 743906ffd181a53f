#pragma once

#include "ui/common/services.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

// "修改当前操作员的密码提示问题": the logged-in operator replaces the recovery question and
// answer, proving the password and the old ones first.
class TfrmModWenTi : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmModWenTi(Services &services, QWidget *parent = nullptr);

    void btnYesClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString m_code; // the operator whose question changes
    QLineEdit *m_edtCode;
    QLineEdit *m_edtPassword;
    QComboBox *m_cbbOldWenTi;
    QLineEdit *m_edtOldDaan;
    QComboBox *m_cbbNewWenTi;
    QLineEdit *m_edtNewDaan;
};
