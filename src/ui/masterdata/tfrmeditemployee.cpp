/*
 * Edits one employee row: work number, name, sex, contact, start date, state, class and a note.
 * CheckInput checks the required fields in form order and, for a new employee only, that the work
 * number is not already taken. SaveNew and SaveChange write an Employees::Employee built by
 * fromInputs under the current user's name. LoadRecord fills the fields from the row with the
 * given work number and shows the class through the data module's code-and-name text, which
 * classIdOf reads back on save.
 */
#include "tfrmeditemployee.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/masterinput.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString NoRow = QStringLiteral("当前没有职员记录。");
const QString ClassTable = QStringLiteral("ZlEmployeeClass");

} // namespace

TfrmEditEmployee::TfrmEditEmployee(Services &services, QWidget *parent) : TfrmBaseBaseInfoInput(services, parent)
{
    setObjectName(QStringLiteral("frmEditEmployee"));
    setRightsModule(QStringLiteral("mmEmp"));
    setCodeLabel(QStringLiteral("工号"));
    MasterInput::limitLength(edtCode(), "ZlEmployee", "EmpCode");
    const auto edit = [this](const char *name, const char *column) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        MasterInput::limitLength(e, "ZlEmployee", column);
        return e;
    };
    m_edtName = edit("edtName", "EmpName");
    form()->addRow(QStringLiteral("职员姓名"), m_edtName);
    m_cbbSex = new QComboBox(this);
    m_cbbSex->setObjectName(QStringLiteral("cbbSex"));
    // The combos list the values Employees supplies, so LoadRecord finds a stored value by its
    // exact text.
    m_cbbSex->addItems(Employees::sexes());
    form()->addRow(QStringLiteral("性别 "), m_cbbSex);
    m_edtPhone = edit("edtPhone", "EmpPhone");
    form()->addRow(QStringLiteral("联系电话"), m_edtPhone);
    m_edtAddr = edit("edtAddr", "EmpAddr");
    form()->addRow(QStringLiteral("联系地址"), m_edtAddr);
    m_dDate = new QDateEdit(this);
    m_dDate->setObjectName(QStringLiteral("dDate"));
    m_dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dDate->setCalendarPopup(true);
    m_dDate->setDate(QDate::currentDate());
    form()->addRow(QStringLiteral("入职日期"), m_dDate);
    m_cbbState = new QComboBox(this);
    m_cbbState->setObjectName(QStringLiteral("cbbState"));
    m_cbbState->addItems(Employees::states());
    form()->addRow(QStringLiteral("职员状态"), m_cbbState);

    m_edtClass = new QLineEdit(this);
    m_edtClass->setObjectName(QStringLiteral("edtClass"));
    // The field is read-only, so only the class picker or LoadRecord set the class text.
    m_edtClass->setReadOnly(true);
    m_bitBtn1 = new QPushButton(QStringLiteral(">>"), this);
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setAutoDefault(false);
    m_bitBtn1->setFixedWidth(32);
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(m_edtClass, 1);
    classRow->addWidget(m_bitBtn1);
    form()->addRow(QStringLiteral("所属分类"), classRow);

    m_mmNote = new QPlainTextEdit(this);
    m_mmNote->setObjectName(QStringLiteral("mmNote"));
    // Tab leaves the note instead of typing a tab character, which keeps keyboard movement through
    // the form.
    m_mmNote->setTabChangesFocus(true);
    m_mmNote->setFixedHeight(60);
    // The note is capped to its column's length, like the line edits.
    MasterInput::limitLength(m_mmNote, "ZlEmployee", "EmpNote");
    form()->addRow(QStringLiteral("备注 "), m_mmNote);

    connect(m_bitBtn1, &QPushButton::clicked, this, &TfrmEditEmployee::BitBtn1Click);
    resize(400, 400);
}

void TfrmEditEmployee::BitBtn1Click()
{
    // Whatever text the picker returns replaces the class; if that text yields no class id,
    // CheckInput refuses the save.
    if (const auto &pick = services().pickers.masterClass)
        m_edtClass->setText(pick(this, ClassTable));
}

void TfrmEditEmployee::clearForNew()
{
    TfrmBaseBaseInfoInput::clearForNew();
    // After the base clears the fields, both combos go back to their first entry; the date is not
    // reset here.
    m_cbbSex->setCurrentIndex(0);
    m_cbbState->setCurrentIndex(0);
}

bool TfrmEditEmployee::CheckInput()
{
    auto refuse = [](QWidget *w, const QString &text) {
        ShowWarning(text);
        w->setFocus();
        // Only line edits get their text selected; combos and the button just take the focus.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        return false;
    };
    if (edtCode()->text().trimmed().isEmpty())
        return refuse(edtCode(), QStringLiteral("工号不能为空。"));
    if (m_edtName->text().trimmed().isEmpty())
        return refuse(m_edtName, QStringLiteral("姓名不能为空。"));
    if (m_cbbSex->currentText().trimmed().isEmpty())
        return refuse(m_cbbSex, QStringLiteral("请选择性别。"));
    // A class id of 0 counts as no class chosen, and the warning puts the focus on the ">>"
    // button.
    if (MasterInput::classIdOf(m_edtClass->text()) == 0)
        return refuse(m_bitBtn1, QStringLiteral("请选择所属分类。"));
    if (m_cbbState->currentText().trimmed().isEmpty())
        return refuse(m_cbbState, QStringLiteral("请选择职员状态。"));
    // Only a new employee is checked for a work number that is already taken.
    if (FOpt() == TOpType::otAdd) {
        try {
            if (Employees::exists(session().db(), edtCode()->text()))
                return refuse(edtCode(), QStringLiteral("系统已存在相同的工号。"));
        } catch (const DbError &e) {
            // A database error during the check blocks the save, and the error's text is shown.
            ShowError(QStringLiteral("保存失败，错误信息：") + e.text());
            return false;
        }
    }
    return true;
}

Employees::Employee TfrmEditEmployee::fromInputs() const
{
    Employees::Employee e;
    e.code = edtCode()->text().trimmed();
    e.name = m_edtName->text().trimmed();
    e.sex = m_cbbSex->currentText().trimmed();
    e.phone = m_edtPhone->text().trimmed();
    e.addr = m_edtAddr->text().trimmed();
    e.inDate = m_dDate->date();
    e.state = m_cbbState->currentText().trimmed();
    e.note = m_mmNote->toPlainText().trimmed();
    e.classId = MasterInput::classIdOf(m_edtClass->text());
    return e;
}

bool TfrmEditEmployee::SaveNew()
{
    return writeRecord([this] {
        Employees::insert(session().db(), fromInputs(), appState().CurUserName);
        return true;
    });
}

bool TfrmEditEmployee::SaveChange()
{
    return writeRecord(
        [this] { return Employees::update(session().db(), fromInputs(), appState().CurUserName); }, NoRow);
}

bool TfrmEditEmployee::LoadRecord(const QString &code)
{
    std::optional<Employees::Employee> e;
    try {
        e = Employees::load(session().db(), code);
    } catch (const DbError &error) {
        ShowError(QStringLiteral("打开窗体失败。") + error.text());
        return false;
    }
    if (!e) {
        ShowWarning(NoRow);
        return false;
    }
    edtCode()->setText(e->code);
    m_edtName->setText(e->name);
    // A sex missing from the list, like a missing state below, makes findText return -1 and leaves
    // the combo empty. CheckInput then refuses the save until a value is chosen.
    m_cbbSex->setCurrentIndex(m_cbbSex->findText(e->sex));
    m_edtPhone->setText(e->phone);
    m_edtAddr->setText(e->addr);
    // A stored date that is not valid shows as today, so saving without touching the field writes
    // today's date.
    m_dDate->setDate(e->inDate.isValid() ? e->inDate : QDate::currentDate());
    m_cbbState->setCurrentIndex(m_cbbState->findText(e->state));
    m_mmNote->setPlainText(e->note);
    // The class text is built by the data module from the stored id, and classIdOf reads the id
    // back from it on save.
    m_edtClass->setText(session().data().GetZlClassCodeAndName(ClassTable, e->classId));
    return true;
}
