/*
 * Lets the operator pick one class from a given class table and returns its key and name joined
 * into one string. ShowMe sets the table, clears any earlier pick, fills the tree through
 * ClassTree and runs the dialog modally, and the caller reads GetClass after it returns.
 * btnYesClick is the only method that sets a pick and accepts the dialog. It is reached from the
 * button, a double-click or Enter in the tree. The two add buttons write through ClassTree and
 * then reload the whole tree.
 */
#include "tfrmclassselect.h"

#include "ui/common/classtree.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmClassSelect::TfrmClassSelect(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmClassSelect"));
    setWindowTitle(QStringLiteral("类别选择"));
    auto *layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree, 1);
    auto *buttons = new QHBoxLayout;
    m_bitBtn1 = new QPushButton(QStringLiteral("新增顶级分类"), this);
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn2 = new QPushButton(QStringLiteral("新增下级分类"), this);
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_btnYes = new QPushButton(QStringLiteral("选入分类"), this);
    m_btnYes->setObjectName(QStringLiteral("btnYes"));
    m_btnNo = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_btnNo->setObjectName(QStringLiteral("btnNo"));
    buttons->addWidget(m_bitBtn1);
    buttons->addWidget(m_bitBtn2);
    buttons->addStretch();
    // The add buttons were placed before the stretch, so this loop lays out only pick and close,
    // after it.
    for (QPushButton *b : {m_bitBtn1, m_bitBtn2, m_btnYes, m_btnNo}) {
        // Enter in the tree picks; it must not press a default button as well.
        b->setAutoDefault(false);
        if (b == m_btnYes || b == m_btnNo)
            buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    resize(420, 420);

    connect(m_btnYes, &QPushButton::clicked, this, &TfrmClassSelect::btnYesClick);
    connect(m_btnNo, &QPushButton::clicked, this, &TfrmClassSelect::btnNoClick);
    connect(m_bitBtn1, &QPushButton::clicked, this, &TfrmClassSelect::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &TfrmClassSelect::BitBtn2Click);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { btnYesClick(); });
    m_tree->installEventFilter(this);
}

void TfrmClassSelect::ShowMe(const QString &classTable)
{
    m_table = classTable;
    // Cleared first because closing with Escape or the title bar never runs btnNoClick, and
    // GetClass must then be empty, not hold a pick from an earlier showing.
    m_class.clear();
    reload();
    FormHelpers::setupWindow(this);
    FormHelpers::centre(this);
    m_tree->setFocus();
    exec();
}

void TfrmClassSelect::reload()
{
    ClassTree::LoadClassTree(session(), m_table, m_tree);
}

void TfrmClassSelect::btnYesClick()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // A missing current item and a row with no text both count as no choice.
    if (!item || item->text(0).isEmpty()) {
        ShowTip(QStringLiteral("请选择。"));
        return;
    }
    if (!item->parent()) {
        ShowTip(QStringLiteral("顶级分类不能选择。"));
        return;
    }
    // The key comes first, then ')' and the shown name: key 12 with the text 衬衫 gives "12)衬衫".
    m_class = QString::number(ClassTree::classIdOf(item)) + QLatin1Char(')') + item->text(0);
    accept();
}

void TfrmClassSelect::btnNoClick()
{
    m_class.clear();
    reject();
}

void TfrmClassSelect::BitBtn1Click()
{
    // The tree is reloaded from the table after the add so that the new class appears.
    ClassTree::AddSameLevelClass(session(), m_table, m_tree);
    reload();
}

void TfrmClassSelect::BitBtn2Click()
{
    ClassTree::AddSubClass(session(), m_table, m_tree);
    reload();
}

bool TfrmClassSelect::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the tree takes the current class and the event is consumed. Other keys and other
    // watched objects go on to QDialog's handling.
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnYesClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
