/*
 * Settings dialog for the front-desk till, with two tabs. The general page holds the title,
 * colours, drawer port, baud and command, default warehouse, till code and shifts. The receipt
 * page holds the receipt route, paper, printer link and address, customer display and a sample
 * preview. The constructor builds both pages, fills the warehouse list, then load copies the saved
 * PosSettings into the widgets. current reads the widgets back into a PosSettings, which preview,
 * test print, drawer test and save all use, so they act on what is on screen, not on the saved
 * file.
 */
#include "tfrmpossysset.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/masterdata/warehouses.h"
#include "ui/common/prompter.h"
#include "ui/pos/drawerport.h"
#include "ui/pos/receiptprinter.h"
#include "ui/pos/tfrmpaymethods.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The colours offered, as their RGB integers (0x00BBGGRR, the way the settings file keeps them).
struct NamedColor
{
    const char *name;
    int rgb;
};
// The order here is the order the colour boxes list.
constexpr NamedColor Colors[] = {
    {"黑色", 0x000000}, {"栗色", 0x000080}, {"绿色", 0x008000}, {"橄榄色", 0x008080},
    {"深蓝", 0x800000}, {"紫色", 0x800080}, {"蓝绿", 0x808000}, {"灰色", 0x808080},
    {"银色", 0xC0C0C0}, {"红色", 0x0000FF}, {"亮绿", 0x00FF00}, {"黄色", 0x00FFFF},
    {"蓝色", 0xFF0000}, {"紫红", 0xFF00FF}, {"青色", 0xFFFF00}, {"白色", 0xFFFFFF},
    {"米色", 0xF0FBFF}, {"浅灰", 0xF0F0F0},
};

QComboBox *colorBox(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    for (const NamedColor &n : Colors) {
        // The low byte is red, so 0x0000FF becomes QColor(255, 0, 0) and 0xFF0000 becomes
        // QColor(0, 0, 255). The integer itself is the item data, so currentData returns it
        // unchanged.
        const QColor qc(n.rgb & 0xFF, (n.rgb >> 8) & 0xFF, (n.rgb >> 16) & 0xFF);
        QPixmap swatch(16, 16);
        swatch.fill(qc);
        c->addItem(QIcon(swatch), QString::fromUtf8(n.name), n.rgb);
    }
    return c;
}

void selectColor(QComboBox *c, int rgb)
{
    // A value not in the list is added as a custom item and selected, so it survives a load and
    // save. For example, 0x123456 shows as "自定义 1193046".
    int i = c->findData(rgb);
    if (i < 0) {
        c->addItem(QStringLiteral("自定义 %1").arg(rgb), rgb);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

QComboBox *choiceBox(QWidget *parent, const QString &name, const QStringList &items, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

void selectText(QComboBox *c, const QString &text)
{
    // The order of cases is exact match, then typed text on an editable box, then an added item on
    // a fixed box. An empty value on a fixed box leaves nothing selected, and its currentText
    // reads back empty.
    const int i = c->findText(text);
    if (i >= 0) {
        c->setCurrentIndex(i);
    } else if (c->isEditable()) {
        c->setEditText(text);
    } else if (!text.isEmpty()) {
        c->addItem(text);
        c->setCurrentIndex(c->count() - 1);
    } else {
        c->setCurrentIndex(-1);
    }
}

} // namespace

// The settings path comes from the application state when the dialog is built, and load and save
// both use it.
TfrmPosSysSet::TfrmPosSysSet(Services &services, QWidget *parent) : QDialog(parent), WithServices(services), FstrAppPath(appState().AppPath)
{
    setObjectName(QStringLiteral("frmPosSysSet"));
    setWindowTitle(QStringLiteral("前台参数设置"));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    auto *form = new QFormLayout(page);
    edtTitle = new QLineEdit(page);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    cbbBGColor = colorBox(page, QStringLiteral("cbbBGColor"));
    cbbFontColor = colorBox(page, QStringLiteral("cbbFontColor"));
    btnPrint = new QCheckBox(QStringLiteral("打印小票"), page);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrview = new QCheckBox(QStringLiteral("不预览直接打印"), page);
    btnPrview->setObjectName(QStringLiteral("btnPrview"));
    QStringList ports;
    // The drawer port list is LPT1 to LPT4 then COM1 to COM6, and the box is editable.
    for (int i = 1; i <= 4; ++i)
        ports << QStringLiteral("LPT%1").arg(i);
    for (int i = 1; i <= 6; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    // Other COM ports and device paths (/dev/usb/lp0) can be typed; they are checked on use.
    cbbPort = choiceBox(page, QStringLiteral("cbbPort"), ports, true);
    // The baud box is fixed; a saved rate outside this list is added by selectText when loading.
    cbbBand = choiceBox(page, QStringLiteral("cbbBand"),
                        {QStringLiteral("1800"), QStringLiteral("4800"), QStringLiteral("9600"),
                         QStringLiteral("19200")}, false);
    cbbCmd = choiceBox(page, QStringLiteral("cbbCmd"),
                       {QStringLiteral("chr(27)+'p'+chr(7)"),
                        QStringLiteral("Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)"),
                        QStringLiteral("Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)"),
                        QStringLiteral("Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)"),
                        QStringLiteral("Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)"),
                        QStringLiteral("Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)"),
                        QStringLiteral("Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)")}, true);
    // Empty here; fillStocks fills it before load picks the saved warehouse.
    cbbStock = choiceBox(page, QStringLiteral("cbbStock"), {}, false);
    form->addRow(QStringLiteral("前台显示标题"), edtTitle);
    form->addRow(QStringLiteral("背景颜色"), cbbBGColor);
    form->addRow(QStringLiteral("字体颜色"), cbbFontColor);
    form->addRow(QString(), btnPrint);
    form->addRow(QString(), btnPrview);
    form->addRow(QStringLiteral("连接端口 "), cbbPort);
    form->addRow(QStringLiteral("波特率 "), cbbBand);
    form->addRow(QStringLiteral("钱箱指令"), cbbCmd);
    form->addRow(QStringLiteral("默认出货仓 "), cbbStock);
    edtTillCode = new QLineEdit(page);
    edtTillCode->setObjectName(QStringLiteral("edtTillCode"));
    // The till code is limited to 40 characters, and an empty code is replaced by the default in
    // current.
    edtTillCode->setMaxLength(40);
    form->addRow(QStringLiteral("收银机编号"), edtTillCode);
    chkShifts = new QCheckBox(QStringLiteral("启用交班（开班备用金、存取现金、交班点款）(&J)"), page);
    chkShifts->setObjectName(QStringLiteral("chkShifts"));
    form->addRow(QString(), chkShifts);
    tabs->addTab(page, QStringLiteral("常规设置"));

    auto *receiptPage = new QWidget(tabs);
    // This layout has no parent; it joins the page through receiptRow below.
    auto *receiptForm = new QFormLayout;
    cbbReceiptRoute = choiceBox(receiptPage, QStringLiteral("cbbReceiptRoute"),
                                {QStringLiteral("模板打印（报表模板，A4/激光/普通打印机）"),
                                 QStringLiteral("小票打印机（ESC/POS 热敏打印机）")}, false);
    cbbPaper = choiceBox(receiptPage, QStringLiteral("cbbPaper"),
                         {QStringLiteral("58mm（每行32列）"), QStringLiteral("80mm（每行48列）")}, false);
    cbbPrinterLink = choiceBox(receiptPage, QStringLiteral("cbbPrinterLink"),
                               {QStringLiteral("设备文件（USB/并口）"), QStringLiteral("网络打印机"),
                                QStringLiteral("串口")}, false);
    edtPrinterDevice = new QLineEdit(receiptPage);
    edtPrinterDevice->setObjectName(QStringLiteral("edtPrinterDevice"));
    edtPrinterDevice->setPlaceholderText(QStringLiteral("/dev/usb/lp0 或 LPT1"));
    edtPrinterHost = new QLineEdit(receiptPage);
    edtPrinterHost->setObjectName(QStringLiteral("edtPrinterHost"));
    edtPrinterHost->setPlaceholderText(QStringLiteral("192.168.1.100:9100"));
    QStringList comPorts;
    for (int i = 1; i <= 6; ++i)
        comPorts << QStringLiteral("COM%1").arg(i);
    const QStringList bauds{QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("115200")};
    // The printer's COM box is editable like the drawer's, while its baud box is fixed.
    cbbPrinterCom = choiceBox(receiptPage, QStringLiteral("cbbPrinterCom"), comPorts, true);
    cbbPrinterBaud = choiceBox(receiptPage, QStringLiteral("cbbPrinterBaud"), bauds, false);
    chkPrinterDrawer = new QCheckBox(QStringLiteral("结帐时通过打印机打开钱箱(&K)"), receiptPage);
    chkPrinterDrawer->setObjectName(QStringLiteral("chkPrinterDrawer"));
    // No display by default; a COM port or a serial device path can be typed.
    cbbDisplayPort = choiceBox(receiptPage, QStringLiteral("cbbDisplayPort"),
                               QStringList{QString()} + comPorts, true);
    cbbDisplayPort->lineEdit()->setPlaceholderText(QStringLiteral("不使用客显"));
    cbbDisplayBaud = choiceBox(receiptPage, QStringLiteral("cbbDisplayBaud"), bauds, false);
    receiptForm->addRow(QStringLiteral("小票方式(&R)"), cbbReceiptRoute);
    receiptForm->addRow(QStringLiteral("纸宽(&W)"), cbbPaper);
    receiptForm->addRow(QStringLiteral("打印机连接(&L)"), cbbPrinterLink);
    receiptForm->addRow(QStringLiteral("设备文件(&D)"), edtPrinterDevice);
    receiptForm->addRow(QStringLiteral("网络打印机 主机:端口(&H)"), edtPrinterHost);
    receiptForm->addRow(QStringLiteral("打印机串口(&P)"), cbbPrinterCom);
    receiptForm->addRow(QStringLiteral("打印机波特率(&B)"), cbbPrinterBaud);
    receiptForm->addRow(QString(), chkPrinterDrawer);
    receiptForm->addRow(QStringLiteral("客显串口(&X)"), cbbDisplayPort);
    receiptForm->addRow(QStringLiteral("客显波特率(&Y)"), cbbDisplayBaud);
    // Beside the boxes: the sample receipt at the chosen paper width, and its test print.
    auto *previewColumn = new QVBoxLayout;
    txtPreview = new QTextEdit(receiptPage);
    txtPreview->setObjectName(QStringLiteral("txtPreview"));
    txtPreview->setReadOnly(true);
    txtPreview->setLineWrapMode(QTextEdit::NoWrap);
    txtPreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // 48 columns (80 mm paper), the frame and the scroll bar.
    txtPreview->setMinimumWidth(txtPreview->fontMetrics().horizontalAdvance(QString(48 + 6, QLatin1Char('0'))));
    auto *previewLabel = new QLabel(QStringLiteral("小票预览(&V)"), receiptPage);
    previewLabel->setBuddy(txtPreview);
    btnTestPrint = new QPushButton(QStringLiteral("测试打印(&T)"), receiptPage);
    btnTestPrint->setObjectName(QStringLiteral("btnTestPrint"));
    // Without auto-default, pressing Enter in a field does not send a test receipt.
    btnTestPrint->setAutoDefault(false);
    previewColumn->addWidget(previewLabel);
    previewColumn->addWidget(txtPreview, 1);
    previewColumn->addWidget(btnTestPrint);
    auto *receiptRow = new QHBoxLayout(receiptPage);
    receiptRow->addLayout(receiptForm);
    receiptRow->addLayout(previewColumn, 1);
    tabs->addTab(receiptPage, QStringLiteral("小票与客显"));
    // A route or link change re-enables the boxes, and that call also redraws the preview. A paper
    // change only redraws the preview.
    connect(cbbReceiptRoute, &QComboBox::currentIndexChanged, this, &TfrmPosSysSet::enableReceiptBoxes);
    connect(cbbPrinterLink, &QComboBox::currentIndexChanged, this, &TfrmPosSysSet::enableReceiptBoxes);
    connect(cbbPaper, &QComboBox::currentIndexChanged, this, &TfrmPosSysSet::showPreview);
    connect(btnTestPrint, &QPushButton::clicked, this, &TfrmPosSysSet::testPrint);
    layout->addWidget(tabs);
    auto *box = new QDialogButtonBox(this);
    QPushButton *test = box->addButton(QStringLiteral("测试钱箱"), QDialogButtonBox::ActionRole);
    test->setObjectName(QStringLiteral("BitBtn1"));
    btnPayMethods = box->addButton(QStringLiteral("付款方式(&M)…"), QDialogButtonBox::ActionRole);
    btnPayMethods->setObjectName(QStringLiteral("btnPayMethods"));
    QPushButton *yes = box->addButton(QStringLiteral("保存(&S)"), QDialogButtonBox::AcceptRole);
    yes->setObjectName(QStringLiteral("btnYes"));
    QPushButton *no = box->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    no->setObjectName(QStringLiteral("btnNo"));
    // No button is auto-default, so Enter in a field neither saves, cancels nor opens the drawer.
    for (QPushButton *b : {test, btnPayMethods, yes, no})
        b->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this, &TfrmPosSysSet::testDrawer);
    connect(btnPayMethods, &QPushButton::clicked, this, &TfrmPosSysSet::openPayMethods);
    // Saving does not close the dialog; only Cancel does.
    connect(yes, &QPushButton::clicked, this, &TfrmPosSysSet::btnYesClick);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(box);
    // The warehouses must be in the list before load. Otherwise the saved warehouse would be added
    // to the fixed box as an extra item.
    fillStocks();
    load();
}

void TfrmPosSysSet::fillStocks()
{
    cbbStock->clear();
    try {
        // On a database error the list stays empty, and load then adds the saved warehouse as the
        // only item.
        cbbStock->addItems(Warehouses::entries(session().db()));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取仓库失败：") + e.text());
    }
}

void TfrmPosSysSet::load()
{
    // dialogDefaults fill what the file lacks. A problem is shown as a warning, but the values are
    // still loaded.
    const PosSettings s = PosSettings::load(FstrAppPath, PosSettings::dialogDefaults());
    if (!s.problem.isEmpty())
        ShowWarning(s.problem);
    edtTitle->setText(s.title.trimmed());
    selectColor(cbbBGColor, s.bgColor);
    selectColor(cbbFontColor, s.fontColor);
    btnPrint->setChecked(s.print);
    btnPrview->setChecked(s.printDirect);
    selectText(cbbPort, s.port);
    selectText(cbbBand, s.baud);
    selectText(cbbCmd, s.command);
    selectText(cbbStock, s.stock);
    edtTillCode->setText(s.tillCode);
    chkShifts->setChecked(s.useShifts);
    // The index is the enum's integer. current maps back 1 to EscPos and anything else to
    // Template, so the enum values must match the combo order.
    cbbReceiptRoute->setCurrentIndex(int(s.receiptRoute));
    // Only 80 picks the second entry; any other stored width shows as 58 mm.
    cbbPaper->setCurrentIndex(s.paperWidth == 80 ? 1 : 0);
    // Same rule as the route: current reads 1 as Network, 2 as Serial, anything else as Device.
    cbbPrinterLink->setCurrentIndex(int(s.printerLink));
    edtPrinterDevice->setText(s.printerDevice);
    edtPrinterHost->setText(s.printerHost);
    selectText(cbbPrinterCom, s.printerCom);
    selectText(cbbPrinterBaud, s.printerBaud);
    chkPrinterDrawer->setChecked(s.drawerViaPrinter);
    selectText(cbbDisplayPort, s.displayPort);
    selectText(cbbDisplayBaud, s.displayBaud);
    // Called explicitly because setCurrentIndex emits no change signal when the index is already
    // the loaded one.
    enableReceiptBoxes();
}

void TfrmPosSysSet::enableReceiptBoxes()
{
    // Only what the chosen route and link use can be changed; the rest keeps its values.
    const bool escPos = cbbReceiptRoute->currentIndex() == int(PosSettings::ReceiptRoute::EscPos);
    const int link = cbbPrinterLink->currentIndex();
    cbbPaper->setEnabled(escPos);
    cbbPrinterLink->setEnabled(escPos);
    chkPrinterDrawer->setEnabled(escPos);
    // The device, host and serial boxes are each enabled only for their own link, and all of them
    // only for the ESC/POS route.
    edtPrinterDevice->setEnabled(escPos && link == int(PosSettings::PrinterLink::Device));
    edtPrinterHost->setEnabled(escPos && link == int(PosSettings::PrinterLink::Network));
    cbbPrinterCom->setEnabled(escPos && link == int(PosSettings::PrinterLink::Serial));
    cbbPrinterBaud->setEnabled(escPos && link == int(PosSettings::PrinterLink::Serial));
    btnTestPrint->setEnabled(escPos);
    showPreview();
}

void TfrmPosSysSet::showPreview()
{
    // The preview is built from the widgets, not the file, so unsaved choices show at once.
    const PosSettings s = current();
    txtPreview->clear();
    if (s.receiptRoute != PosSettings::ReceiptRoute::EscPos) {
        txtPreview->setPlainText(QStringLiteral("模板打印方式按报表模板打印小票，\n请在收银界面按【设计小票 F9】查看。"));
        return;
    }
    const QByteArray bytes = ReceiptPrinter::sampleBytes(s, session().state(), QDateTime::currentDateTime());
    QTextCursor at(txtPreview->document());
    bool first = true;
    // The sample bytes are decoded into lines at receiptColumns width. Each line becomes its own
    // block, bold or normal as decoded, and the first flag avoids an empty leading block.
    for (const EscPos::Line &l : EscPos::paper(EscPos::decode(bytes), s.receiptColumns())) {
        if (!first)
            at.insertBlock();
        first = false;
        QTextCharFormat f;
        f.setFontWeight(l.bold ? QFont::Bold : QFont::Normal);
        at.insertText(l.text, f);
    }
    // After filling, the view returns to the top of the receipt.
    txtPreview->moveCursor(QTextCursor::Start);
}

void TfrmPosSysSet::testPrint()
{
    const PosSettings s = current();
    // The template route has no direct printer to test, so focus moves to the route box.
    if (s.receiptRoute != PosSettings::ReceiptRoute::EscPos) {
        ShowWarning(QStringLiteral("测试打印用于小票打印机，请先把小票方式选为“小票打印机”。"));
        cbbReceiptRoute->setFocus();
        return;
    }
    QString error;
    // The sample goes through whatever link the page currently shows, and send fills error when it
    // fails.
    if (ReceiptPrinter::send(s, ReceiptPrinter::sampleBytes(s, session().state(), QDateTime::currentDateTime()),
                             &error))
        ShowInfo(QStringLiteral("测试小票已发送，请检查打印机是否打印清楚并切纸。"));
    else
        ShowWarning(QStringLiteral("测试小票没有打印出来。\n%1\n请检查打印机和本页的连接设置。").arg(error));
}

void TfrmPosSysSet::openPayMethods()
{
    TfrmPayMethods methods(services(), this);
    methods.exec();
}

PosSettings TfrmPosSysSet::current() const
{
    PosSettings s;
    s.title = edtTitle->text().trimmed();
    s.bgColor = cbbBGColor->currentData().toInt();
    s.fontColor = cbbFontColor->currentData().toInt();
    s.print = btnPrint->isChecked();
    s.printDirect = btnPrview->isChecked();
    s.port = cbbPort->currentText().trimmed();
    s.baud = cbbBand->currentText().trimmed();
    s.command = cbbCmd->currentText().trimmed();
    s.stock = cbbStock->currentText();
    // An empty or blank till code becomes PosSettings::defaultTillCode.
    s.tillCode = edtTillCode->text().trimmed().isEmpty() ? PosSettings::defaultTillCode() : edtTillCode->text().trimmed();
    s.useShifts = chkShifts->isChecked();
    s.receiptRoute = cbbReceiptRoute->currentIndex() == 1 ? PosSettings::ReceiptRoute::EscPos
                                                          : PosSettings::ReceiptRoute::Template;
    // The paper width is stored in millimetres, 80 or 58, not as the combo index.
    s.paperWidth = cbbPaper->currentIndex() == 1 ? 80 : 58;
    const int link = cbbPrinterLink->currentIndex();
    s.printerLink = link == 1   ? PosSettings::PrinterLink::Network
                    : link == 2 ? PosSettings::PrinterLink::Serial
                                : PosSettings::PrinterLink::Device;
    s.printerDevice = edtPrinterDevice->text().trimmed();
    s.printerHost = edtPrinterHost->text().trimmed();
    s.printerCom = cbbPrinterCom->currentText().trimmed();
    s.printerBaud = cbbPrinterBaud->currentText().trimmed();
    s.drawerViaPrinter = chkPrinterDrawer->isChecked();
    s.displayPort = cbbDisplayPort->currentText().trimmed();
    s.displayBaud = cbbDisplayBaud->currentText().trimmed();
    return s;
}

void TfrmPosSysSet::btnYesClick()
{
    QString error;
    // A failed save shows save's own error text, and the dialog stays open with the edits.
    if (!current().save(FstrAppPath, &error)) {
        ShowError(QStringLiteral("保存失败：") + error);
        return;
    }
    ShowInfo(QStringLiteral("保存成功。"));
}

void TfrmPosSysSet::testDrawer()
{
    const PosSettings s = current();
    // Checks run in order: port, then baud, then command, and focus goes to the first missing box.
    if (s.port.isEmpty()) {
        ShowWarning(QStringLiteral("请选择端口。"));
        cbbPort->setFocus();
        return;
    }
    // A baud rate is required only when the port name contains COM in any case, so LPT ports and
    // device paths need none.
    if (s.port.contains(QLatin1String("COM"), Qt::CaseInsensitive) && s.baud.isEmpty()) {
        ShowWarning(QStringLiteral("请选择波特率。"));
        cbbBand->setFocus();
        return;
    }
    if (s.command.isEmpty()) {
        ShowWarning(QStringLiteral("请选择开钱箱的命令。"));
        cbbCmd->setFocus();
        return;
    }
    QString error;
    // "sent": the bytes left for the port; whether the drawer opened only the cashier sees.
    if (DrawerPort::send(s.port, s.baud, s.command, &error))
        ShowInfo(QStringLiteral("钱箱指令已发送，请检查钱箱是否打开。"));
    else
        ShowWarning(QStringLiteral("钱箱打开失败。") + error);
}
