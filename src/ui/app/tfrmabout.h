#pragma once

#include <QDialog>

// "关于...": the program's name, version, edition and account set.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
};
