#pragma once

#include "ui/common/services.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

// "找回密码": an operator who forgot the password answers the recovery question and, when the
// answer is right, sets a new password here. Stored passwords are hashes, so none is shown.
class TfrmGetPassWord : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmGetPassWord(Services &services, QWidget *parent = nullptr);

    // Leaving the code edit: shows the stored question of a known operator.
    void lookupQuestion();
    void btnYesClick();
    void btnResetClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showReset(bool on);
    // Hides the new-password part once code, question or answer no longer are the ones that
    // matched.
    void entriesChanged();

    QLineEdit *m_edtUserCode;
    QLineEdit *m_edtWen;
    QLineEdit *m_edtTi;
    QWidget *m_resetPart;
    QLineEdit *m_edtNewPWD;
    QLineEdit *m_edtNewPWD2;
    QPushButton *m_btnYes;
    QPushButton *m_btnReset;
    QPushButton *m_btnClose;
    QStringList m_matched; // code, question, answer of the last match
};
