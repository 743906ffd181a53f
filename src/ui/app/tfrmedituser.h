#pragma once

#include "ui/common/services.h"

#include "core/app/operators.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "新增用户" / "修改用户": one operator's code, name, password, state, recovery question and note.
// The rules (who may change whom, unique codes and names, the built-in administrator) are
// checked again by Operators; the dialog checks the input first so the operator is told early.
class TfrmEditUser : public QDialog, public WithServices
{
    Q_OBJECT
public:
    enum class Mode { None, Add, Edit };

    explicit TfrmEditUser(Services &services, QWidget *parent = nullptr);

    // Prepares the dialog; the caller shows it (exec). EditUser returns false, having said so,
    // when there is no such operator.
    void AddUser();
    bool EditUser(const QString &userCode);
    void btnSaveClick();
    Mode mode() const { return m_opt; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Operators::Entry entered() const;

    Mode m_opt = Mode::None;
    QLineEdit *m_edtCode;
    QLineEdit *m_edtName;
    QLineEdit *m_edtPwd1;
    QLineEdit *m_edtPwd2;
    QComboBox *m_cbbState;
    QComboBox *m_cbbWen;
    QLineEdit *m_edtTi;
    QPlainTextEdit *m_mmNote;
};
