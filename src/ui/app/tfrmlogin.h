#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "系统登陆": the operator logs in against the open account set.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);
    bool CanLogin() const { return m_canLogin; }

    void btnLoginClick();
    // Leaving the code edit: shows the stored code and name of a known operator.
    void lookupCode();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillNames();
    void nameChosen(const QString &name);

    bool m_canLogin = false;
    bool m_shown = false;
    QLineEdit *m_edtCode;
    QComboBox *m_cbbName;
    QLineEdit *m_edtPassWord;
    QPushButton *m_btnLogin;
    QPushButton *m_btnExit;
};
