/*
 * Shows a one-page getting-started guide with a "不再显示" box. However the dialog closes, done() runs
 * and, if the box is ticked, records both in appState and in the system settings file that the tip
 * was seen. The help button records it regardless of the box before opening the help page.
 */
#include "tfrmhelptip.h"

#include "ui/app/helpwindow.h"
#include "core/app/appstate.h"
#include "core/app/syssettings.h"
#include "ui/common/formhelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmHelpTip::TfrmHelpTip(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHelpTip"));
    setWindowTitle(QStringLiteral("如何使用"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(
        QStringLiteral("<b>欢迎使用Mirelo服装进销存！</b><br><br>"
                       "第一次使用时，请按以下顺序准备资料：<ol>"
                       "<li>【基础资料】中建立仓库、颜色、尺码和商品分类；</li>"
                       "<li>建立商品资料，为每个款式选择颜色和尺码，系统自动生成条码；</li>"
                       "<li>建立客户、供应商和公司职员；</li>"
                       "<li>【进销管理】中录入采购入库单，审核后商品进入库存；</li>"
                       "<li>销售出库单或【前台管理】的收银系统卖出商品；</li>"
                       "<li>【报表中心】查看销售和利润，【财务管理】管理应收应付。</li></ol>"
                       "演示账套“默认账套”中已有一些示例资料，可以先练习。"),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_noMore = new QCheckBox(QStringLiteral("不再显示"), this);
    m_noMore->setObjectName(QStringLiteral("cbxNoMore"));
    layout->addWidget(m_noMore);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *help = new QPushButton(QStringLiteral("打开帮助文件(&H)"), this);
    help->setObjectName(QStringLiteral("btnHelp"));
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(help);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The help button records the tip as seen even when the box is unticked, then opens the help
    // and accepts. accept() in turn reaches done(), which may record it again.
    connect(help, &QPushButton::clicked, this, [this] {
        rememberShown();
        ShowHelp(this, GettingStartedPage);
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 360);
    FormHelpers::centre(this);
}

void TfrmHelpTip::rememberShown()
{
    // The in-memory flag and the settings file are set together, so the running session and later
    // starts agree.
    appState().HelpTip = 1;
    SysSettings::writeSysSet(appState().sysSetPath(), QStringLiteral("HelpTip"),
                             QStringLiteral("1"));
}

void TfrmHelpTip::done(int r)
{
    // done() is reached through accept and reject alike, so the close button, the help button,
    // Escape and the window's close box all honour the box.
    if (m_noMore->isChecked())
        rememberShown();
    QDialog::done(r);
}
