#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QListWidget;

// Ticks several entries of a (code, name) list at once: the colours or sizes of the goods
// dialog's quick fill.
class TfrmPickMany : public QDialog
{
    Q_OBJECT
public:
    TfrmPickMany(const QString &title, const QList<QPair<QString, QString>> &entries,
                 QWidget *parent = nullptr);
    // The ticked entries in list order.
    QList<QPair<QString, QString>> chosen() const;
    void setChecked(int row, bool checked);

private:
    QList<QPair<QString, QString>> m_entries;
    QListWidget *m_list;
};
