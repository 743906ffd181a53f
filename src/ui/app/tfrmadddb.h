#pragma once

#include <QDialog>

class AccountSets;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "新建账套": name, password and description of a new account set.
class TfrmAddDB : public QDialog
{
    Q_OBJECT
public:
    TfrmAddDB(AccountSets &sets, QString defaultPassword, QWidget *parent = nullptr);
    void btnYesClick();

private:
    AccountSets &m_sets;
    QString m_defaultPassword;
    QLineEdit *m_edtName, *m_edtPWD;
    QPlainTextEdit *m_mmNote;
};
