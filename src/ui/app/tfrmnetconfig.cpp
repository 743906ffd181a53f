/*
 * Edits the server connection settings kept in the system settings file: whether the client
 * connects to this machine or to another server, host and port, database user and password, and
 * the SSL mode with its CA certificate file. The constructor builds the form, loads the stored
 * ServerConfig and wires the controls. btnYesClick validates the entries, writes a new
 * ServerConfig and asks for a restart, because the running connection is not changed here.
 * updateCaFile enables the CA controls only for the modes that verify the certificate.
 */
#include "tfrmnetconfig.h"

#include "core/app/appstate.h"
#include "core/app/syssettings.h"
#include "core/data/database.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

TfrmNetConfig::TfrmNetConfig(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNetConfig"));
    setWindowTitle(QStringLiteral("服务器配置程序"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("客户端登陆到服务器必须要正确配置此信息。"), this));

    auto *server = new QGroupBox(QStringLiteral("登陆服务器"), this);
    auto *serverForm = new QFormLayout(server);
    m_btnLocal = new QRadioButton(QStringLiteral("登陆到本机"), server);
    m_btnLocal->setObjectName(QStringLiteral("btnLocal"));
    m_btnNet = new QRadioButton(QStringLiteral("登陆到其它服务器"), server);
    m_btnNet->setObjectName(QStringLiteral("btnNet"));
    auto *radios = new QHBoxLayout;
    radios->addWidget(m_btnLocal);
    radios->addWidget(m_btnNet);
    serverForm->addRow(radios);
    m_edtIP = makeEdit(server, "edtIP");
    m_edtPort = makeEdit(server, "edtPort");
    // Limits typing to whole numbers from 1 to 65535; the port is still kept as text in the
    // settings.
    m_edtPort->setValidator(new QIntValidator(1, 65535, m_edtPort));
    serverForm->addRow(QStringLiteral("服务器名或IP："), m_edtIP);
    serverForm->addRow(QStringLiteral("服务器端口号："), m_edtPort);
    // The link to the head office's server: encrypted, and whether the server's certificate is
    // checked against the CA file the head office hands out.
    m_cbSsl = new QComboBox(server);
    m_cbSsl->setObjectName(QStringLiteral("cbSsl"));
    // Each item shows the mode's label as text and carries its name as data, which is what gets
    // loaded and saved; the checks below treat a mode as verifying when it compares >= VerifyCa.
    for (SslMode m : {SslMode::Disable, SslMode::Prefer, SslMode::Require, SslMode::VerifyCa, SslMode::VerifyFull})
        m_cbSsl->addItem(Db::sslModeLabel(m), Db::sslModeName(m));
    auto *sslLabel = new QLabel(QStringLiteral("加密连接(&S)："), server);
    sslLabel->setBuddy(m_cbSsl);
    serverForm->addRow(sslLabel, m_cbSsl);
    m_edtCa = makeEdit(server, "edtCa");
    m_btnCa = new QPushButton(QStringLiteral("选择(&B)..."), server);
    m_btnCa->setObjectName(QStringLiteral("btnCa"));
    m_btnCa->setAutoDefault(false);
    auto *caRow = new QHBoxLayout;
    caRow->addWidget(m_edtCa, 1);
    caRow->addWidget(m_btnCa);
    auto *caLabel = new QLabel(QStringLiteral("CA 证书文件(&A)："), server);
    caLabel->setBuddy(m_edtCa);
    serverForm->addRow(caLabel, caRow);
    layout->addWidget(server);

    auto *database = new QGroupBox(QStringLiteral("登陆数据库"), this);
    auto *dbForm = new QFormLayout(database);
    m_edtName = makeEdit(database, "edtName");
    m_edtPwd = makeEdit(database, "edtPwd");
    m_edtPwd->setEchoMode(QLineEdit::Password);
    dbForm->addRow(QStringLiteral("数据库用户名："), m_edtName);
    dbForm->addRow(QStringLiteral("用户密码："), m_edtPwd);
    layout->addWidget(database);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btnYes = new QPushButton(QStringLiteral("保存(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    auto *btnNo = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnYes->setAutoDefault(false);
    btnNo->setAutoDefault(false);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    layout->addLayout(buttons);

    const SysSettings::ServerConfig cfg =
        SysSettings::readServerConfig(appState().sysSetPath());
    (cfg.linkFlag == 1 ? m_btnLocal : m_btnNet)->setChecked(true);
    m_edtIP->setText(cfg.serverIP);
    m_edtPort->setText(cfg.serverPort);
    m_edtName->setText(cfg.loginNetName);
    m_edtPwd->setText(cfg.password);
    // A stored mode name that cannot be read falls back to VerifyFull; if the resulting name is
    // still not in the list, the first item is used.
    const int ssl = m_cbSsl->findData(
        Db::sslModeName(Db::sslModeFromName(cfg.sslMode).value_or(SslMode::VerifyFull)));
    m_cbSsl->setCurrentIndex(ssl < 0 ? 0 : ssl);
    m_edtCa->setText(cfg.sslRootCert);
    // Called once by hand, because the index above is set before the change signal is connected.
    updateCaFile();

    // Choosing this machine fills in the loopback address; choosing another server clears the
    // field so a host can be entered.
    connect(m_btnLocal, &QRadioButton::clicked, this,
            [this] { m_edtIP->setText(QStringLiteral("127.0.0.1")); });
    connect(m_btnNet, &QRadioButton::clicked, this, [this] { m_edtIP->clear(); });
    connect(m_cbSsl, &QComboBox::currentIndexChanged, this, &TfrmNetConfig::updateCaFile);
    connect(m_btnCa, &QPushButton::clicked, this, &TfrmNetConfig::btnCaClick);
    connect(btnYes, &QPushButton::clicked, this, &TfrmNetConfig::btnYesClick);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
    FormHelpers::setupWindow(this);
    FormHelpers::centre(this);
}

void TfrmNetConfig::btnYesClick()
{
    auto refuse = [](QLineEdit *edit, const QString &text) {
        ShowWarning(text);
        edit->setFocus();
    };
    // Each refusal shows its message, moves focus to the field at fault and keeps the dialog open;
    // the checks stop at the first failure, in field order.
    if (m_edtIP->text().trimmed().isEmpty())
        return refuse(m_edtIP, QStringLiteral("服务器名或IP地址不能为空。"));
    if (m_edtPort->text().trimmed().isEmpty())
        return refuse(m_edtPort, QStringLiteral("请输入服务器端口号。"));
    if (m_edtName->text().trimmed().isEmpty())
        return refuse(m_edtName, QStringLiteral("数据库用户名不能为空。默认为：postgres"));
    // A mode name that cannot be read counts as Disable.
    const SslMode ssl =
        Db::sslModeFromName(m_cbSsl->currentData().toString()).value_or(SslMode::Disable);
    const QString ca = m_edtCa->text().trimmed();
    // The CA file is checked only for the verifying modes: it must be given, must exist as a file,
    // and its path must contain no semicolon. For weaker modes, any text in the field is saved
    // unchecked.
    if (ssl >= SslMode::VerifyCa) {
        if (ca.isEmpty())
            return refuse(m_edtCa, QStringLiteral("“%1”需要总部服务器的 CA 证书文件，请选择该文件。")
                                       .arg(Db::sslModeLabel(ssl)));
        if (!QFileInfo(ca).isFile())
            return refuse(m_edtCa, QStringLiteral("CA 证书文件“%1”不存在。").arg(ca));
        if (ca.contains(QLatin1Char(';')))
            return refuse(m_edtCa, QStringLiteral("CA 证书文件的路径“%1”含有分号，"
                                                  "请把文件放到名称中没有分号的位置。")
                                       .arg(ca));
    }
    SysSettings::ServerConfig cfg;
    // linkFlag is written as 1 for this machine and 2 for another server.
    cfg.linkFlag = m_btnLocal->isChecked() ? 1 : 2;
    cfg.serverIP = m_edtIP->text().trimmed();
    cfg.serverPort = m_edtPort->text().trimmed();
    cfg.loginNetName = m_edtName->text().trimmed();
    // The password is trimmed as well, so leading or trailing spaces are never stored.
    cfg.password = m_edtPwd->text().trimmed();
    cfg.sslMode = Db::sslModeName(ssl);
    cfg.sslRootCert = ca;
    QString error;
    // On a write failure, the text that writeServerConfig reports is shown and the dialog stays
    // open.
    if (!SysSettings::writeServerConfig(appState().sysSetPath(), cfg, &error)) {
        ShowError(error);
        return;
    }
    ShowInfo(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    accept();
}

void TfrmNetConfig::btnCaClick()
{
    // The file dialog starts in the folder of the current entry; a cancelled choice returns an
    // empty name and leaves the field unchanged.
    const QString file = prompter().openFileName(
        QStringLiteral("选择 CA 证书文件"), QFileInfo(m_edtCa->text().trimmed()).absolutePath(),
        QStringLiteral("证书文件 (*.crt *.pem *.cer);;所有文件 (*)"));
    if (!file.isEmpty())
        m_edtCa->setText(file);
    m_edtCa->setFocus();
}

// The CA file is only read when the certificate is verified.
void TfrmNetConfig::updateCaFile()
{
    // Data that cannot be read counts as Disable, which turns both CA controls off.
    const bool verifies =
        Db::sslModeFromName(m_cbSsl->currentData().toString()).value_or(SslMode::Disable)
        >= SslMode::VerifyCa;
    m_edtCa->setEnabled(verifies);
    m_btnCa->setEnabled(verifies);
}
