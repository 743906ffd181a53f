/*
 * Shows a list of (code, name) pairs as "code)name" with an unticked box on each, a button that
 * ticks them all, and OK and Cancel. chosen() maps ticked rows back to m_entries by position,
 * which works because the list is filled from the same entries in the same order and nothing else
 * adds rows.
 */
#include "tfrmpickmany.h"

#include "ui/common/formhelpers.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPickMany::TfrmPickMany(const QString &title, const QList<QPair<QString, QString>> &entries,
                           QWidget *parent)
    : QDialog(parent), m_entries(entries)
{
    setObjectName(QStringLiteral("frmPickMany"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstItems"));
    for (const auto &e : entries) {
        auto *item = new QListWidgetItem(e.first + QLatin1Char(')') + e.second, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *all = buttons->addButton(QStringLiteral("全选(&A)"), QDialogButtonBox::ResetRole);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定(&Y)"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    Q_UNUSED(ok);
    Q_UNUSED(cancel);
    connect(all, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(Qt::Checked);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(280, 380);
    FormHelpers::centre(this);
}

// A row outside the list has no item and is ignored.
void TfrmPickMany::setChecked(int row, bool checked)
{
    if (QListWidgetItem *i = m_list->item(row))
        i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Rows and entries match one to one, so row i's tick selects entry i; nothing ticked gives an
// empty list.
QList<QPair<QString, QString>> TfrmPickMany::chosen() const
{
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            out << m_entries[i];
    }
    return out;
}
