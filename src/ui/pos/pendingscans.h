#pragma once

#include <QListWidget>

// The scans the till could not add by itself (an unknown code, a text that fits several goods,
// a zero price to confirm), each with why, waiting beside the scan box until the cashier deals
// with them: Enter (or a double click) on one asks for it, Delete drops it, Tab or Esc goes
// back to the scan box.
class PendingScans : public QListWidget
{
    Q_OBJECT
public:
    explicit PendingScans(QWidget *parent = nullptr);

    void add(const QString &scan, const QString &why);
    // The scan of entry `index`, as it was read.
    QString scanAt(int index) const;
    QStringList scans() const;
    // Entry `index` still waits, now for this reason.
    void setWhy(int index, const QString &why);
    void drop(int index);

signals:
    void resolveWanted(int index);
    void backToScanBox();

protected:
    bool event(QEvent *event) override;
};
