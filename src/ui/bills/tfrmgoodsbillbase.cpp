#include "tfrmgoodsbillbase.h"

#include "core/app/appstate.h"
#include "core/bills/billconfirm.h"
#include "core/data/database.h"
#include "core/data/schema.h"
#include "core/data/tdm.h"
#include "ui/bills/billpickers.h"
#include "ui/common/datafill.h"
#include "ui/common/fieldlimits.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"
#include "ui/printing/printbill.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

bool &TfrmGoodsBillBase::runModal()
{
    static bool modal = true;
    return modal;
}

TfrmGoodsBillBase::TfrmGoodsBillBase(BillKind kind, QWidget *parent)
    : TfrmBaseInput(parent), m_kind(kind), m_texts(BillTextTable::texts(kind)),
      m_columns(BillGrid::columns(BillKinds::info(kind).lineKind))
{
    setObjectName(QStringLiteral("frm%1Bill").arg(QLatin1String(BillKinds::info(kind).header)));
}

Money TfrmGoodsBillBase::parsed(const QString &text)
{
    Money m;
    return Money::parseStrict(text, &m) ? m : Money();
}

QLineEdit *TfrmGoodsBillBase::makeEdit(const char *name, int max)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(max);
    return e;
}

QPushButton *TfrmGoodsBillBase::makePickButton(const char *name)
{
    auto *b = new QPushButton(QStringLiteral(">>"), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedWidth(34);
    b->setAutoDefault(false);
    // Enter on the field opens the picker; the button is for the mouse and takes no tab stop.
    b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

void TfrmGoodsBillBase::moveCodeIntoHeader()
{
    // The key edit of the base form moves into the header grid.
    const QFormLayout::TakeRowResult taken = form()->takeRow(edtCode());
    if (taken.labelItem) {
        delete taken.labelItem->widget();
        delete taken.labelItem;
    }
    delete taken.fieldItem;
    // The code is drawn again when the bill is stored, so a typed code would never be kept.
    edtCode()->setReadOnly(true);
    edtCode()->setStyleSheet(QStringLiteral("background: #eeeeee"));
}

void TfrmGoodsBillBase::makeDateAndEmployee()
{
    m_dDate = new QDateEdit(QDate::currentDate(), this);
    m_dDate->setObjectName(QStringLiteral("dDate"));
    m_dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dDate->setCalendarPopup(true);
    m_edtEmp = makeEdit("edtEmp");
    m_edtEmp->setReadOnly(true);
    m_btnSelectEmp = makePickButton("btnSelectEmp");
}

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
    m_edtSn->installEventFilter(this);
}

void TfrmGoodsBillBase::makeBillButtons()
{
    // The bill's own buttons beside the base's.
    m_btnSh = new QPushButton(QStringLiteral("审核(&Y)"), this);
    m_btnSh->setObjectName(QStringLiteral("btnSh"));
    m_btnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    connect(m_btnPrint, &QPushButton::clicked, this, &TfrmGoodsBillBase::printBill);
    if (texts().labelButton) {
        // Labels for the goods of the bill arrive with the label window.
        auto *labels = new QPushButton(QStringLiteral("打印条码(&N)"), this);
        labels->setObjectName(QStringLiteral("btnPrintBarCode"));
        labels->setEnabled(false);
        labels->setToolTip(QStringLiteral("功能建设中"));
        labels->setAutoDefault(false);
        buttonRow()->insertWidget(1, labels);
    }
    for (QPushButton *b : {m_btnSh, m_btnPrint}) {
        b->setAutoDefault(false);
        buttonRow()->insertWidget(buttonRow()->count() - 1, b);
    }
}

void TfrmGoodsBillBase::makeMenuAndConnections()
{
    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(QStringLiteral("pMenu"));
    auto addAction = [this](const char *name, const QString &text, void (TfrmGoodsBillBase::*slotFn)()) {
        QAction *a = m_pMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slotFn] { (this->*slotFn)(); });
        return a;
    };
    addAction("mmAddSp", QStringLiteral("增加信息"), &TfrmGoodsBillBase::selectGoods);
    addAction("mmPrint", QStringLiteral("打印单据"), &TfrmGoodsBillBase::printBill);
    addAction("mmDel", QStringLiteral("删除选中行"), &TfrmGoodsBillBase::mmDelClick);
    addAction("N2", QStringLiteral("复制表格信息"), &TfrmGoodsBillBase::N2Click);
    m_pMenu->addSeparator();
    addAction("mmAddRow", QStringLiteral("增加表格行"), &TfrmGoodsBillBase::mmAddRowClick);
    addAction("mmClean", QStringLiteral("清除表格数据"), &TfrmGoodsBillBase::mmCleanClick);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_pMenu->exec(m_grid->viewport()->mapToGlobal(p)); });

    m_cbbPick = new QComboBox(m_grid->viewport());
    m_cbbPick->setObjectName(QStringLiteral("cbbPick"));
    m_cbbPick->hide();
    connect(m_cbbPick, &QComboBox::textActivated, this, [this](const QString &text) {
        const int row = m_cbbPick->property("row").toInt();
        const int column = m_cbbPick->property("column").toInt();
        m_cbbPick->hide();
        if (!text.trimmed().isEmpty())
            setCell(row, column, text.trimmed());
        pickedIntoCell();
    });

    btnAdd()->setEnabled(false);
    connect(btnAdd(), &QPushButton::clicked, this, &TfrmGoodsBillBase::btnAddClick);
    connect(btnSave(), &QPushButton::clicked, this, &TfrmGoodsBillBase::btnSaveClick);
    connect(m_btnSh, &QPushButton::clicked, this, &TfrmGoodsBillBase::btnShClick);
    connect(m_btnSelectEmp, &QPushButton::clicked, this, &TfrmGoodsBillBase::selectEmployee);
    connect(m_btnSelectSP, &QPushButton::clicked, this, [this] { selectGoods(); });
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *i) {
        const int c = i->column();
        if (c == ColSpCode || c == ColColor || c == ColSize)
            forgetLinePositions();
        if (gridColumn(c).recomputes)
            recomputeRow(i->row());
    });
    connect(m_grid, &QTableWidget::cellClicked, this, &TfrmGoodsBillBase::cellChosen);
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { cellChosen(row, column); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == ColSpCode && m_opt != TOpType::otView)
            selectGoods();
    });
    m_edtEmp->installEventFilter(this);
    m_grid->installEventFilter(this);
}

bool TfrmGoodsBillBase::drawBillCode()
{
    const BillKindInfo &k = BillKinds::info(m_kind);
    try {
        edtCode()->setText(dm().GetBillCode(QLatin1String(k.header), QStringLiteral("BillCode"),
                                            QLatin1String(k.prefix))
                               .trimmed());
    } catch (const DbError &e) {
        ShowError(QStringLiteral("新建单据失败。原因：生成单据出错。") + e.text());
        return false;
    }
    return true;
}

std::optional<BillStore::Bill> TfrmGoodsBillBase::fetchBill(const QString &code)
{
    try {
        return BillStore::load(dm().ADOCon(), m_kind, code);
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
    h.man = m_edtEmp->text().trimmed();
    return h;
}

bool TfrmGoodsBillBase::goodsPickable()
{
    if (m_opt == TOpType::otView)
        return false;
    try {
        if (!dm().CheckSp()) {
            if (!AskYesNo(QStringLiteral("系统还没有商品资料，是否现在添加一条商品资料？")))
                return false;
            AddSp();
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    return true;
}

void TfrmGoodsBillBase::fillLists()
{
    if (readLists() != 0 || m_opt == TOpType::otView)
        return;
    ShowInfo(QStringLiteral("您还没有添加过货品仓库记录，现在就添加吧！"));
    AddStock();
    readLists();
}

QString TfrmGoodsBillBase::caption(TOpType opt) const
{
    switch (opt) {
    case TOpType::otAdd:
        return u(texts().newCaption);
    case TOpType::otEdit:
        return u(texts().editCaption);
    case TOpType::otView:
        break;
    }
    return u(texts().viewCaption);
}

void TfrmGoodsBillBase::reportConfirmError(const QString &error)
{
    switch (texts().failure) {
    case ConfirmFailure::AuditFailed:
        ShowError(QStringLiteral("审核失败。") + error);
        break;
    case ConfirmFailure::Error:
        ShowError(QStringLiteral("错误：") + error);
        break;
    case ConfirmFailure::Hint:
        ShowWarning(QStringLiteral("提示：") + error);
        break;
    }
}

QString TfrmGoodsBillBase::rightsModule() const
{
    return QString::fromLatin1(info().moduleKey);
}

bool TfrmGoodsBillBase::allowed(const char *control) const
{
    return RequireRight(rightsModule(), QString::fromLatin1(control));
}

void TfrmGoodsBillBase::applyRights()
{
    ModuleIfTrue(rightsModule(), this);
}

void TfrmGoodsBillBase::printBill()
{
    if (allowed("btnPrint"))
        PrintBill(this, m_kind, edtCode()->text());
}

void TfrmGoodsBillBase::showModal()
{
    FormHelpers::centre(this);
    applyRights();
    if (runModal())
        exec();
    else
        show();
}

QString TfrmGoodsBillBase::contentSnapshot() const
{
    QStringList parts;
    for (const QLineEdit *e : findChildren<QLineEdit *>()) {
        // The scan box is a tool, not part of the bill; the grid's editors are read below.
        if (e == m_edtSn || m_grid->isAncestorOf(e))
            continue;
        parts << e->objectName() + QLatin1Char('=') + e->text();
    }
    for (const QComboBox *c : findChildren<QComboBox *>()) {
        if (c != m_cbbPick)
            parts << c->objectName() + QLatin1Char('=') + c->currentText();
    }
    if (m_dDate)
        parts << m_dDate->date().toString(Qt::ISODate);
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c)
            parts << cell(r, c);
    }
    return parts.join(QChar(0x1f));
}

void TfrmGoodsBillBase::markClean()
{
    m_cleanSnapshot = contentSnapshot();
}

bool TfrmGoodsBillBase::hasUnsavedChanges() const
{
    return m_opt != TOpType::otView && contentSnapshot() != m_cleanSnapshot;
}

void TfrmGoodsBillBase::reject()
{
    if (hasUnsavedChanges()) {
        switch (AskYesNoCancel(QStringLiteral("单据已修改，是否保存？"))) {
        case Prompter::Answer::Yes:
            btnSaveClick();
            // A save the checks refused keeps the window and its edits.
            if (hasUnsavedChanges())
                return;
            break;
        case Prompter::Answer::No:
            break;
        case Prompter::Answer::Cancel:
            return;
        }
    }
    TfrmBaseInput::reject();
}

void TfrmGoodsBillBase::AddRecord()
{
    setWindowTitle(caption(TOpType::otAdd));
    m_opt = TOpType::otAdd;
    fillLists();
    NewBill();
    markClean();
    showModal();
}

void TfrmGoodsBillBase::EditRecord(const QString &ABillCode)
{
    setWindowTitle(caption(TOpType::otEdit));
    m_opt = TOpType::otEdit;
    if (!load(ABillCode))
        return;
    markClean();
    btnSave()->setEnabled(true);
    m_pMenu->findChild<QAction *>(QStringLiteral("mmClean"))->setEnabled(false);
    showModal();
}

void TfrmGoodsBillBase::ViewRecord(const QString &ABillCode)
{
    setWindowTitle(caption(TOpType::otView));
    m_opt = TOpType::otView;
    if (!load(ABillCode))
        return;
    m_btnSelectSP->setEnabled(false);
    m_btnSelectSP->hide();
    m_btnSelectEmp->setEnabled(false);
    lockForView();
    btnSave()->hide();
    m_btnSh->hide();
    btnAdd()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char *name : {"mmAddSp", "mmAddRow", "mmDel", "mmClean"})
        m_pMenu->findChild<QAction *>(QLatin1String(name))->setEnabled(false);
    showModal();
}

void TfrmGoodsBillBase::btnAddClick()
{
    if (!allowed("btnAdd"))
        return;
    m_saved = false;
    m_opt = TOpType::otAdd;
    NewBill();
    btnAdd()->setEnabled(false);
    btnSave()->setEnabled(true);
    m_btnSh->setEnabled(true);
    markClean();
    // Buttons enabled for the new bill stay greyed where the operator has no right.
    applyRights();
}

bool TfrmGoodsBillBase::CheckInput()
{
    if (!FieldLimits::check(this))
        return false;
    if (edtCode()->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("单据编号不能为空。"));
        edtCode()->setFocus();
        return false;
    }
    if (m_edtEmp->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择经手人。"));
        selectEmployee();
        return false;
    }
    if (!checkHeader())
        return false;
    if (m_opt == TOpType::otAdd) {
        try {
            if (dm().HaveValue(QLatin1String(BillKinds::info(m_kind).header), QStringLiteral("BillCode"),
                               edtCode()->text())) {
                ShowWarning(QStringLiteral("本单据已经保存，请新增另一张单据。"));
                return false;
            }
        } catch (const DbError &e) {
            ShowError(e.text());
            return false;
        }
    }
    bool any = false;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        any = true;
        if (!lineComplete(r)) {
            any = false;
            break;
        }
    }
    if (!any) {
        ShowWarning(u(texts().incomplete));
        return false;
    }
    // A cell that is not a number (".", too many digits) would be stored as 0.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        for (int c = 0; c < columnCount(); ++c) {
            if (!gridColumn(c).validated)
                continue;
            Money ignored;
            if (!Money::parseStrict(cell(r, c), &ignored)) {
                ShowWarning(QStringLiteral("第%1行的“%2”不是有效的数字，请重新输入。")
                                .arg(r + 1)
                                .arg(m_grid->horizontalHeaderItem(c)->text()));
                m_grid->setCurrentCell(r, c);
                return false;
            }
        }
    }
    return checkLines();
}

bool TfrmGoodsBillBase::SaveNew()
{
    try {
        const QString code = BillStore::saveNew(dm().ADOCon(), m_kind, headerFromInputs(),
                                                linesFromGrid(), appState().CurUserName);
        // Another workstation may have taken the code shown: the window shows what was stored.
        edtCode()->setText(code);
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
        return false;
    }
    return true;
}

bool TfrmGoodsBillBase::SaveChange()
{
    try {
        BillStore::saveChange(dm().ADOCon(), m_kind, headerFromInputs(), linesFromGrid(),
                              appState().CurUserName);
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
        return false;
    }
    return true;
}

void TfrmGoodsBillBase::btnSaveClick()
{
    if (m_opt == TOpType::otView) {
        ShowError(QStringLiteral("保存失败"));
        return;
    }
    if (!allowed("btnSave") || !CheckInput())
        return;
    const bool ok = m_opt == TOpType::otAdd ? SaveNew() : SaveChange();
    if (!ok) {
        ShowError(QStringLiteral("保存失败"));
        return;
    }
    btnSave()->setEnabled(false);
    if (m_opt == TOpType::otAdd)
        btnAdd()->setEnabled(true);
    m_saved = true;
    markClean();
    applyRights();
    ShowInfo(QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
}

bool TfrmGoodsBillBase::ConfirmBill()
{
    const BillConfirm::Result r = BillConfirm::confirm(dm().ADOCon(), m_kind, edtCode()->text(),
                                                       appState().CurUserName);
    using S = BillConfirm::Status;
    switch (r.status) {
    case S::Ok:
        m_btnSh->setEnabled(false);
        btnSave()->setEnabled(false);
        return true;
    case S::NotFound:
        ShowWarning(u(texts().notSaved));
        return false;
    case S::Busy:
        ShowWarning(QStringLiteral("系统正忙...请稍后再试。"));
        return false;
    case S::AlreadyConfirmed:
        ShowWarning(u(m_texts.list.alreadyConfirmed));
        return false;
    default:
        reportConfirmError(r.error);
        return false;
    }
}

void TfrmGoodsBillBase::btnShClick()
{
    if (!allowed("btnSh"))
        return;
    if (!m_saved) {
        ShowWarning(QStringLiteral("单据未保存，不能执行审核过程。"));
        return;
    }
    if (!ConfirmBill()) {
        ShowError(QStringLiteral("单据审核入账失败！"));
        return;
    }
    if (m_opt == TOpType::otAdd)
        btnAdd()->setEnabled(true);
    applyRights();
    ShowInfo(QStringLiteral("单据审核入账成功"));
}

bool TfrmGoodsBillBase::scanning() const
{
    return m_btnScan && m_btnScan->isChecked();
}

void TfrmGoodsBillBase::chainTabOrder(const QList<QWidget *> &header)
{
    // Read-only fields are read, not typed into: they take no tab stop.
    edtCode()->setFocusPolicy(Qt::ClickFocus);
    if (m_edtMoney)
        m_edtMoney->setFocusPolicy(Qt::ClickFocus);
    QList<QWidget *> chain = header;
    for (QWidget *w : std::initializer_list<QWidget *>{m_btnSelectSP, m_btnScan, m_edtSn, m_grid})
        if (w)
            chain << w;
    for (int i = 0; i < buttonRow()->count(); ++i)
        if (auto *b = qobject_cast<QPushButton *>(buttonRow()->itemAt(i)->widget()))
            chain << b;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

QWidget *TfrmGoodsBillBase::afterEmployee() const
{
    return m_cbbStock;
}

void TfrmGoodsBillBase::selectEmployee()
{
    if (m_opt == TOpType::otView)
        return;
    try {
        if (!dm().CheckEmp()) {
            if (!AskYesNo(QStringLiteral("系统还没有经手人资料，是否现在添加一个？")))
                return;
            AddEmp();
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (BillPickers::employee())
        m_edtEmp->setText(BillPickers::employee()(this).trimmed());
    afterEmployee()->setFocus();
}

bool TfrmGoodsBillBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && m_edtSn && watched == m_edtSn) {
            FillSpToGrid_SN(m_edtSn->text());
            m_edtSn->selectAll();
            m_edtSn->setFocus();
            return true;
        }
        if (enter && watched == m_edtEmp) {
            selectEmployee();
            return true;
        }
        if (enter && enterOn(watched))
            return true;
        if (enter && watched == m_grid && m_grid->currentRow() >= 0) {
            moveOnFrom(m_grid->currentRow(), m_grid->currentColumn());
            return true;
        }
    }
    return TfrmBaseInput::eventFilter(watched, event);
}

void TfrmGoodsBillBase::keyPressEvent(QKeyEvent *event)
{
    // Enter does not close the window: each field decides what Enter does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    TfrmBaseInput::keyPressEvent(event);
}
