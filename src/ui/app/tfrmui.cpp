/*
 * Draws the home page: paintEvent paints a gradient banner over the top BannerHeight pixels, and a
 * framed panel of sixteen shortcut buttons is placed by hand by centrePanel on each resize instead
 * of by a window layout. Each button calls TfrmMain::runCommand with its command, so this window
 * runs nothing itself. The "how to use" link opens the getting-started help page.
 */
#include "tfrmui.h"

#include "ui/app/helpwindow.h"
#include "core/app/appstate.h"
#include "core/app/menucatalog.h"
#include "ui/app/tfrmmain.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared by the painter and centrePanel, so the panel always starts at least 16 pixels below the
// banner.
constexpr int BannerHeight = 150;
}

// Sixteen entries laid out four per row give a four-by-four grid.
const TfrmUI::Shortcut TfrmUI::Shortcuts[16] = {
    {"客户,供应商", CommandId::MenuCustom},  {"职员资料", CommandId::MenuEmp},        {"仓库划分", CommandId::MenuCkInfo},
    {"银行帐户", CommandId::MenuBank},       {"颜色管理", CommandId::MenuColor},      {"尺码管理", CommandId::MenuSize},
    {"商品资料", CommandId::MenuSpInfo},     {"条码标签", CommandId::MenuPrintBarCode}, {"采购入库", CommandId::MenuCKJH},
    {"销售出库", CommandId::MenuSXCH},       {"查看库存", CommandId::MenuViewStock},  {"出入库明细", CommandId::MenuInOutDetail},
    {"应收款总账", CommandId::MenuYsSum},    {"应付款总账", CommandId::MenuYfSum},    {"销售明细", CommandId::MenuSXCHDetail},
    {"销售利润", CommandId::MenuSpSaleLR},
};

TfrmUI::TfrmUI(TfrmMain *main) : TfrmModuleWindow(main->services()), m_main(main)
{
    setObjectName(QStringLiteral("frmUI"));
    setWindowTitle(QStringLiteral("软件首页"));
    // The panel has no parent layout; only centrePanel sizes and moves it.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("pnlButtons"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_panel);
    auto *title = new QLabel(QStringLiteral("更多应用请从上面的菜单栏中选择"), m_panel);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    int i = 0;
    for (const Shortcut &s : Shortcuts) {
        auto *b = new QToolButton(m_panel);
        // The item returned by MenuCatalog::item is dereferenced, so each command here needs a
        // catalog entry.
        b->setObjectName(QStringLiteral("btn_")
                         + QString::fromLatin1(MenuCatalog::item(s.command)->component));
        b->setText(QString::fromUtf8(s.caption));
        b->setMinimumSize(120, 44);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const CommandId command = s.command;
        connect(b, &QToolButton::clicked, this, [this, command] { m_main->runCommand(command); });
        // Row i / 4, column i % 4: entry 9 goes to row 2, column 1.
        grid->addWidget(b, i / 4, i % 4);
        ++i;
    }
    layout->addLayout(grid);
    auto *howTo = new QLabel(QStringLiteral("<a href=\"help\">如何使用</a>"), m_panel);
    howTo->setObjectName(QStringLiteral("lblHowTo"));
    howTo->setAlignment(Qt::AlignRight);
    // The link's href is ignored; any activation opens the same help page.
    connect(howTo, &QLabel::linkActivated, this, [this] {
        ShowHelp(this, GettingStartedPage);
    });
    layout->addWidget(howTo);
    m_panel->adjustSize();
}

void TfrmUI::paintEvent(QPaintEvent *event)
{
    // The base window is painted first, then the banner over it.
    TfrmModuleWindow::paintEvent(event);
    QPainter p(this);
    QLinearGradient g(0, 0, width(), BannerHeight);
    g.setColorAt(0, QColor(32, 78, 140));
    g.setColorAt(1, QColor(96, 160, 210));
    p.fillRect(QRect(0, 0, width(), BannerHeight), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 2.4);
    f.setBold(true);
    p.setFont(f);
    // The title fills the upper two thirds of the banner (0 to 100 px), bottom-aligned; the
    // subtitle starts 6 px lower, at 106.
    p.drawText(QRect(32, 0, width() - 64, BannerHeight * 2 / 3), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Mirelo服装进销存"));
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 1.1);
    p.setFont(small);
    // The account set name is read again at each paint.
    p.drawText(QRect(34, BannerHeight * 2 / 3 + 6, width() - 64, BannerHeight / 3),
               Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("进货 · 销售 · 库存 · 收银 · 报表    当前帐套：")
                   + appState().AccountSetName);
}

void TfrmUI::resizeEvent(QResizeEvent *event)
{
    TfrmModuleWindow::resizeEvent(event);
    centrePanel();
}

void TfrmUI::centrePanel()
{
    // The panel is at least 560 px wide. In an 800×600 window with a 560×300 hint, top = 150 +
    // max(16, 75) = 225 and x = 120.
    const QSize size = m_panel->sizeHint().expandedTo(QSize(560, 0));
    m_panel->resize(size);
    // When the window is too short, top stays at 166 and the panel can run past the bottom edge.
    const int top = BannerHeight + qMax(16, (height() - BannerHeight - size.height()) / 2);
    m_panel->move((width() - size.width()) / 2, top);
}
