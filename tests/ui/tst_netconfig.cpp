#include "core/app/appstate.h"
#include "core/app/syssettings.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/app/tfrmnetconfig.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

// The server settings window by keys: the encryption is chosen with Alt+S and the arrows, the
// CA file typed after Alt+A or picked with Alt+B, saved with Alt+Y into the settings file; a
// mode that verifies the certificate is not saved without a CA file that exists.
class TstNetConfig : public QObject
{
    Q_OBJECT

private slots:
    void savesModeAndCaByKeys_data();
    void savesModeAndCaByKeys();
    void verifyingModeNeedsAnExistingCaFile_data();
    void verifyingModeNeedsAnExistingCaFile();
    void browsePicksTheCaFile();
};

namespace {

void keys(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QTest::keyClick(w, key, mod);
}

QWidget *focused(QWidget &window)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : &window;
}

// Opens the window, active, as the user sees it.
void show(TfrmNetConfig &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

QString writeCa(const TestHome &home)
{
    // Typed by keys: QTest types ASCII only.
    const QString ca = home.path() + QStringLiteral("head office ca.crt");
    QFile f(ca);
    if (f.open(QIODevice::WriteOnly))
        f.write("-----BEGIN CERTIFICATE-----\n");
    return ca;
}

} // namespace

void TstNetConfig::savesModeAndCaByKeys_data()
{
    QTest::addColumn<int>("downs"); // arrow presses from 自动 (Up when negative)
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("keepsCa");
    QTest::newRow("不加密") << -1 << QStringLiteral("disable") << false;
    QTest::newRow("自动（服务器支持时加密）") << 0 << QStringLiteral("prefer") << false;
    QTest::newRow("加密（不验证服务器）") << 1 << QStringLiteral("require") << false;
    QTest::newRow("加密并验证服务器证书") << 2 << QStringLiteral("verify-ca") << true;
    QTest::newRow("加密并验证服务器证书和主机名") << 3 << QStringLiteral("verify-full") << true;
}

void TstNetConfig::savesModeAndCaByKeys()
{
    QFETCH(int, downs);
    QFETCH(QString, mode);
    QFETCH(bool, keepsCa);
    TestHome home;
    QVERIFY(SysSettings::createDefaultFile(appState().sysSetPath()));
    const QString ca = writeCa(home);
    ScriptedPrompter p;
    TfrmNetConfig w;
    show(w);
    auto *combo = w.findChild<QComboBox *>(QStringLiteral("cbSsl"));
    // An installation set up before the choice: encrypted when the server offers it.
    QCOMPARE(combo->currentText(), QStringLiteral("自动（服务器支持时加密）"));
    auto *edtCa = w.findChild<QLineEdit *>(QStringLiteral("edtCa"));
    QVERIFY(!edtCa->isEnabled());

    keys(focused(w), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), combo);
    for (int i = 0; i < downs; ++i)
        keys(combo, Qt::Key_Down);
    for (int i = 0; i > downs; --i)
        keys(combo, Qt::Key_Up);
    QCOMPARE(edtCa->isEnabled(), keepsCa);
    if (keepsCa) {
        keys(focused(w), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), edtCa);
        QTest::keyClicks(edtCa, ca);
    }
    keys(focused(w), Qt::Key_Y, Qt::AltModifier);
    // A button's mnemonic clicks it a moment later (animateClick).
    QTRY_COMPARE(p.lastText(), QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));

    const SysSettings::ServerConfig saved = SysSettings::readServerConfig(appState().sysSetPath());
    QCOMPARE(saved.sslMode, mode);
    if (keepsCa)
        QCOMPARE(saved.sslRootCert, ca);

    // Opened again, the window shows what was saved.
    TfrmNetConfig again;
    QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("cbSsl"))->currentIndex(), downs + 1);
}

void TstNetConfig::verifyingModeNeedsAnExistingCaFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << QString()
                          << QStringLiteral("“加密并验证服务器证书和主机名”需要总部服务器的 CA 证书文件，请选择该文件。");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/ca.crt")
                             << QStringLiteral("CA 证书文件“/nonexistent/ca.crt”不存在。");
}

void TstNetConfig::verifyingModeNeedsAnExistingCaFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TestHome home;
    QVERIFY(SysSettings::createDefaultFile(appState().sysSetPath()));
    ScriptedPrompter p;
    TfrmNetConfig w;
    show(w);
    keys(focused(w), Qt::Key_S, Qt::AltModifier);
    for (int i = 0; i < 3; ++i)
        keys(QApplication::focusWidget(), Qt::Key_Down);
    keys(focused(w), Qt::Key_A, Qt::AltModifier);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    keys(focused(w), Qt::Key_Y, Qt::AltModifier);
    QTRY_COMPARE(p.lastText(), message);
    QCOMPARE(QApplication::focusWidget(), w.findChild<QLineEdit *>(QStringLiteral("edtCa")));
    // Refused: the file keeps what it had (the default).
    QCOMPARE(SysSettings::readServerConfig(appState().sysSetPath()).sslMode,
             QStringLiteral("prefer"));
}

void TstNetConfig::browsePicksTheCaFile()
{
    TestHome home;
    QVERIFY(SysSettings::createDefaultFile(appState().sysSetPath()));
    const QString ca = writeCa(home);
    ScriptedPrompter p;
    p.files << ca;
    TfrmNetConfig w;
    show(w);
    keys(focused(w), Qt::Key_S, Qt::AltModifier);
    keys(QApplication::focusWidget(), Qt::Key_Down);
    keys(QApplication::focusWidget(), Qt::Key_Down);
    keys(focused(w), Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(w.findChild<QLineEdit *>(QStringLiteral("edtCa"))->text(), ca);
    keys(focused(w), Qt::Key_Y, Qt::AltModifier);
    QTRY_COMPARE(p.lastText(), QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    const SysSettings::ServerConfig saved = SysSettings::readServerConfig(appState().sysSetPath());
    QCOMPARE(saved.sslMode, QStringLiteral("verify-ca"));
    QCOMPARE(saved.sslRootCert, ca);
}

QTEST_MAIN(TstNetConfig)
#include "tst_netconfig.moc"
