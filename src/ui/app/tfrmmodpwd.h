/*
 * Declares the password-change dialog, which reads the current operator from the application state
 * when shown, while btnSaveClick verifies and stores the new password.
 */
#pragma once

#include "ui/common/services.h"

#include <QDialog>

class QLineEdit;

// "修改当前用户密码": the logged-in operator changes the own password.
class TfrmModPWD : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmModPWD(Services &services, QWidget *parent = nullptr);

    void btnSaveClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QLineEdit *m_edtCurUser;
    QLineEdit *m_edtUserName;
    QLineEdit *m_edtOldPWD;
    QLineEdit *m_edtNewPWD;
    QLineEdit *m_edtNewPWD2;
};
