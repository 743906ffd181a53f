#include "tfrmbaseinfoclass.h"

#include "ui/common/classtree.h"
#include "ui/common/prompter.h"

#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr ListCommand ClassCommands[] = {
    {"btnAdd", "新建同级", "", "", ""},   {"btnAddSub", "新建下级", "", "", ""},
    {"btnMod", "修改", "", "", ""},       {"btnDel", "删除", "", "", ""},
    {"btnRefresh", "刷新", "", "", ""},   {"btnClose", "退出", "", "", ""},
};

// The tree's right-click menu: item, text and the button whose command it runs.
struct TreeMenuItem
{
    const char *name;
    const char *text; // "-": a separator
    const char *button;
};

// The tree's right-click menu. Item names N1 to N6 are the old program's (tests find the items
// by them); the text beside each says what it does.
constexpr TreeMenuItem TreeMenu[] = {
    {"N1", "新增同级分类", "btnAdd"},   {"N2", "新增下级分类", "btnAddSub"},
    {"N3", "修改当前分类", "btnMod"},   {"N4", "删除当前分类", "btnDel"},
    {"N5", "-", ""},                    {"N6", "刷新分类信息", "btnRefresh"},
};

constexpr ClassWindowKind GoodsClasses{"frmZlSpInfoClass", "商品资料分类管理", "mmSpClass",
                                       "ZlSpClass", "ZlSpInfo"};
constexpr ClassWindowKind PartnerClasses{"frmZlCustomClass", "客户,供应商分类管理",
                                         "mmCustomClass", "ZlCustomClass", "ZlCustom"};
constexpr ClassWindowKind EmployeeClasses{"frmZlEmployeeClass", "职员分类管理", "mmEmpClass",
                                          "ZlEmployeeClass", "ZlEmployee"};

} // namespace

TfrmBaseInfoClass::TfrmBaseInfoClass(const QString &moduleKey, QWidget *parent)
    : TfrmBaseManager(moduleKey, parent)
{
    m_tvClass = new QTreeWidget(this);
    m_tvClass->setObjectName(QStringLiteral("tvClass"));
    m_tvClass->setHeaderHidden(true);
    m_tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    contentLayout()->addWidget(m_tvClass, 1);

    buildCommands(ClassCommands,
                  {
                      {QStringLiteral("btnAdd"), [this] { AddSameLevel(); }},
                      {QStringLiteral("btnAddSub"), [this] { AddSubLevel(); }},
                      {QStringLiteral("btnMod"), [this] { ModifyLevel(); }},
                      {QStringLiteral("btnDel"), [this] { btnDelClick(); }},
                      {QStringLiteral("btnRefresh"), [this] { RefreshLevel(); }},
                      {QStringLiteral("btnClose"), [this] { close(); }},
                  },
                  true);

    m_treeMenu = new QMenu(m_tvClass);
    m_treeMenu->setObjectName(QStringLiteral("PopupMenu1"));
    for (const TreeMenuItem &item : TreeMenu) {
        const QString text = QString::fromUtf8(item.text);
        QAction *a = text == QLatin1String("-") ? m_treeMenu->addSeparator()
                                                : m_treeMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(item.name));
        const QString button = QString::fromLatin1(item.button);
        if (!button.isEmpty()) {
            a->setProperty("button", button);
            connect(a, &QAction::triggered, this, [this, button] { runCommand(button); });
        }
    }
    connect(m_treeMenu, &QMenu::aboutToShow, this, &TfrmBaseInfoClass::updateTreeMenu);
    connect(m_tvClass, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (QTreeWidgetItem *item = m_tvClass->itemAt(p))
            m_tvClass->setCurrentItem(item);
        m_treeMenu->exec(m_tvClass->viewport()->mapToGlobal(p));
    });
}

void TfrmBaseInfoClass::updateTreeMenu()
{
    for (QAction *a : m_treeMenu->actions()) {
        const QString name = a->property("button").toString();
        if (name.isEmpty())
            continue;
        const QToolButton *b = button(name);
        a->setEnabled(b && b->isEnabled() && buttonVisible(name));
    }
}

void TfrmBaseInfoClass::btnDelClick()
{
    if (AskYesNo(QStringLiteral("是否真的要删除该类别？")))
        DeleteLevel();
}

TfrmClassTableManager::TfrmClassTableManager(const ClassWindowKind &kind, QWidget *parent)
    : TfrmBaseInfoClass(QString::fromLatin1(kind.moduleKey), parent),
      m_table(QString::fromLatin1(kind.classTable)),
      m_memberTable(QString::fromLatin1(kind.memberTable))
{
    setObjectName(QString::fromLatin1(kind.objectName));
    setWindowTitle(QString::fromUtf8(kind.caption));
}

void TfrmClassTableManager::FormShow()
{
    TfrmBaseInfoClass::FormShow();
    ClassTree::LoadClassTree(m_table, tvClass());
}

void TfrmClassTableManager::AddSameLevel()
{
    ClassTree::AddSameLevelClass(m_table, tvClass());
    RefreshLevel();
}

void TfrmClassTableManager::AddSubLevel()
{
    ClassTree::AddSubClass(m_table, tvClass());
    RefreshLevel();
}

void TfrmClassTableManager::ModifyLevel()
{
    ClassTree::ModifyClass(m_table, tvClass());
    RefreshLevel();
}

void TfrmClassTableManager::DeleteLevel()
{
    ClassTree::DeleteClass(m_table, m_memberTable, tvClass());
    RefreshLevel();
}

void TfrmClassTableManager::RefreshLevel()
{
    ClassTree::LoadClassTree(m_table, tvClass());
}

TfrmZlSpInfoClass::TfrmZlSpInfoClass(QWidget *parent)
    : TfrmClassTableManager(GoodsClasses, parent)
{
}

TfrmZlCustomClass::TfrmZlCustomClass(QWidget *parent)
    : TfrmClassTableManager(PartnerClasses, parent)
{
}

TfrmZlEmployeeClass::TfrmZlEmployeeClass(QWidget *parent)
    : TfrmClassTableManager(EmployeeClasses, parent)
{
}
