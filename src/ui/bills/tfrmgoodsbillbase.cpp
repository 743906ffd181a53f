#include "tfrmgoodsbillbase.h"

#include "core/app/appstate.h"
#include "core/bills/stockposting.h"
#include "core/util/routines.h"
#include "ui/common/services.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "ui/common/datafill.h"
#include "ui/common/prompter.h"
#include "ui/printing/tfrmprintbarcode.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TfrmGoodsBillBase::TfrmGoodsBillBase(Services &services, BillKind kind, QWidget *parent) : TfrmBillBase(services, kind, parent) {}

void TfrmGoodsBillBase::makeSelectGoodsButton()
{
    m_btnSelectSP = new QPushButton(QStringLiteral("选择商品(&G)"), this);
    m_btnSelectSP->setObjectName(QStringLiteral("btnSelectSP"));
    m_btnSelectSP->setAutoDefault(false);
}

void TfrmGoodsBillBase::makeScanPanel(bool enterAction)
{
    m_btnScan = new QCheckBox(QStringLiteral("使用扫描枪扫描条码"), this);
    m_btnScan->setObjectName(QStringLiteral("btnScan"));
    m_pnlSn = new QWidget(this);
    m_pnlSn->setObjectName(QStringLiteral("pnlSn"));
    auto *snLayout = new QHBoxLayout(m_pnlSn);
    snLayout->setContentsMargins(0, 0, 0, 0);
    snLayout->addWidget(new QLabel(QStringLiteral("条形码"), m_pnlSn));
    m_edtSn = makeEdit("edtSn", 50);
    if (enterAction)
        m_edtSn->setProperty("enterAction", true);
    snLayout->addWidget(m_edtSn);
    // An unknown barcode is reported here, not in a box: the scanner's next Enter would
    // dismiss the box and lose that scan.
    m_lblSnError = new QLabel(m_pnlSn);
    m_lblSnError->setObjectName(QStringLiteral("lblSnError"));
    m_lblSnError->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold"));
    m_lblSnError->hide();
    snLayout->addWidget(m_lblSnError);
    m_pnlSn->hide();
    connect(m_btnScan, &QCheckBox::toggled, this, [this](bool on) {
        m_pnlSn->setVisible(on);
        if (on) {
            m_edtSn->selectAll();
            m_edtSn->setFocus();
        }
    });
    // The scan box is a tool, not part of the bill.
    m_edtSn->setProperty("tool", true);
    m_edtSn->installEventFilter(this);
}

void TfrmGoodsBillBase::showUnknownScans()
{
    if (!m_lblSnError)
        return;
    QStringList shown;
    for (const QString &code : std::as_const(m_unknownScans))
        shown << QStringLiteral("［%1］").arg(code);
    m_lblSnError->setText(QStringLiteral("系统找不到该商品条码，请重新扫描：") + shown.join(QString()));
    m_lblSnError->setToolTip(m_unknownScans.join(QLatin1Char('\n')));
    m_lblSnError->setVisible(!m_unknownScans.isEmpty());
}

void TfrmGoodsBillBase::forgetUnknownScans()
{
    m_unknownScans.clear();
    showUnknownScans();
    // The last bill's last scan may still stand in the box (selected, but the selection goes
    // with the focus): the first scan of the new bill would be typed after it.
    if (m_edtSn)
        m_edtSn->clear();
}

std::optional<BillStore::Bill> TfrmGoodsBillBase::fetchBill(const QString &code)
{
    try {
        return BillStore::load(session().db(), m_kind, code);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("打开窗体失败。") + e.text());
        return std::nullopt;
    }
}

BillStore::Header TfrmGoodsBillBase::headerStart() const
{
    BillStore::Header h;
    h.code = edtCode()->text().trimmed();
    h.date = m_dDate->date();
    const Employees::Handler man = employee();
    h.man = man.name;
    h.manCode = man.code;
    return h;
}

bool TfrmGoodsBillBase::goodsPickable()
{
    if (m_opt == TOpType::otView)
        return false;
    try {
        if (!session().data().CheckSp()) {
            if (!AskYesNo(QStringLiteral("系统还没有商品资料，是否现在添加一条商品资料？")))
                return false;
            services().addRecord(AddEditor::Sp);
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    return true;
}

void TfrmGoodsBillBase::pickLine()
{
    if (!goodsPickable())
        return;
    const bool recorded = lines().columnOf(LineField::Recorded) >= 0;
    if (recorded && TextBefore(m_cbbStock->currentText(), QStringLiteral(")")).trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择待盘点的仓库。"));
        m_cbbStock->showPopup();
        return;
    }
    if (!services().pickers.goods)
        return;
    const std::optional<GoodsPick> pick = services().pickers.goods(this, info().pickerPrice);
    if (!pick)
        return;
    const int first = std::max(0, m_grid->currentRow());
    int row = first;
    const QString price = BillLines::presetPrice(info().linePrice, *pick).shortString();
    try {
        for (const GoodsPickLine &v : pick->lines) {
            putGoods(row, pick->code.trimmed(), pick->name.trimmed(), v.color.trimmed(), v.size.trimmed(),
                     pick->kg.trimmed(), pick->dw.trimmed(), v.quantityText(), price);
            if (recorded) {
                // The count is typed by the operator; the picker's quantity is not a count.
                setCell(row, lines().columnOf(LineField::Counted), QString());
                setCell(row, lines().columnOf(LineField::Difference), QString());
                setCell(row, lines().columnOf(LineField::Recorded),
                        recordedQuantity(pick->code, v.color, v.size).shortString());
            }
            ++row;
        }
    } catch (const DbError &e) {
        ShowError(e.text());
    }
    recompute();
    m_grid->setCurrentCell(first, lines().columnOf(recorded ? LineField::Counted : LineField::Quantity));
    m_grid->setFocus();
}

Money TfrmGoodsBillBase::recordedQuantity(const QString &code, const QString &color, const QString &size) const
{
    const int warehouse = TextBefore(m_cbbStock->currentText(), QStringLiteral(")")).trimmed().toInt();
    return StockPosting::onHand(session().db(), warehouse, code, color, size);
}

void TfrmGoodsBillBase::fillListsWith(const std::function<int()> &readLists)
{
    if (readLists() != 0 || m_opt == TOpType::otView)
        return;
    ShowInfo(QStringLiteral("您还没有添加过货品仓库记录，现在就添加吧！"));
    services().addRecord(AddEditor::Stock);
    readLists();
}

QString TfrmGoodsBillBase::storeGoods(const BillStore::Header &header, bool asChange)
{
    const QSqlDatabase db = session().db();
    if (!asChange)
        return BillStore::saveNew(db, m_kind, header, lines().goodsLines(), appState().CurUserName);
    BillStore::saveChange(db, m_kind, header, lines().goodsLines(), appState().CurUserName);
    return edtCode()->text().trimmed();
}

void TfrmGoodsBillBase::putGoods(int row, const QString &code, const QString &name,
                                 const QString &color, const QString &size, const QString &kg,
                                 const QString &dw, const QString &qty, const QString &price)
{
    if (row >= m_grid->rowCount())
        mmAddRowClick(); // every line is in use: the grid grows
    const BillDocument &doc = lines();
    m_lines->setCell(row, doc.columnOf(LineField::Key), code);
    m_lines->setCell(row, doc.columnOf(LineField::Name), name);
    m_lines->setCell(row, doc.columnOf(LineField::Color), color);
    m_lines->setCell(row, doc.columnOf(LineField::Size), size);
    m_lines->setCell(row, doc.columnOf(LineField::Spec), kg);
    m_lines->setCell(row, doc.columnOf(LineField::Unit), dw);
    m_lines->setCell(row, doc.columnOf(LineField::Quantity), qty);
    m_lines->setCell(row, doc.columnOf(LineField::Price), price);
    m_lines->setCell(row, doc.columnOf(LineField::Discount), m_discount.shortString());
}

bool TfrmGoodsBillBase::scanning() const
{
    return m_btnScan && m_btnScan->isChecked();
}

bool TfrmGoodsBillBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && m_edtSn && watched == m_edtSn) {
        // The last scan stays in the box, selected, so the next scan replaces it; a click
        // into the box would put the cursor after it and the next scan would be appended.
        // Selected once the click is handled.
        QTimer::singleShot(0, m_edtSn, [edit = m_edtSn] { edit->selectAll(); });
    }
    if (event->type() == QEvent::KeyPress && m_edtSn && watched == m_edtSn) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            FillSpToGrid_SN(m_edtSn->text());
            m_edtSn->selectAll();
            m_edtSn->setFocus();
            return true;
        }
        // Alt with a letter is a button's shortcut (保存, 审核, 新增), never a character of a
        // barcode: where that button is greyed the letter would be typed here, in front of
        // the next scan, and that scan would not be found.
        if ((key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier)
            && !key->text().isEmpty())
            return true;
    }
    return TfrmBillBase::eventFilter(watched, event);
}

QList<QWidget *> TfrmGoodsBillBase::scanTools() const
{
    return {m_btnSelectSP, m_btnScan, m_edtSn};
}

void TfrmGoodsBillBase::showLines(const QList<BillStore::Line> &lines)
{
    m_lines->setFormats(lineFormats());
    m_lines->setGoodsLines(lines);
    m_grid->setCurrentCell(0, KeyColumn);
}

void TfrmGoodsBillBase::FillSpToGrid_SN(const QString &raw)
{
    const QString sn = raw.trimmed();
    if (sn.isEmpty() || !takesBarcodes())
        return;
    std::optional<BillLines::GoodsHit> hit;
    try {
        hit = BillLines::byBarcode(session().db(), sn);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (!hit) {
        if (scanning()) {
            // Every unknown code stays listed until the next bill: a good scan after it must
            // not wipe the only trace of a piece that is not on the bill.
            m_unknownScans << sn;
            showUnknownScans();
            QApplication::beep();
        } else {
            ShowWarning(QStringLiteral("系统找不到该商品条码，请重新扫描。"));
        }
        m_edtSn->selectAll();
        m_edtSn->setFocus();
        return;
    }
    // The same variant again: one more of it.
    int row = lines().rowOfVariant(hit->spCode, hit->color, hit->size);
    const int qty = lines().columnOf(LineField::Quantity);
    if (row >= 0) {
        setCell(row, qty, (parsed(cell(row, qty)) + Money::fromInt(1)).shortString());
    } else {
        row = lines().firstFreeRow();
        putGoods(row, hit->spCode, hit->spName, hit->color, hit->size, hit->kg, hit->dw,
                 QStringLiteral("1"), BillLines::presetPrice(info().linePrice, *hit).shortString());
        m_lines->usedForScan(row);
    }
    recomputeRow(row);
    m_grid->scrollTo(m_grid->cellIndex(row, ColSpCode));
}

void TfrmGoodsBillBase::btnPrintBarCodeClick()
{
    // Every line in use must be complete, as for saving; then one label row per line with
    // the line's quantity.
    const BillDocument &doc = lines();
    QList<LabelRows::BillLine> labels;
    bool complete = true;
    for (int r = 0; r < doc.rowCount() && complete; ++r) {
        if (!doc.inUse(r))
            continue;
        Money quantity;
        complete = doc.complete(r) && Money::parseStrict(doc.cell(r, LineField::Quantity), &quantity);
        labels << LabelRows::BillLine{doc.cell(r, LineField::Key), doc.cell(r, LineField::Name),
                                      doc.cell(r, LineField::Spec), doc.cell(r, LineField::Color),
                                      doc.cell(r, LineField::Size), quantity.toDouble()};
    }
    if (!complete || labels.isEmpty()) {
        ShowWarning(QStringLiteral("商品信息没有填写完整，不能打印条码，请填写完整。"));
        return;
    }
    QList<LabelRow> rows;
    try {
        rows = LabelRows::fromBillLines(session().db(), labels);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    TfrmPrintBarCode::showLabels(services(), this, rows);
}
