/*
 * Builds a three-tab settings dialog from two static tables plus a loader and a saver for each
 * tab. Company fields are read from and saved to the session's database; decimals and switches go
 * to the ini file at appState().sysSetPath(). The current tab index chooses both the loader and
 * the saver, so the Page values must follow the order in which the tabs are added. Widgets are
 * kept in lists in table order, and loadPage and the save methods map them by position onto the
 * SettingsPages structs.
 */
#include "tfrmsysset.h"

#include "core/app/appstate.h"
#include "core/app/settingspages.h"
#include "core/data/database.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each value equals the tab index produced by the addTab order in the constructor.
enum Page { CompanyPage, DecimalsPage, SwitchesPage };

// An object name and a UTF-8 form label for one company line edit.
struct Field
{
    const char *name;
    const char *label;
};
// In the order of SettingsPages::Company.
constexpr Field CompanyFields[] = {
    {"edtName", "企业名称"},  {"edtAddr", "联系地址"}, {"edtMan", "联系人"},
    {"edtPhone", "联系电话"}, {"edtFax", "传真"},      {"edtEmail", "电子邮箱"},
    {"edtYB", "邮政编码"},    {"edtURL", "企业网址"},  {"edtNote", "企业描述"},
};
// In the order of SettingsPages::Switches; the hidden ones write back what they loaded.
struct Switch
{
    const char *name;
    const char *text;
    bool hidden;
};
// Seven entries; loadPage's values array and saveSwitches' on(0) to on(6) match them by position,
// so adding a switch means changing all three.
constexpr Switch SwitchFields[] = {
    {"btnOutTip", "退出系统时不显示提示信息框", false},
    {"btnZero", "不允许负库存", true},
    {"btnIfOut", "当商品库存小于等于零时不允许出库", true},
    {"btnWarning", "启动商品库存警报", false},
    {"btnUpUser", "记住上次登陆的用户名", false},
    {"btnAutoBackup", "退出系统时自动备份当前账套", false},
    {"btnNoShow0", "不显示商品库存数量为0的记录", false},
};

// Items "0" to "8" make the combo index equal the number of decimals, which is how loadPage sets
// it and saveDecimals reads it.
QComboBox *decimalsList(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i <= 8; ++i)
        c->addItem(QString::number(i));
    return c;
}

} // namespace

TfrmSysSet::TfrmSysSet(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmSysSet"));
    setWindowTitle(QStringLiteral("系统设置"));
    auto *layout = new QVBoxLayout(this);
    m_mainPage = new QTabWidget(this);
    m_mainPage->setObjectName(QStringLiteral("MainPage"));
    layout->addWidget(m_mainPage, 1);

    auto *company = new QWidget;
    company->setObjectName(QStringLiteral("tbCompany"));
    auto *cform = new QFormLayout(company);
    for (const Field &f : CompanyFields) {
        auto *e = new QLineEdit(company);
        e->setObjectName(QString::fromLatin1(f.name));
        e->setMaxLength(255);
        cform->addRow(QString::fromUtf8(f.label), e);
        m_company << e;
    }
    m_mainPage->addTab(company, QStringLiteral("企业信息设置"));

    auto *decimals = new QWidget;
    decimals->setObjectName(QStringLiteral("tbFloat"));
    auto *dform = new QFormLayout(decimals);
    m_cbbPrice = decimalsList("cbbPrice", decimals);
    m_cbbCnt = decimalsList("cbbCnt", decimals);
    m_cbbMoney = decimalsList("cbbMoney", decimals);
    dform->addRow(QStringLiteral("单价小数位数 "), m_cbbPrice);
    dform->addRow(QStringLiteral("数量小数位数 "), m_cbbCnt);
    dform->addRow(QStringLiteral("金额小数位数 "), m_cbbMoney);
    auto *hint = new QLabel(QStringLiteral("提示：建议在系统正式开帐前设置好小数位数，使用过程中设置小数点\n"
                                           "位数会影响已录入单据的小数点位数。"),
                            decimals);
    dform->addRow(hint);
    m_mainPage->addTab(decimals, QStringLiteral("小数点设置"));

    auto *switches = new QWidget;
    switches->setObjectName(QStringLiteral("tbSysSet"));
    auto *sl = new QVBoxLayout(switches);
    for (const Switch &s : SwitchFields) {
        auto *b = new QCheckBox(QString::fromUtf8(s.text), switches);
        b->setObjectName(QString::fromLatin1(s.name));
        // Hidden boxes stay in m_switches so that positions keep lining up with the struct fields.
        b->setVisible(!s.hidden);
        sl->addWidget(b);
        m_switches << b;
    }
    sl->addStretch();
    m_mainPage->addTab(switches, QStringLiteral("系统参数"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto *btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnSave, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSysSet::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Each page is read again when it comes forward: edits of the page left are discarded.
    connect(m_mainPage, &QTabWidget::currentChanged, this, &TfrmSysSet::loadPage);
    FormHelpers::setupWindow(this);
    resize(460, 400);
    FormHelpers::centre(this);
    m_mainPage->setCurrentIndex(CompanyPage);
    // The connection is made after the tabs exist, and setting the index of the tab already in
    // front emits no currentChanged, so the first page is loaded by hand.
    loadPage(CompanyPage);
}

void TfrmSysSet::loadPage(int index)
{
    const QString ini = appState().sysSetPath();
    if (index == CompanyPage) {
        SettingsPages::Company c;
        // On DbError, c keeps its default-constructed values, and the fields are still overwritten
        // with them.
        try {
            c = SettingsPages::readCompany(session().db());
        } catch (const DbError &e) {
            ShowError(QStringLiteral("读取企业信息失败：") + e.text());
        }
        // Nine values in CompanyFields order; m_company holds one edit for each entry.
        const QStringList values{c.name, c.addr, c.man, c.phone, c.fax, c.email, c.zip, c.url, c.note};
        for (int i = 0; i < m_company.size(); ++i)
            m_company.at(i)->setText(values.at(i));
    } else if (index == DecimalsPage) {
        const SettingsPages::Decimals d = SettingsPages::readDecimals(ini);
        // Stored values are clamped to the list: -1 shows as 0 and 12 shows as 8.
        m_cbbPrice->setCurrentIndex(qBound(0, d.price, 8));
        m_cbbCnt->setCurrentIndex(qBound(0, d.count, 8));
        m_cbbMoney->setCurrentIndex(qBound(0, d.money, 8));
    } else if (index == SwitchesPage) {
        const SettingsPages::Switches s = SettingsPages::readSwitches(ini);
        // Any nonzero stored value shows as checked.
        const int values[] = {s.outIfTip, s.ifZeroStock, s.noOutStock, s.startWarning,
                              s.ifLogin,  s.autoBackup,  s.noShow0};
        for (int i = 0; i < m_switches.size(); ++i)
            m_switches.at(i)->setChecked(values[i] != 0);
    }
}

void TfrmSysSet::btnSaveClick()
{
    bool saved = false;
    switch (m_mainPage->currentIndex()) {
    case CompanyPage:
        saved = saveCompany();
        break;
    case DecimalsPage:
        saved = saveDecimals();
        break;
    case SwitchesPage:
        saved = saveSwitches();
        break;
    default:
        break;
    }
    // Only the front tab is saved; the two messages differ only in the final full stop.
    if (saved)
        ShowInfo(m_mainPage->currentIndex() == CompanyPage ? QStringLiteral("保存成功。")
                                                           : QStringLiteral("保存成功"));
}

bool TfrmSysSet::saveCompany()
{
    // Values are trimmed before the check and before saving, so a name made only of spaces counts
    // as empty.
    auto v = [this](int i) { return m_company.at(i)->text().trimmed(); };
    if (v(0).isEmpty()) {
        ShowWarning(QStringLiteral("企业名称不能为空，这里将作为所有报表的标题信息打印。"));
        m_company.at(0)->setFocus();
        return false;
    }
    try {
        // The brace list fills SettingsPages::Company in CompanyFields order.
        SettingsPages::saveCompany(session().db(),
                                   {v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8)});
    } catch (const DbError &e) {
        ShowError(QStringLiteral("保存失败，错误信息：") + e.text());
        return false;
    }
    return true;
}

bool TfrmSysSet::saveDecimals()
{
    QString error;
    // The combo indexes are passed as the numbers of decimals.
    if (!SettingsPages::saveDecimals(appState().sysSetPath(),
                                     {m_cbbPrice->currentIndex(), m_cbbCnt->currentIndex(),
                                      m_cbbMoney->currentIndex()},
                                     &error)) {
        ShowError(QStringLiteral("保存失败，错误信息：") + error);
        return false;
    }
    return true;
}

bool TfrmSysSet::saveSwitches()
{
    // Each box is written as 1 or 0, hidden ones included.
    auto on = [this](int i) { return m_switches.at(i)->isChecked() ? 1 : 0; };
    QString error;
    if (!SettingsPages::saveSwitches(appState().sysSetPath(),
                                     {on(0), on(1), on(2), on(3), on(4), on(5), on(6)}, &error)) {
        ShowError(QStringLiteral("保存失败，错误信息：") + error);
        return false;
    }
    return true;
}
