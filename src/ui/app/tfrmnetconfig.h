/*
 * Declares the server settings dialog: a local or network choice, address, port, name and password
 * fields, an SSL mode list, and a CA file field with its own button.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "服务器配置程序": the database server of the network edition.
class TfrmNetConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNetConfig(QWidget *parent = nullptr);
    void btnYesClick();
    void btnCaClick();

private:
    void updateCaFile();

    QRadioButton *m_btnLocal, *m_btnNet;
    QLineEdit *m_edtIP, *m_edtPort, *m_edtName, *m_edtPwd;
    QComboBox *m_cbSsl;
    QLineEdit *m_edtCa;
    QPushButton *m_btnCa;
};
