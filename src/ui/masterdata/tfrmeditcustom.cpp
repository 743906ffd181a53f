/*
 * Edits or shows one customer or supplier row. CheckInput validates the fields in form order, sets
 * an empty discount to 1 and asks before a stopped partner is saved. SaveNew and SaveChange write
 * a Partners::Partner built by fromInputs, with every text field trimmed, under the current user's
 * name. LoadRecord fills the fields from the row with the given code. It shows the class as text
 * that the data module builds from the stored id, and classIdOf reads the id back from that text
 * on save.
 */
#include "tfrmeditcustom.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/masterinput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

const QString NoRow = QStringLiteral("当前没有客户,供应商记录。");
const QString ClassTable = QStringLiteral("ZlCustomClass");

} // namespace

TfrmEditCustom::TfrmEditCustom(Services &services, QWidget *parent) : TfrmBaseBaseInfoInput(services, parent)
{
    setObjectName(QStringLiteral("frmEditCustom"));
    setRightsModule(QStringLiteral("mmCustom"));
    MasterInput::limitLength(edtCode(), "ZlCustom", "CusCode");
    const auto edit = [this](const char *name, const char *column) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        MasterInput::limitLength(e, "ZlCustom", column);
        return e;
    };
    m_edtName = edit("edtName", "CusName");
    form()->addRow(QStringLiteral("名称"), m_edtName);

    // The field is read-only, so its text comes only from the class picker or from LoadRecord.
    m_edtClass = new QLineEdit(this);
    m_edtClass->setObjectName(QStringLiteral("edtClass"));
    m_edtClass->setReadOnly(true);
    m_bitBtn1 = new QPushButton(QStringLiteral(">>"), this);
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setAutoDefault(false);
    m_bitBtn1->setFixedWidth(32);
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(m_edtClass, 1);
    classRow->addWidget(m_bitBtn1);
    form()->addRow(QStringLiteral("所属分类"), classRow);

    m_cbbState = new QComboBox(this);
    m_cbbState->setObjectName(QStringLiteral("cbbState"));
    // Partners::StateOn is listed first and is index 0, which clearForNew restores for a new
    // partner.
    m_cbbState->addItems({Partners::StateOn, Partners::StateOff});
    form()->addRow(QStringLiteral("使用状态 "), m_cbbState);

    m_edtMan = edit("edtMan", "CusMan");
    form()->addRow(QStringLiteral("联系人"), m_edtMan);
    m_edtPhone = edit("edtPhone", "CusPhone");
    form()->addRow(QStringLiteral("联系电话"), m_edtPhone);
    m_edtFax = edit("edtFax", "CusFax");
    form()->addRow(QStringLiteral("传真"), m_edtFax);
    m_edtAddr = edit("edtAddr", "CusAddr");
    form()->addRow(QStringLiteral("联系地址"), m_edtAddr);
    m_edtEmail = edit("edtEmail", "CusEmail");
    form()->addRow(QStringLiteral("电子邮箱"), m_edtEmail);
    m_edtUrl = edit("edtUrl", "CusUrl");
    form()->addRow(QStringLiteral("网址"), m_edtUrl);
    m_edtBank = edit("edtBank", "CusBank");
    form()->addRow(QStringLiteral("开户行"), m_edtBank);
    m_edtAcc = edit("edtAcc", "CusAccNo");
    form()->addRow(QStringLiteral("帐号"), m_edtAcc);
    m_edtTax = edit("edtTax", "CusTaxNo");
    form()->addRow(QStringLiteral("税号"), m_edtTax);
    // The discount pattern allows up to 9 integer digits and up to 4 decimals: "0.85" and "12"
    // fit, and a fifth decimal is refused. A lone "." also fits, which is why CheckInput still
    // parses the text.
    m_edtJK = new QLineEdit(this);
    m_edtJK->setObjectName(QStringLiteral("edtJK"));
    // Digits and one decimal point only, within what a rate column holds.
    m_edtJK->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,9}(\\.\\d{0,4})?")), m_edtJK));
    form()->addRow(QStringLiteral("参考折扣"), m_edtJK);
    m_edtRemark = edit("edtRemark", "CusNote");
    form()->addRow(QStringLiteral("备注"), m_edtRemark);

    connect(m_bitBtn1, &QPushButton::clicked, this, &TfrmEditCustom::BitBtn1Click);
    resize(420, 560);
}

void TfrmEditCustom::BitBtn1Click()
{
    // Whatever text the picker returns replaces the class; if that text yields no class id,
    // CheckInput refuses the save.
    if (const auto &pick = services().pickers.masterClass)
        m_edtClass->setText(pick(this, ClassTable));
}

void TfrmEditCustom::clearForNew()
{
    TfrmBaseBaseInfoInput::clearForNew();
    // After the base clears the fields, the state goes back to its first entry.
    m_cbbState->setCurrentIndex(0);
}

bool TfrmEditCustom::CheckInput()
{
    auto refuse = [](QWidget *w, const QString &text) {
        ShowWarning(text);
        w->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        return false;
    };
    if (edtCode()->text().trimmed().isEmpty())
        return refuse(edtCode(), QStringLiteral("客户,供应商编码不能为空。"));
    if (m_edtName->text().trimmed().isEmpty())
        return refuse(m_edtName, QStringLiteral("客户,供应商名称不能为空。"));
    // refuse's false is dropped here so that the list can be opened afterwards, letting the
    // operator choose a state at once.
    if (m_cbbState->currentText().trimmed().isEmpty()) {
        refuse(m_cbbState, QStringLiteral("使用状态不能为空。"));
        m_cbbState->showPopup();
        return false;
    }
    // A class id of 0 is taken as no class chosen. The focus goes to the ">>" button, which is not
    // a line edit, so refuse selects nothing.
    if (MasterInput::classIdOf(m_edtClass->text()) == 0)
        return refuse(
            m_bitBtn1,
            QStringLiteral("所属分类不能为空,可以点击分类框右边的小按钮选择或新增分类。"));
    // An empty discount becomes "1" before it is parsed, and fromInputs later saves this written
    // text.
    if (m_edtJK->text().trimmed().isEmpty())
        m_edtJK->setText(QStringLiteral("1"));
    if (!Money::parse(m_edtJK->text(), nullptr))
        return refuse(m_edtJK, QStringLiteral("参考折扣必须是数字。"));
    // Only a new partner is checked for a code already in use, because a saved partner's code
    // stays fixed.
    if (FOpt() == TOpType::otAdd) {
        try {
            if (Partners::exists(session().db(), edtCode()->text()))
                return refuse(edtCode(),
                              QStringLiteral("系统已存在相同的客户,供应商名称，重新录入。"));
        } catch (const DbError &e) {
            ShowError(QStringLiteral("保存失败，错误信息：") + e.text());
            return false;
        }
    }
    // The stop confirmation comes last, after every other check has passed. Answering no cancels
    // the save and keeps the fields as they are.
    if (m_cbbState->currentText() == Partners::StateOff &&
        !AskYesNo(QStringLiteral(
            "是否要停用该客户,供应商信息？停用后在业务单据中将不能使用本信息，继续吗？")))
        return false;
    return true;
}

Partners::Partner TfrmEditCustom::fromInputs() const
{
    Partners::Partner p;
    p.code = edtCode()->text().trimmed();
    p.name = m_edtName->text().trimmed();
    p.classId = MasterInput::classIdOf(m_edtClass->text());
    p.state = m_cbbState->currentText().trimmed();
    p.man = m_edtMan->text().trimmed();
    p.phone = m_edtPhone->text().trimmed();
    p.fax = m_edtFax->text().trimmed();
    p.addr = m_edtAddr->text().trimmed();
    p.email = m_edtEmail->text().trimmed();
    p.url = m_edtUrl->text().trimmed();
    p.bank = m_edtBank->text().trimmed();
    p.accNo = m_edtAcc->text().trimmed();
    p.taxNo = m_edtTax->text().trimmed();
    p.note = m_edtRemark->text().trimmed();
    // The discount is stored in the price field. parse's result is not checked here because
    // CheckInput has already tested the same text.
    Money::parse(m_edtJK->text(), &p.price);
    return p;
}

bool TfrmEditCustom::SaveNew()
{
    return writeRecord([this] {
        Partners::insert(session().db(), fromInputs(), appState().CurUserName);
        return true;
    });
}

bool TfrmEditCustom::SaveChange()
{
    // update's bool result is handed to writeRecord together with NoRow.
    return writeRecord(
        [this] { return Partners::update(session().db(), fromInputs(), appState().CurUserName); }, NoRow);
}

bool TfrmEditCustom::LoadRecord(const QString &code)
{
    std::optional<Partners::Partner> p;
    try {
        p = Partners::load(session().db(), code);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("打开窗体失败。") + e.text());
        return false;
    }
    if (!p) {
        ShowWarning(NoRow);
        return false;
    }
    edtCode()->setText(p->code);
    m_edtName->setText(p->name);
    m_edtClass->setText(session().data().GetZlClassCodeAndName(ClassTable, p->classId));
    // A state missing from the list makes findText return -1, which leaves the combo empty, and
    // CheckInput then refuses the save until a state is chosen.
    m_cbbState->setCurrentIndex(m_cbbState->findText(p->state));
    m_edtMan->setText(p->man);
    m_edtPhone->setText(p->phone);
    m_edtFax->setText(p->fax);
    m_edtAddr->setText(p->addr);
    m_edtEmail->setText(p->email);
    m_edtUrl->setText(p->url);
    m_edtBank->setText(p->bank);
    m_edtAcc->setText(p->accNo);
    m_edtTax->setText(p->taxNo);
    m_edtRemark->setText(p->note);
    m_edtJK->setText(MasterInput::rateText(p->price));
    return true;
}

void TfrmEditCustom::EditRecord(const QString &ACode)
{
    setEditMode();
    if (!LoadRecord(ACode))
        return;
    m_edtName->setFocus();
    showModal();
}

void TfrmEditCustom::ViewRecord(const QString &ACode)
{
    // The row is loaded before the switch to view mode, so a failed load leaves the mode unchanged
    // and shows nothing.
    if (!LoadRecord(ACode))
        return;
    setViewMode();
    m_edtName->setFocus();
    showModal();
}
