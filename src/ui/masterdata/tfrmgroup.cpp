/*
 * Edits and picks from one of six small name lists, chosen by a type number through the GroupTypes
 * table. openList, or ShowME, which adds centring and the modal loop, must run first: it sets
 * m_index, which every button handler checks, and points the DataGrid's model at the list's query.
 * Adding, renaming and deleting go through NameList on the session database and then call reload,
 * which refreshes the grid and moves to the affected row. Activating a row stores its trimmed name
 * as the pick and accepts, and done closes the grid's model however the dialog ends.
 */
#include "tfrmgroup.h"

#include "core/data/database.h"
#include "core/masterdata/namelist.h"
#include "ui/common/datagrid.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row per list: the outside type number, the NameList description of the list, the window
// caption and the prompts for adding and renaming.
struct GroupType
{
    int type;
    const NameList::Kind *kind;
    const char *caption;
    const char *addPrompt;
    const char *changePrompt;
};

constexpr GroupType GroupTypes[] = {
    {1, &NameList::SizeNames, "商品尺码管理", "新增商品尺码", "输入新的商品尺码"},
    {2, &NameList::Brands, "商品品牌管理", "新增商品品牌", "输入新的商品品牌"},
    {3, &NameList::Specs, "商品规格管理", "新增商品规格", "输入新的商品规格"},
    {4, &NameList::InOutTypes, "出入库类型管理", "新增出入库类型", "输入新的出入库类型"},
    {5, &NameList::Seasons, "商品季节管理", "新增季节", "输入新的季节"},
    {6, &NameList::Units, "计量单位管理", "新增计量单位", "输入新的单位"},
};

// A linear search of the six rows; any other number, such as 0 or 7, gives -1.
int indexOfType(int type)
{
    for (int i = 0; i < int(std::size(GroupTypes)); ++i) {
        if (GroupTypes[i].type == type)
            return i;
    }
    return -1;
}

} // namespace

TfrmGroup::TfrmGroup(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmGroup"));
    auto *layout = new QHBoxLayout(this);
    m_grid = new DataGrid(this, DataGrid::Tint::List);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    // A list of names has nothing to total.
    if (QWidget *footer = m_grid->findChild<QWidget *>(QStringLiteral("footer")))
        footer->hide();
    layout->addWidget(m_grid, 1);
    auto *buttons = new QVBoxLayout;
    m_btnAdd = new QPushButton(QStringLiteral("新增(&A)"), this);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    m_btnMod = new QPushButton(QStringLiteral("修改(&M)"), this);
    m_btnMod->setObjectName(QStringLiteral("btnMod"));
    m_btnDel = new QPushButton(QStringLiteral("删除(&D)"), this);
    m_btnDel->setObjectName(QStringLiteral("btnDel"));
    m_btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {m_btnAdd, m_btnMod, m_btnDel, m_btnClose}) {
        // Enter on the grid picks a name; it must not press a button as well.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(360, 340);

    connect(m_btnAdd, &QPushButton::clicked, this, &TfrmGroup::btnAddClick);
    connect(m_btnMod, &QPushButton::clicked, this, &TfrmGroup::btnModClick);
    connect(m_btnDel, &QPushButton::clicked, this, &TfrmGroup::btnDelClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &DataGrid::rowActivated, this, &TfrmGroup::DBGridDblClick);
}

// The type and table row are recorded before the refresh, so after a failed read they already
// point at the new list. The previous pick is cleared so that an old name is not returned for this
// list.
bool TfrmGroup::openList(int tableType)
{
    const int index = indexOfType(tableType);
    if (index < 0)
        return false;
    const GroupType &g = GroupTypes[index];
    m_tableType = tableType;
    m_index = index;
    m_className.clear();
    setWindowTitle(QString::fromUtf8(g.caption));
    m_grid->model()->setDatabase(session().db());
    m_grid->model()->query() = NameList::listQuery(*g.kind);
    // The key column has an empty title, and the name column is read from the kind's column name.
    m_grid->setColumns({{QStringLiteral("iID"), QString(), ColumnKind::Integer},
                        {QString::fromLatin1(g.kind->column), QStringLiteral("名称"),
                         ColumnKind::Text, 225}});
    try {
        m_grid->refresh();
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    return true;
}

void TfrmGroup::ShowME(int tableType)
{
    if (!openList(tableType))
        return;
    FormHelpers::centre(this);
    exec();
}

// The grid is refreshed first; with id 0 or less, or an id no longer in the list, the current row
// is not moved.
void TfrmGroup::reload(int id)
{
    try {
        m_grid->refresh();
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (id <= 0)
        return;
    const PagedListModel *model = m_grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->value(r, QStringLiteral("iID")).toInt() == id) {
            m_grid->setCurrentRow(r);
            return;
        }
    }
}

QString TfrmGroup::currentName() const
{
    if (m_index < 0)
        return {};
    return m_grid->currentValue(QString::fromLatin1(GroupTypes[m_index].kind->column)).toString();
}

// An empty or blank entry from the input box adds nothing; the new key that insert returns is used
// to select the new row.
void TfrmGroup::btnAddClick()
{
    if (m_index < 0)
        return;
    const GroupType &g = GroupTypes[m_index];
    const QString name = InputBox(QStringLiteral("新增记录"), QString::fromUtf8(g.addPrompt)).trimmed();
    if (name.isEmpty())
        return;
    int id = 0;
    try {
        id = NameList::insert(session().db(), *g.kind, name);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    reload(id);
}

// The prompt starts from the current name, so the operator edits it rather than retyping it.
void TfrmGroup::btnModClick()
{
    // Without a current row there is nothing to change.
    const int id = m_grid->currentValue(QStringLiteral("iID")).toInt();
    if (m_index < 0 || id <= 0)
        return;
    const GroupType &g = GroupTypes[m_index];
    const QString name = InputBox(QStringLiteral("修改记录"), QString::fromUtf8(g.changePrompt),
                                  currentName())
                             .trimmed();
    if (name.isEmpty())
        return;
    try {
        NameList::rename(session().db(), *g.kind, id, name);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    reload(id);
}

// After a delete the list is reloaded without a key, so the cursor is not moved to any record.
void TfrmGroup::btnDelClick()
{
    const int id = m_grid->currentValue(QStringLiteral("iID")).toInt();
    if (m_index < 0 || id <= 0)
        return;
    if (!AskYesNo(QStringLiteral("确定要删除吗？")))
        return;
    try {
        NameList::remove(session().db(), *GroupTypes[m_index].kind, id);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    reload();
}

// A row with a blank name picks nothing and leaves the dialog open.
void TfrmGroup::DBGridDblClick()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    m_className = name.trimmed();
    accept();
}

// Accept, reject and the close button all end here, so the grid's model is closed on every exit.
void TfrmGroup::done(int result)
{
    m_grid->model()->close();
    QDialog::done(result);
}
