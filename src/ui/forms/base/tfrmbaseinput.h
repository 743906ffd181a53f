#pragma once

#include "ui/common/services.h"

#include <QDialog>

#include <functional>

class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

// The record dialog base: the buttons "新增(&A)", "保存(&S)", "关闭(&C)" and the key edit
// "编码"; descendants add their fields to the form.
class TfrmBaseInput : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmBaseInput(Services &services, QWidget *parent = nullptr);

    QLineEdit *edtCode() const { return m_edtCode; }
    QPushButton *btnAdd() const { return m_btnAdd; }
    QPushButton *btnSave() const { return m_btnSave; }
    QPushButton *btnClose() const { return m_btnClose; }

protected:
    QFormLayout *form() const { return m_form; }
    // A part that takes the free height under the fields (a line grid).
    void setBody(QWidget *body);
    // The row of buttons at the bottom, for descendants that add their own.
    QHBoxLayout *buttonRow() const { return m_buttons; }
    void setCodeLabel(const QString &label);
    // The base makes its buttons before the descendants make their fields; this puts the
    // buttons after every field in the tab (and Enter) order.
    void putButtonsLast();

private:
    QFormLayout *m_form;
    QHBoxLayout *m_buttons;
    QLineEdit *m_edtCode;
    QPushButton *m_btnAdd, *m_btnSave, *m_btnClose;
};

// A dialog that adds, changes or shows one master record.
class TfrmBaseBaseInfoInput : public TfrmBaseInput
{
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoInput(Services &services, QWidget *parent = nullptr);

    TOpType FOpt() const { return m_opt; }

    // Open the dialog (modal) in its mode; the code names the record to change or show.
    virtual void AddRecord();
    virtual void EditRecord(const QString &ACode);
    virtual void ViewRecord(const QString &ACode);

    void btnAddClick();
    void btnSaveClick();

protected:
    // Descendants: write the new or changed record; report a failure themselves
    // ("提示：" + the error, title "系统警告") and return false. A DbError that escapes is
    // reported by the save flow.
    virtual bool SaveNew() { return true; }
    virtual bool SaveChange() { return true; }
    // Validates; on a problem shows a warning, focuses the field and returns false.
    virtual bool CheckInput() { return true; }
    // Runs the write of SaveNew or SaveChange: a database error, or a record found gone (the
    // write returned false), is shown as "提示：" and the reason, and gives false.
    bool writeRecord(const std::function<bool()> &write, const QString &goneText = {});
    // Fills the fields from the record `code` (change and view modes); false when it is gone.
    virtual bool LoadRecord(const QString &code);
    // Empties the inputs for a new record.
    virtual void clearForNew();

    // The module whose rights guard this dialog's saves ("btnAdd" for a new record, "btnMod"
    // for a change), checked where the save runs.
    void setRightsModule(const QString &moduleKey) { m_rightsModule = moduleKey; }

    // Sets the mode without showing the dialog (the entry points then show it).
    void setAddMode();
    void setEditMode();
    void setViewMode();
    // Shows the dialog modally (tests can turn this off to drive a dialog step by step).
    void showModal();

public:
    static bool &runModal(); // true in the program; tests set it to false

private:
    TOpType m_opt = TOpType::otAdd;
    QString m_rightsModule;
};
