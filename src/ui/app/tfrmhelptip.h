#pragma once

#include <QDialog>

class QCheckBox;

// "如何使用": a few first steps, shown once after the first login.
class TfrmHelpTip : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHelpTip(QWidget *parent = nullptr);

protected:
    void done(int r) override;

private:
    void rememberShown();
    QCheckBox *m_noMore;
};
