/*
 * Runs the shared bill window around a BillLineModel, handing saving, confirming and printing to a
 * BillController, which calls back into storeBill. AddRecord, EditRecord and ViewRecord each set
 * the title and mode, then fill or load the bill. Each then marks the controller clean and opens
 * the window through showModal, which reads the rights afresh. Every button and grid menu item is
 * bound into the CommandSet, so the operator's right is checked where the command runs.
 * applyRights greys the controls again after each change of state. Closing asks the controller
 * about unsaved edits before the base dialog is allowed to reject.
 */
#include "tfrmbillbase.h"

#include "core/app/rights.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "ui/common/services.h"
#include "ui/common/commandset.h"
#include "ui/common/datafill.h"
#include "ui/common/fieldlimits.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

// A function-local static is one switch shared by all bill windows. It is returned by reference so
// a caller can set it false, after which showModal calls show() instead of the blocking exec().
bool &TfrmBillBase::runModal()
{
    static bool modal = true;
    return modal;
}

TfrmBillBase::~TfrmBillBase()
{
    // m_grid is only set by makeGrid, hence the null check; m_lines is made in the constructor and
    // is always there.
    if (m_grid)
        m_grid->disconnect(this);
    m_lines->disconnect(this);
}

TfrmBillBase::TfrmBillBase(Services &services, BillKind kind, QWidget *parent)
    : TfrmBaseInput(services, parent), m_kind(kind), m_texts(BillTextTable::texts(kind))
{
    // A kind without its own price title passes an empty QString to the model.
    const char *ownTitle = m_texts.entry.priceTitle;
    m_lines = new BillLineModel(kind, ownTitle ? QString::fromUtf8(ownTitle) : QString(), lineFormats(), this);
    // The kind's header key sits between "frm" and "Bill" in the window's object name.
    setObjectName(QStringLiteral("frm%1Bill").arg(QLatin1String(BillKinds::info(kind).header)));
    // storeBill is pure virtual, so the controller may only run this callback once the derived
    // constructor has finished, never from here.
    m_controller = std::make_unique<BillController>(*this, [this](bool asChange) { return storeBill(asChange); });
}

Money TfrmBillBase::parsed(const QString &text)
{
    Money m;
    // Text that fails strict parsing yields a default-constructed Money rather than whatever part
    // was read.
    return Money::parseStrict(text, &m) ? m : Money();
}

QLineEdit *TfrmBillBase::makeEdit(const char *name, int max)
{
    // Parented to the window, which owns and deletes the edit; an empty name leaves it unnamed.
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(max);
    return e;
}

void TfrmBillBase::moveCodeIntoHeader()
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

void TfrmBillBase::buildHeader(std::span<const HeaderRow> rows)
{
    // Must come first so the code edit is free for BillHeaderForm to place.
    moveCodeIntoHeader();
    m_header = new BillHeaderForm(this, m_kind, texts(), rows, edtCode(), [this] { fillLists(); });
    form()->addRow(m_header->layout());
    // These cached pointers stay null when the rows give no such field, which is why later code
    // checks m_edtMoney.
    m_dDate = headerField<QDateEdit>(HeaderField::Date);
    m_edtEmp = headerField<QLineEdit>(HeaderField::Employee);
    m_btnSelectEmp = pickButton(HeaderField::Employee);
    m_edtMoney = headerField<QLineEdit>(HeaderField::Total);
    setPicker(HeaderField::Employee, [this] { selectEmployee(); });
    // The header's last field hands focus to the grid's first key cell.
    connect(m_header, &BillHeaderForm::walkedOff, this, &TfrmBillBase::goToFirstLine);
}

void TfrmBillBase::makeBillButtons()
{
    // Every button and grid menu item is a command, guarded by the rights of the bill's list.
    m_commands = new CommandSet(session(), this, {CommandScope::BillButtons, CommandScope::BillGridMenu},
                                [this] { return rightsModule(); });
    m_commands->bind(CommandId::BillNew, [this] { btnAddClick(); });
    m_commands->bind(CommandId::BillSave, [this] { btnSaveClick(); });
    m_commands->bind(CommandId::BillConfirm, [this] { btnShClick(); });
    m_commands->bind(CommandId::BillPrint, [this] { printBill(); });
    m_commands->bind(CommandId::BillLabels, [this] { btnPrintBarCodeClick(); });
    m_commands->bind(CommandId::BillClose, [this] { reject(); });
    // The base's buttons run their commands (关闭 asks about unsaved edits through reject()).
    disconnect(btnClose(), nullptr, this, nullptr);
    m_commands->attach(btnAdd(), CommandId::BillNew);
    m_commands->attach(btnSave(), CommandId::BillSave);
    m_commands->attach(btnClose(), CommandId::BillClose);
    // The bill's own buttons beside the base's.
    m_btnSh = m_commands->makeButton(CommandId::BillConfirm, this);
    m_btnPrint = m_commands->makeButton(CommandId::BillPrint, this);
    if (texts().labelButton) {
        // Labels for the goods of the bill: the label window filled with its lines.
        QPushButton *labels = m_commands->makeButton(CommandId::BillLabels, this);
        labels->setAutoDefault(false);
        // Index 1 puts the labels button right after the first button of the row.
        buttonRow()->insertWidget(1, labels);
    }
    for (QPushButton *b : {m_btnSh, m_btnPrint}) {
        b->setAutoDefault(false);
        // Each goes in before the row's last item, so confirm and then print land in that order
        // just ahead of it; autoDefault is off so neither becomes a default button.
        buttonRow()->insertWidget(buttonRow()->count() - 1, b);
    }
}

void TfrmBillBase::runCommand(CommandId id)
{
    m_commands->run(id);
}

QAction *TfrmBillBase::commandAction(CommandId id) const
{
    return m_commands->action(id);
}

void TfrmBillBase::makeMenuAndConnections()
{
    // Needs makeGrid and makeBillButtons to have run, since it uses m_grid and m_commands.
    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(QStringLiteral("pMenu"));
    m_commands->bind(CommandId::BillPickLine, [this] { pickLine(); });
    m_commands->bind(CommandId::BillPrintFromGrid, [this] { printBill(); });
    m_commands->bind(CommandId::BillDeleteLine, [this] { mmDelClick(); });
    m_commands->bind(CommandId::BillCopyGrid, [this] { N2Click(); });
    m_commands->bind(CommandId::BillAddRow, [this] { mmAddRowClick(); });
    m_commands->bind(CommandId::BillClearGrid, [this] { mmCleanClick(); });
    // The menu's items and separators follow the command table's order for the grid menu scope.
    for (const Command &c : Commands::rows(CommandScope::BillGridMenu)) {
        if (c.isSeparator())
            m_pMenu->addSeparator();
        else
            m_commands->addTo(m_pMenu, c.id);
    }
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_pMenu->exec(m_grid->viewport()->mapToGlobal(p)); });

    // New stays greyed until a bill is stored; btnSaveClick and btnShClick enable it in add mode.
    btnAdd()->setEnabled(false);
    if (m_btnSelectSP)
        connect(m_btnSelectSP, &QPushButton::clicked, this,
                [this] { runCommand(CommandId::BillPickLine); });
    // The grid's drop-down picks, the picker it asks for (Enter on an empty key, a double
    // click) and Enter past the last line, which saves.
    connect(m_grid, &BillLineView::cellPicked, this, &TfrmBillBase::cellPicked);
    connect(m_grid, &BillLineView::pickWanted, this, [this] { pickLine(); });
    connect(m_grid, &BillLineView::walkedOffEnd, this, [this] { runCommand(CommandId::BillSave); });
}

QString TfrmBillBase::caption(TOpType opt) const
{
    switch (opt) {
    case TOpType::otAdd:
        return u(texts().newCaption);
    case TOpType::otEdit:
        return u(texts().editCaption);
    case TOpType::otView:
        break;
    }
    // View mode, and any value not listed, gets the view caption.
    return u(texts().viewCaption);
}

QString TfrmBillBase::rightsModule() const
{
    return QString::fromLatin1(info().moduleKey);
}

void TfrmBillBase::applyRights()
{
    // The rows are read once and cached; later calls reuse them until showModal resets the cache.
    if (!m_rights)
        m_rights = std::make_shared<const Rights::RightRows>(readModuleRights(session(), rightsModule()));
    // Applied even when the read failed, so controls follow whatever rows came back.
    applyModuleRights(*m_rights, rightsModule(), this);
    if (m_rights->readFailed())
        m_rights.reset(); // asked again next time
}

void TfrmBillBase::printBill()
{
    m_controller->print();
}

void TfrmBillBase::showModal()
{
    FormHelpers::centre(this);
    m_rights.reset(); // read afresh each time the window opens
    applyRights();
    if (runModal())
        exec();
    else
        show();
}

bool TfrmBillBase::hasUnsavedChanges() const
{
    return m_controller->hasUnsavedChanges();
}

void TfrmBillBase::reject()
{
    if (hasUnsavedChanges()) {
        switch (AskYesNoCancel(QStringLiteral("单据已修改，是否保存？"))) {
        case Prompter::Answer::Yes:
            runCommand(CommandId::BillSave);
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

void TfrmBillBase::setMode(TOpType opt)
{
    m_opt = opt;
    m_grid->setViewOnly(opt == TOpType::otView);
}

void TfrmBillBase::AddRecord()
{
    setWindowTitle(caption(TOpType::otAdd));
    setMode(TOpType::otAdd);
    // Lists are refreshed before NewBill so its defaults can come from current entries.
    fillLists();
    NewBill();
    // Marking clean after NewBill keeps the fields it filled from counting as edits.
    m_controller->markClean();
    showModal();
}

void TfrmBillBase::EditRecord(const QString &ABillCode)
{
    setWindowTitle(caption(TOpType::otEdit));
    setMode(TOpType::otEdit);
    if (!load(ABillCode))
        return;
    m_controller->markClean();
    btnSave()->setEnabled(true);
    // Clearing the whole grid is withheld for a stored bill.
    m_commands->action(CommandId::BillClearGrid)->setEnabled(false);
    showModal();
}

void TfrmBillBase::ViewRecord(const QString &ABillCode)
{
    setWindowTitle(caption(TOpType::otView));
    setMode(TOpType::otView);
    if (!load(ABillCode))
        return;
    if (m_btnSelectSP) {
        m_btnSelectSP->setEnabled(false);
        m_btnSelectSP->hide();
    }
    // Nothing in the header takes input: fields read-only, lists and pickers greyed.
    m_header->lockPickers();
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (!e->property("tool").toBool() && !m_grid->isAncestorOf(e))
            e->setReadOnly(true);
    for (QComboBox *c : findChildren<QComboBox *>())
        if (!m_grid->isAncestorOf(c))
            c->setEnabled(false);
    m_dDate->setEnabled(false);
    btnSave()->hide();
    m_btnSh->hide();
    btnAdd()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setReadOnly(true);
    for (CommandId id : {CommandId::BillPickLine, CommandId::BillAddRow, CommandId::BillDeleteLine,
                         CommandId::BillClearGrid})
        m_commands->action(id)->setEnabled(false);
    showModal();
}

void TfrmBillBase::btnAddClick()
{
    // The controller forgets the stored bill before NewBill fills the new one; markClean follows
    // for the same reason as in AddRecord.
    m_controller->startNew();
    setMode(TOpType::otAdd);
    NewBill();
    btnAdd()->setEnabled(false);
    btnSave()->setEnabled(true);
    m_btnSh->setEnabled(true);
    m_controller->markClean();
    // Buttons enabled for the new bill stay greyed where the operator has no right.
    applyRights();
}

bool TfrmBillBase::CheckInput()
{
    // The checks run in a fixed order and stop at the first failure: field limits, code, handler,
    // the kind's header, lines, then total.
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
    // No check of the code shown: a bill this window stored already is saved as its change,
    // and a new one draws the next free code when another workstation took the one shown.
    if (const std::optional<BillDocument::Problem> p = lines().check()) {
        switch (p->kind) {
        case BillDocument::Problem::Incomplete:
            ShowWarning(u(texts().incomplete));
            break;
        case BillDocument::Problem::NotANumber:
            ShowWarning(QStringLiteral("第%1行的“%2”不是有效的数字，请重新输入。")
                            .arg(p->row + 1)
                            .arg(m_lines->headerData(p->column, Qt::Horizontal, Qt::DisplayRole).toString()));
            m_grid->setCurrentCell(p->row, p->column);
            break;
        case BillDocument::Problem::SameVariantTwice:
            // A variant counted on two lines would have its difference posted twice.
            ShowWarning(QStringLiteral("第%1行与第%2行是同一商品的同一颜色、尺码，请只保留一行。")
                            .arg(p->other + 1)
                            .arg(p->row + 1));
            m_grid->setCurrentCell(p->row, p->column);
            break;
        }
        return false;
    }
    // An income or expense bill moves money one way: its total must be above 0. Payments
    // and receipts may come to any amount (returns lower them).
    if (texts().zeroTotal) {
        // Recomputed first so the total tested matches the cells as they stand now.
        recompute();
        if (lines().total() <= Money()) {
            ShowWarning(u(texts().zeroTotal));
            return false;
        }
    }
    return true;
}

void TfrmBillBase::btnSaveClick()
{
    if (m_opt == TOpType::otView) {
        // A viewed bill never saves, even if the command is reached.
        ShowError(QStringLiteral("保存失败"));
        return;
    }
    if (!CheckInput() || !m_controller->save())
        return;
    // Only in add mode does New come back, letting the operator start the next bill.
    if (m_opt == TOpType::otAdd)
        btnAdd()->setEnabled(true);
    applyRights();
    ShowInfo(QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
}

void TfrmBillBase::btnShClick()
{
    // A refused confirm leaves every button as it was.
    if (!m_controller->confirm())
        return;
    m_btnSh->setEnabled(false);
    btnSave()->setEnabled(false);
    if (m_opt == TOpType::otAdd)
        btnAdd()->setEnabled(true);
    applyRights();
    ShowInfo(QStringLiteral("单据审核入账成功"));
}

void TfrmBillBase::chainTabOrder(const QList<QWidget *> &tools)
{
    // Read-only fields are read, not typed into: they take no tab stop.
    edtCode()->setFocusPolicy(Qt::ClickFocus);
    if (m_edtMoney)
        m_edtMoney->setFocusPolicy(Qt::ClickFocus);
    QList<QWidget *> chain = m_header->inputOrder();
    for (QWidget *w : tools)
        if (w)
            chain << w;
    chain << m_grid;
    for (int i = 0; i < buttonRow()->count(); ++i)
        if (auto *b = qobject_cast<QPushButton *>(buttonRow()->itemAt(i)->widget()))
            chain << b;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TfrmBillBase::selectEmployee()
{
    if (m_opt == TOpType::otView)
        return;
    try {
        // With no handler records yet, the operator may add one before picking; declining stops
        // here.
        if (!session().data().CheckEmp()) {
            if (!AskYesNo(QStringLiteral("系统还没有经手人资料，是否现在添加一个？")))
                return;
            services().addRecord(AddEditor::Employee);
        }
    } catch (const DbError &e) {
        // A database error shows its text and leaves the field as it was.
        ShowError(e.text());
        return;
    }
    // An unset picker shows nothing, yet focus still moves on.
    if (services().pickers.employee)
        showEmployee(services().pickers.employee(this));
    // On to the field after the handler in the header's reading order.
    enterAfter(HeaderField::Employee);
}

Employees::Handler TfrmBillBase::employee() const
{
    const QString name = m_edtEmp->text().trimmed();
    // The cached code is reused only while the shown name still matches the one picked or loaded.
    if (!m_emp.code.isEmpty() && name == m_emp.name)
        return m_emp;
    return {Employees::onlyCodeNamed(session().db(), name), name};
}

void TfrmBillBase::showEmployee(const Employees::Handler &handler)
{
    // Both parts are trimmed, so a padded name still matches in employee().
    m_emp = {handler.code.trimmed(), handler.name.trimmed()};
    m_edtEmp->setText(m_emp.name);
}

void TfrmBillBase::keyPressEvent(QKeyEvent *event)
{
    // Enter does not close the window: each field decides what Enter does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    TfrmBaseInput::keyPressEvent(event);
}

std::optional<QString> TfrmBillBase::pickPartner()
{
    try {
        // The partner check and the error handling mirror selectEmployee.
        if (!session().data().CheckCus()) {
            if (!AskYesNo(QStringLiteral("系统还没有该项资料，是否现在添加一条？")))
                return std::nullopt;
            services().addRecord(AddEditor::Custom);
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return std::nullopt;
    }
    if (!services().pickers.partner)
        return std::nullopt;
    // The picker's answer is trimmed; an empty string means the operator closed it without
    // choosing.
    return services().pickers.partner(this).trimmed();
}
