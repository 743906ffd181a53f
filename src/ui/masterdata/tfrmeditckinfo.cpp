/*
 * Fills the hooks of the base input dialog for one warehouse row. CheckInput validates, SaveNew
 * and SaveChange write a Warehouses::Warehouse built by fromInputs under the current user's name,
 * and LoadRecord fills the fields from the row with the given id. m_id carries the loaded row's id
 * into fromInputs and into the duplicate-name check, and it stays 0 until a row is loaded. The
 * keeper and contact fields can be filled from the employee picker in the services when one is
 * set.
 */
#include "tfrmeditckinfo.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/masterdata/warehouses.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/masterinput.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Shown when the row to load or update is not found.
const QString NoRow = QStringLiteral("当前没有仓库位置管理记录。");

} // namespace

TfrmEditCKInfo::TfrmEditCKInfo(Services &services, QWidget *parent) : TfrmBaseBaseInfoInput(services, parent)
{
    setObjectName(QStringLiteral("frmEditCKInfo"));
    setRightsModule(QStringLiteral("mmCKInfo"));
    setWindowTitle(QStringLiteral("仓库信息编辑"));
    setCodeLabel(QStringLiteral("仓库名称"));
    // Each text field, the name included, is capped to the length of its column in ZlCKInfo.
    MasterInput::limitLength(edtCode(), "ZlCKInfo", "CKName");
    const auto edit = [this](const char *name, const char *column) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        MasterInput::limitLength(e, "ZlCKInfo", column);
        return e;
    };
    // Read once, at construction: without an employee picker both ">>" buttons stay disabled with
    // a tooltip, and their handlers also do nothing.
    const bool canPick = bool(this->services().pickers.employeeName);
    const auto withPicker = [this, canPick](QLineEdit *e, const char *name) {
        auto *b = new QPushButton(QStringLiteral(">>"), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        if (!canPick) {
            b->setEnabled(false);
            b->setToolTip(QStringLiteral("功能建设中"));
        }
        auto *row = new QHBoxLayout;
        row->addWidget(e, 1);
        row->addWidget(b);
        // The button is handed back so it can be stored and connected, and the row goes into the
        // form.
        return std::pair{b, row};
    };
    m_edtCKMan = edit("edtCKMan", "CKMan");
    auto [b1, row1] = withPicker(m_edtCKMan, "BitBtn1");
    m_bitBtn1 = b1;
    form()->addRow(QStringLiteral("仓库管理员"), row1);
    m_edtLinkMan = edit("edtLinkMan", "CKLinkMan");
    auto [b2, row2] = withPicker(m_edtLinkMan, "BitBtn2");
    m_bitBtn2 = b2;
    form()->addRow(QStringLiteral("联系人"), row2);
    m_edtPhone = edit("edtPhone", "CKPhone");
    form()->addRow(QStringLiteral("联系电话"), m_edtPhone);
    m_edtAddr = edit("edtAddr", "CKAddr");
    form()->addRow(QStringLiteral("所在位置"), m_edtAddr);
    m_edtNote = edit("edtNote", "CKNote");
    form()->addRow(QStringLiteral("备注"), m_edtNote);

    connect(m_bitBtn1, &QPushButton::clicked, this, &TfrmEditCKInfo::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &TfrmEditCKInfo::BitBtn2Click);
    resize(380, 280);
}

void TfrmEditCKInfo::BitBtn1Click()
{
    if (const auto &pick = services().pickers.employeeName)
        m_edtCKMan->setText(pick(this).trimmed());
}

void TfrmEditCKInfo::BitBtn2Click()
{
    if (const auto &pick = services().pickers.employeeName)
        m_edtLinkMan->setText(pick(this).trimmed());
}

bool TfrmEditCKInfo::CheckInput()
{
    auto refuse = [](QLineEdit *e, const QString &text) {
        ShowWarning(text);
        e->setFocus();
        e->selectAll();
        return false;
    };
    // The checks run in form order and stop at the first failure, whose field gets the warning,
    // the focus and a full selection.
    if (edtCode()->text().trimmed().isEmpty())
        return refuse(edtCode(), QStringLiteral("仓库名称不能为空。"));
    if (m_edtCKMan->text().trimmed().isEmpty())
        return refuse(m_edtCKMan, QStringLiteral("仓库管理员不能为空。"));
    if (m_edtLinkMan->text().trimmed().isEmpty())
        return refuse(m_edtLinkMan, QStringLiteral("联系人不能为空。"));
    // A renamed warehouse may not take another one's name either: the operator could no longer
    // tell the two apart.
    const int self = FOpt() == TOpType::otAdd ? 0 : m_id;
    try {
        if (Warehouses::nameExists(session().db(), edtCode()->text(), self))
            return refuse(edtCode(), QStringLiteral("系统已存在相同的仓库名称，请重新录入一个。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("保存失败，错误信息：") + e.text());
        return false;
    }
    return true;
}

Warehouses::Warehouse TfrmEditCKInfo::fromInputs() const
{
    Warehouses::Warehouse w;
    w.id = m_id;
    w.name = edtCode()->text();
    w.man = m_edtCKMan->text();
    w.linkMan = m_edtLinkMan->text();
    w.phone = m_edtPhone->text();
    w.addr = m_edtAddr->text();
    w.note = m_edtNote->text();
    return w;
}

bool TfrmEditCKInfo::SaveNew()
{
    return writeRecord([this] {
        // insert gives no result here, so the lambda reports success once insert returns.
        Warehouses::insert(session().db(), fromInputs(), appState().CurUserName);
        return true;
    });
}

bool TfrmEditCKInfo::SaveChange()
{
    // update's bool result is handed to writeRecord together with the NoRow message.
    return writeRecord(
        [this] { return Warehouses::update(session().db(), fromInputs(), appState().CurUserName); }, NoRow);
}

bool TfrmEditCKInfo::LoadRecord(const QString &code)
{
    std::optional<Warehouses::Warehouse> w;
    try {
        // The code is the id as text; toInt turns non-numeric text into 0.
        w = Warehouses::load(session().db(), code.toInt());
    } catch (const DbError &e) {
        ShowError(QStringLiteral("打开窗体失败。") + e.text());
        return false;
    }
    // When no row has that id, the operator is warned and the fields are left as they were.
    if (!w) {
        ShowWarning(NoRow);
        return false;
    }
    m_id = w->id;
    edtCode()->setText(w->name);
    m_edtCKMan->setText(w->man);
    m_edtLinkMan->setText(w->linkMan);
    m_edtPhone->setText(w->phone);
    m_edtAddr->setText(w->addr);
    m_edtNote->setText(w->note);
    return true;
}

void TfrmEditCKInfo::EditRecord(const QString &ACode)
{
    setEditMode();
    // Bills and stock hold the id, not the name: the name may change.
    edtCode()->setEnabled(true);
    // A failed load returns without showing the dialog, and LoadRecord has already told the
    // operator why.
    if (!LoadRecord(ACode))
        return;
    edtCode()->setFocus();
    showModal();
}
