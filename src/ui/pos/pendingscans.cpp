/*
 * Holds the scans the till set aside as rows of a red list. Each row's text joins the scan and its
 * reason, while the raw scan is kept in the item's UserRole so the reason can change without
 * losing it. Activating a row emits resolveWanted with its row number. Delete removes the current
 * row, and Esc or Tab emits backToScanBox; the connected code decides what follows.
 */
#include "pendingscans.h"

#include <QKeyEvent>

namespace {

QString entryText(const QString &scan, const QString &why)
{
    return QStringLiteral("%1  —  %2").arg(scan, why);
}

} // namespace

PendingScans::PendingScans(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("lstPending"));
    // Room for about four rows plus a margin; a longer list scrolls.
    setMaximumHeight(4 * fontMetrics().height() + 12);
    setStyleSheet(QStringLiteral("color: #d00000;"));
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { emit resolveWanted(row(item)); });
}

void PendingScans::add(const QString &scan, const QString &why)
{
    auto *entry = new QListWidgetItem(entryText(scan, why), this);
    // The scan is stored apart from the shown text, which setWhy rewrites from it.
    entry->setData(Qt::UserRole, scan);
}

QString PendingScans::scanAt(int index) const
{
    const QListWidgetItem *entry = item(index);
    // An index out of range gives an empty string.
    return entry ? entry->data(Qt::UserRole).toString() : QString();
}

QStringList PendingScans::scans() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << scanAt(i);
    return out;
}

void PendingScans::setWhy(int index, const QString &why)
{
    if (QListWidgetItem *entry = item(index))
        entry->setText(entryText(scanAt(index), why));
}

void PendingScans::drop(int index)
{
    // takeItem hands the item back and returns null for a bad index; deleting null does nothing.
    delete takeItem(index);
}

bool PendingScans::event(QEvent *event)
{
    // Before the list's own keys: Tab would move the focus along the window.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Delete with no current row falls through to the list's own handling.
        if (key == Qt::Key_Delete && currentRow() >= 0) {
            drop(currentRow());
            return true;
        }
        if (key == Qt::Key_Escape || key == Qt::Key_Tab) {
            emit backToScanBox();
            return true;
        }
    }
    return QListWidget::event(event);
}
