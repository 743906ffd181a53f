#pragma once

#include "core/data/accountsets.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QTableWidget;

// "账套文件管理": choose, create and delete account sets, change their passwords.
class TfrmSelectDB : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectDB(QWidget *parent = nullptr);
    ~TfrmSelectDB() override;

    // Opens the management database and fills the list. On failure shows the messages (and in
    // the network edition the server window) and returns false: start-up then ends.
    bool connectManagement();
    bool CanLogin() const { return m_canLogin; }
    AccountSets &accountSets() { return *m_sets; }

    void btnInClick();
    void btnNewClick();
    void btnDelClick();
    void btnModClick();
    void reloadList();

protected:
    void done(int r) override;

private:
    // Name of the selected row, the checks shared by delete and password change.
    bool selectedSet(QString *name, const QString &noRows, const QString &noName,
                     const QString &missingFile);

    std::unique_ptr<AccountSets> m_sets;
    bool m_canLogin = false;
    QString m_defaultPassword;
    QTableWidget *m_grid;
    QPushButton *m_btnIn, *m_btnNew, *m_btnDel, *m_btnMod, *m_btnClose;
};
