#pragma once

#include "ui/common/services.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// "系统登陆": the operator logs in against the open account set.
class TfrmLogin : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmLogin(Services &services, QWidget *parent = nullptr);
    bool CanLogin() const { return m_canLogin; }

    void btnLoginClick();
    // Leaving the code edit: shows the stored code and name of a known operator.
    void lookupCode();
    // "找回密码 ": the recovery window, modal.
    void openGetPassWord();

    // A refused password holds the login button back for a while, longer after each refusal
    // in a row (never a lock-out); a successful login starts again from none.
    static int failureDelayFor(int failures);
    int failures() const { return m_failures; }
    // The hold after the latest refusal; 0 before any.
    int failureDelayMs() const { return failureDelayFor(m_failures); }
    // Ends the hold (the timer's end).
    void releaseLogin();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillNames();
    void nameChosen(const QString &name);

    void holdLogin();

    bool m_canLogin = false;
    int m_failures = 0;
    QTimer *m_holdTimer;
    bool m_shown = false;
    QLineEdit *m_edtCode;
    QComboBox *m_cbbName;
    QLineEdit *m_edtPassWord;
    QPushButton *m_btnLogin;
    QPushButton *m_btnExit;
};
