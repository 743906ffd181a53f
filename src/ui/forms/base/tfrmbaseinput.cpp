/*
 * Builds the record dialog base: a form holding the code edit, a stretch, and a row of add, save
 * and close buttons that descendants extend with fields, a body and more buttons. The
 * master-record dialog on top of it keeps a mode, add, edit or view, which the entry points set
 * before showing. The save button checks the right, the field limits and CheckInput, then
 * dispatches on the mode to SaveNew or SaveChange. A successful add clears the dialog for the next
 * record, and a successful change closes it with accept.
 */
#include "tfrmbaseinput.h"

#include "core/data/database.h"
#include "ui/common/formhelpers.h"
#include "ui/common/fieldlimits.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBaseInput::TfrmBaseInput(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    auto *layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_edtCode = new QLineEdit(this);
    m_edtCode->setObjectName(QStringLiteral("edtCode"));
    m_form->addRow(QStringLiteral("编码"), m_edtCode);
    layout->addLayout(m_form);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    m_buttons = buttons;
    buttons->addStretch();
    m_btnAdd = new QPushButton(QStringLiteral("新增(&A)"), this);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    m_btnAdd->setEnabled(false);
    m_btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {m_btnAdd, m_btnSave, m_btnClose}) {
        // With autoDefault off, Enter does not press a focused button as the dialog default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Close rejects the dialog, so exec returns Rejected.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmBaseInput::setBody(QWidget *body)
{
    // Relies on the constructor's QVBoxLayout being the dialog's layout.
    auto *main = static_cast<QVBoxLayout *>(layout());
    // The stretch between the fields and the buttons gives way to the body.
    for (int i = 0; i < main->count(); ++i) {
        if (main->itemAt(i)->spacerItem()) {
            delete main->takeAt(i);
            main->insertWidget(i, body, 1);
            return;
        }
    }
    main->insertWidget(main->count() - 1, body, 1);
}

void TfrmBaseInput::putButtonsLast()
{
    // Collects the widgets of the button row, added buttons included, in layout order.
    QList<QWidget *> buttons;
    for (int i = 0; i < m_buttons->count(); ++i)
        if (QWidget *w = m_buttons->itemAt(i)->widget())
            buttons << w;
    QWidget *last = nullptr;
    // Walks the focus chain once around to find the last focusable child that is not a button.
    // Each button is then chained after it in row order.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!buttons.contains(w) && isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
            last = w;
    }
    for (QWidget *b : buttons) {
        if (last)
            setTabOrder(last, b);
        last = b;
    }
}

void TfrmBaseInput::setCodeLabel(const QString &label)
{
    if (auto *l = qobject_cast<QLabel *>(m_form->labelForField(m_edtCode)))
        l->setText(label);
}

TfrmBaseBaseInfoInput::TfrmBaseBaseInfoInput(Services &services, QWidget *parent) : TfrmBaseInput(services, parent)
{
    connect(btnAdd(), &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnAddClick);
    connect(btnSave(), &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnSaveClick);
}

bool &TfrmBaseBaseInfoInput::runModal()
{
    // One flag is shared by every instance and returned by reference, so it can be switched.
    static bool modal = true;
    return modal;
}

void TfrmBaseBaseInfoInput::showModal()
{
    putButtonsLast();
    FormHelpers::setupWindow(this);
    FormHelpers::centre(this);
    // exec blocks until the dialog closes, while show returns at once.
    if (runModal())
        exec();
    else
        show();
}

// Gives true only when write returns true. A false write shows goneText, and a DbError shows its
// own text.
bool TfrmBaseBaseInfoInput::writeRecord(const std::function<bool()> &write, const QString &goneText)
{
    try {
        if (write())
            return true;
        ShowWarning(QStringLiteral("提示：") + goneText);
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
    }
    return false;
}

bool TfrmBaseBaseInfoInput::LoadRecord(const QString &)
{
    return true;
}

void TfrmBaseBaseInfoInput::clearForNew()
{
    ClearInputs(this);
}

void TfrmBaseBaseInfoInput::setAddMode()
{
    // Add mode empties the inputs through clearForNew, which descendants may override.
    m_opt = TOpType::otAdd;
    setWindowTitle(QStringLiteral("新增记录"));
    clearForNew();
}

void TfrmBaseBaseInfoInput::setEditMode()
{
    m_opt = TOpType::otEdit;
    // An existing record's code cannot be changed, and Add stays off while editing.
    edtCode()->setEnabled(false);
    btnAdd()->setEnabled(false);
    setWindowTitle(QStringLiteral("修改记录"));
}

void TfrmBaseBaseInfoInput::setViewMode()
{
    // Makes every input except Close view-only; ViewRecord calls this after the record is loaded.
    SetViewOnly(this, {btnClose()});
    m_opt = TOpType::otView;
    setWindowTitle(QStringLiteral("查看记录"));
}

void TfrmBaseBaseInfoInput::AddRecord()
{
    setAddMode();
    if (edtCode()->isVisibleTo(this) && edtCode()->isEnabled())
        edtCode()->setFocus();
    showModal();
}

void TfrmBaseBaseInfoInput::EditRecord(const QString &ACode)
{
    setEditMode();
    // The mode is set before loading, so LoadRecord can read FOpt. A failed load shows nothing.
    if (!LoadRecord(ACode))
        return;
    showModal();
}

void TfrmBaseBaseInfoInput::ViewRecord(const QString &ACode)
{
    // View loads first and sets its mode afterwards.
    if (!LoadRecord(ACode))
        return;
    setViewMode();
    showModal();
}

// Switches the open dialog to add mode, as after a saved add. It clears the inputs and re-enables
// the code edit that edit mode turned off.
void TfrmBaseBaseInfoInput::btnAddClick()
{
    m_opt = TOpType::otAdd;
    setWindowTitle(QStringLiteral("新增记录"));
    clearForNew();
    edtCode()->setEnabled(true);
    if (edtCode()->isVisibleTo(this))
        edtCode()->setFocus();
    btnSave()->setEnabled(true);
    btnAdd()->setEnabled(false);
}

void TfrmBaseBaseInfoInput::btnSaveClick()
{
    // With a rights module set, the add or change right is checked first, and a refusal stops the
    // save. View mode skips this check.
    if (!m_rightsModule.isEmpty() && m_opt != TOpType::otView
        && !RequireRight(session(), m_rightsModule, m_opt == TOpType::otAdd ? QStringLiteral("btnAdd")
                                                                  : QStringLiteral("btnMod")))
        return;
    // The field limits come first, then the descendant's CheckInput. Either one failing stops the
    // save before any write.
    if (!FieldLimits::check(this) || !CheckInput())
        return;
    switch (m_opt) {
    case TOpType::otAdd:
        try {
            // If SaveNew returns false, the dialog stays as it is. A DbError is shown as a save
            // failure.
            if (SaveNew()) {
                ShowInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
                btnAddClick();
            }
        } catch (const DbError &e) {
            ShowError(QStringLiteral("保存失败，错误信息：") + e.text());
        }
        return;
    case TOpType::otEdit:
        try {
            // Only a successful change closes the dialog with accept; a failure keeps it open.
            if (SaveChange()) {
                ShowInfo(QStringLiteral("保存成功，即将关闭该窗口。"));
                accept();
            }
        } catch (const DbError &e) {
            ShowError(QStringLiteral("修改失败，错误信息：") + e.text());
        }
        return;
    // A save in view mode is refused with an error.
    case TOpType::otView:
        ShowError(QStringLiteral("保存失败，不是新增或修改状态。"));
        return;
    }
}
