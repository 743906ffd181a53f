/*
 * Edits one goods style together with its colour and size variants, held in a grid with one row
 * per possible variant. Colours and sizes enter the grid through a combo box laid over the clicked
 * cell, or in bulk through two TfrmPickMany lists whose every pairing lands in free rows. Each
 * pick and each edit of the style number or goods barcode reruns MakeSn, which refreshes a row's
 * goods code and barcode. CheckInput checks the style fields, the grid rows and the barcodes
 * before SaveNew or SaveChange write styleFromInputs and variantsFromGrid. m_storedSh links each
 * grid row to the stored variant it came from: LoadRecord and SaveChange set it, and buildGrid and
 * clearForNew reset it to -1.
 */
#include "tfrmeditsp.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/data/schema.h"
#include "core/data/tdm.h"
#include "core/util/routines.h"
#include "ui/common/datafill.h"
#include "ui/common/formhelpers.h"
#include "ui/common/pickcombo.h"
#include "ui/common/fieldlimits.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/tfrmpickmany.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Stock limits take digits and a point only.
class LimitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a line-edit editor gets the validator. The pattern accepts digits with at most one
    // point, and also empty text, so "12", "12.5" and "" pass but "1.2.3" does not.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edit));
        return w;
    }
};

// Creates a named line edit with a length cap, 50 unless given.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength = 50)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// Text that Money::parse rejects gives a default-constructed Money instead of an error.
Money priceOf(const QLineEdit *e)
{
    Money m;
    return Money::parse(e->text(), &m) ? m : Money();
}

} // namespace

// A database error shows its text and returns an empty list, which openQuickFill treats the same
// as a cancelled list.
QList<QPair<QString, QString>> TfrmEditSp::pickCombination(bool colours)
{
    QList<QPair<QString, QString>> entries;
    try {
        entries = colours ? Goods::colours(session().db()) : Goods::sizes(session().db());
    } catch (const DbError &e) {
        ShowError(e.text());
        return {};
    }
    TfrmPickMany pick(colours ? QStringLiteral("选择颜色（可多选）") : QStringLiteral("选择尺码（可多选）"),
                      entries, this);
    return pick.exec() == QDialog::Accepted ? pick.chosen() : QList<QPair<QString, QString>>{};
}

TfrmEditSp::TfrmEditSp(Services &services, QWidget *parent) : TfrmBaseBaseInfoInput(services, parent)
{
    setObjectName(QStringLiteral("frmEditSp"));
    setRightsModule(QStringLiteral("mmSpInfo"));
    setCodeLabel(QStringLiteral("款号款式"));
    edtCode()->setMaxLength(50);
    m_edtName = lineEdit(this, "edtName");
    m_edtClass = lineEdit(this, "edtClass", 100);
    m_edtClass->setReadOnly(true);
    auto *btnAddCls = new QPushButton(QStringLiteral(">>"), this);
    btnAddCls->setObjectName(QStringLiteral("btnAddCls"));
    btnAddCls->setAutoDefault(false);
    btnAddCls->setFixedWidth(36);
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(m_edtClass, 1);
    classRow->addWidget(btnAddCls);
    m_cbbState = new QComboBox(this);
    m_cbbState->setObjectName(QStringLiteral("cbbState"));
    m_cbbState->addItems({QStringLiteral("启用"), QStringLiteral("停用")});
    m_cbbSnKj = new QComboBox(this);
    m_cbbSnKj->setObjectName(QStringLiteral("cbbSnKj"));
    m_cbbSnKj->addItems(Goods::snRules());
    m_cbbSnKj->setCurrentText(Goods::defaultSnRule());
    m_edtSN = lineEdit(this, "edtSN");
    // Each pick combo asks the services' nameListEntry picker for an entry of its type number, and
    // gets an empty string when no picker is set. Type 6 allows 255 characters of text, every
    // other type 50.
    auto makePick = [this](const char *name, int type) {
        auto *c = new PickCombo(this);
        c->setObjectName(QString::fromLatin1(name));
        c->lineEdit()->setMaxLength(type == 6 ? 255 : 50);
        c->setPicker([this, type] {
            const auto &pick = this->services().pickers.nameListEntry;
            return pick ? pick(this, type) : QString();
        });
        return c;
    };
    m_cbbKg = makePick("edtKg", 3);
    m_cbbDW = makePick("cbbDW", 6);
    m_cbbJZ = makePick("cbbJZ", 5);
    m_cbbPinPai = makePick("cbbPinPai", 2);
    const char *priceNames[] = {"edtPrices", "edtOutPrice", "edtPosPrice"};
    for (int i = 0; i < 3; ++i) {
        m_prices[i] = lineEdit(this, priceNames[i], 20);
        // Up to four decimals are allowed, so "12.3456" passes and "12.34567" cannot be typed.
        m_prices[i]->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]{0,4}")), m_prices[i]));
        m_prices[i]->setAlignment(Qt::AlignRight);
    }
    m_edtRemark = lineEdit(this, "edtRemark", 255);

    // Two columns of fields above the variant grid.
    auto *fields = new QGridLayout;
    // Logical column col takes grid columns col*2 for the label and col*2+1 for the field, so
    // column 1 fills grid columns 2 and 3. A layout is placed instead of the widget when one is
    // given.
    auto put = [&](int row, int col, const QString &label, QWidget *w, QLayout *l = nullptr) {
        fields->addWidget(new QLabel(label, this), row, col * 2);
        if (l)
            fields->addLayout(l, row, col * 2 + 1);
        else
            fields->addWidget(w, row, col * 2 + 1);
    };
    // The key edit of the base form moves into the grid of fields.
    const QFormLayout::TakeRowResult taken = form()->takeRow(edtCode());
    // takeRow only detaches the row, so the old label widget and both layout items are deleted
    // here. The code edit itself survives and is placed again by put below.
    if (taken.labelItem) {
        delete taken.labelItem->widget();
        delete taken.labelItem;
    }
    delete taken.fieldItem;
    put(0, 0, QStringLiteral("款号款式"), edtCode());
    put(0, 1, QStringLiteral("商品名称"), m_edtName);
    put(1, 0, QStringLiteral("所属分类"), nullptr, classRow);
    put(1, 1, QStringLiteral("商品状态 "), m_cbbState);
    put(2, 0, QStringLiteral("条码生成规则"), m_cbbSnKj);
    put(2, 1, QStringLiteral("条形码"), m_edtSN);
    put(3, 0, QStringLiteral("商品规格"), m_cbbKg);
    put(3, 1, QStringLiteral("计量单位"), m_cbbDW);
    put(4, 0, QStringLiteral("所属季节"), m_cbbJZ);
    put(4, 1, QStringLiteral("商品品牌"), m_cbbPinPai);
    put(5, 0, QStringLiteral("预设进价"), m_prices[0]);
    put(5, 1, QStringLiteral("预设批发价"), m_prices[1]);
    put(6, 0, QStringLiteral("预设零售价"), m_prices[2]);
    put(6, 1, QStringLiteral("备注说明"), m_edtRemark);
    form()->addRow(fields);
    // Every text field takes what its column holds, the size taken from the schema.
    const char *const table = "ZlSpInfo";
    FieldLimits::bind(edtCode(), table, "SpCode", QStringLiteral("款号款式"));
    FieldLimits::bind(m_edtName, table, "SpName", QStringLiteral("商品名称"));
    FieldLimits::bind(m_edtSN, table, "SpSN", QStringLiteral("条形码"));
    FieldLimits::bind(m_cbbKg, table, "SpKg", QStringLiteral("商品规格"));
    FieldLimits::bind(m_cbbDW, table, "SpDw", QStringLiteral("计量单位"));
    FieldLimits::bind(m_cbbJZ, table, "JZ", QStringLiteral("所属季节"));
    FieldLimits::bind(m_cbbPinPai, table, "SpPinPai", QStringLiteral("商品品牌"));
    FieldLimits::bind(m_edtRemark, table, "SpNote", QStringLiteral("备注说明"));
    // A barcode built by the rule follows the parts it is built from.
    for (QLineEdit *part : {edtCode(), m_edtSN})
        connect(part, &QLineEdit::textEdited, this, &TfrmEditSp::rebuildBarcodes);

    // Must run before setBody, since m_grid is created inside buildGrid.
    buildGrid();
    auto *quick = new QPushButton(QStringLiteral("尺码×颜色批量添加(&Q)"), this);
    quick->setObjectName(QStringLiteral("btnQuickFill"));
    quick->setAutoDefault(false);
    auto *gridTools = new QHBoxLayout;
    gridTools->addWidget(new QLabel(QStringLiteral("颜色尺码（单击颜色、尺码单元格选择）"), this));
    gridTools->addStretch();
    gridTools->addWidget(quick);
    form()->addRow(gridTools);
    setBody(m_grid);

    // The class field is read-only, so this picker is the only way to fill it.
    connect(btnAddCls, &QPushButton::clicked, this, [this] {
        if (const auto &pick = this->services().pickers.masterClass)
            m_edtClass->setText(pick(this, QStringLiteral("ZlSpClass")));
    });
    connect(quick, &QPushButton::clicked, this, &TfrmEditSp::openQuickFill);
    resize(820, 600);
}

void TfrmEditSp::buildGrid()
{
    // The nine columns follow the Column enum. The two code columns are hidden: they hold what
    // MakeSn and saving need, while the visible columns show names.
    m_grid = new QTableWidget(Goods::MaxVariants, 9, this);
    m_grid->setObjectName(QStringLiteral("strGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("颜色"),
                                       QStringLiteral("尺码"), QStringLiteral("编码"),
                                       QStringLiteral("商品条形码"), QStringLiteral("库存上限"),
                                       QStringLiteral("库存下限"), QString(), QString()});
    m_grid->verticalHeader()->hide();
    m_grid->setColumnHidden(ColColorCode, true);
    m_grid->setColumnHidden(ColSizeCode, true);
    m_grid->setAlternatingRowColors(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::AlternateBase, QColor(0xF9, 0xF9, 0xF9));
    m_grid->setPalette(pal);
    m_grid->setColumnWidth(ColNo, 44);
    m_grid->setColumnWidth(ColColor, 90);
    m_grid->setColumnWidth(ColSize, 80);
    m_grid->setColumnWidth(ColMyCode, 90);
    m_grid->setColumnWidth(ColSn, 180);
    m_grid->setItemDelegateForColumn(ColHi, new LimitDelegate(m_grid));
    m_grid->setItemDelegateForColumn(ColLow, new LimitDelegate(m_grid));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->setMinimumHeight(260);
    // Every row starts unlinked to any stored variant.
    m_storedSh = QList<int>(Goods::MaxVariants, -1);
    for (int r = 0; r < Goods::MaxVariants; ++r) {
        for (int c = 0; c < 9; ++c) {
            // Colour and size are read-only so they can only be set through the picker combo.
            auto *item = new QTableWidgetItem;
            // Only the barcode and the limits are typed in place.
            if (c != ColSn && c != ColHi && c != ColLow)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(r, c, item);
        }
        m_grid->item(r, ColNo)->setText(QString::number(r + 1));
    }
    // The combo is parented to the viewport because visualItemRect returns viewport coordinates,
    // so setGeometry can place it directly over the cell.
    m_picker = new QComboBox(m_grid->viewport());
    m_picker->setObjectName(QStringLiteral("cbbPick"));
    m_picker->hide();
    connect(m_grid, &QTableWidget::cellClicked, this, &TfrmEditSp::cellChosen);
    // Keyboard moves to a colour or size cell open the picker just like a click; the previous cell
    // is ignored.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { cellChosen(row, column); });
    // The row and the kind of cell come from properties that showPicker set. The blank first item
    // has no data, so its list is empty and the combo simply closes without changing the row.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const int row = m_picker->property("row").toInt();
        const bool colour = m_picker->property("colour").toBool();
        const QStringList pair = m_picker->itemData(index).toStringList();
        m_picker->hide();
        if (pair.size() != 2 || pair[1].isEmpty())
            return;
        if (colour)
            pickColor(row, pair[0], pair[1]);
        else
            pickSize(row, pair[0], pair[1]);
    });
}

QLineEdit *TfrmEditSp::priceEdit(int i) const
{
    // An index out of range is clamped, so -1 gives the purchase price edit and 5 the retail one.
    return m_prices[std::clamp(i, 0, 2)];
}

QString TfrmEditSp::cell(int row, int column) const
{
    const QTableWidgetItem *i = m_grid->item(row, column);
    // A missing item reads as empty, and text is trimmed, so a cell holding only spaces counts as
    // empty.
    return i ? i->text().trimmed() : QString();
}

void TfrmEditSp::setCell(int row, int column, const QString &text)
{
    m_grid->item(row, column)->setText(text);
}

void TfrmEditSp::cellChosen(int row, int column)
{
    // Any new cell choice first closes an open picker. Nothing opens in view mode or for row -1,
    // which currentCellChanged reports when no cell is current.
    m_picker->hide();
    if (FOpt() == TOpType::otView || row < 0)
        return;
    if (column == ColColor || column == ColSize)
        showPicker(row, column);
}

void TfrmEditSp::showPicker(int row, int column)
{
    const bool colour = column == ColColor;
    QList<QPair<QString, QString>> entries;
    try {
        const QSqlDatabase db = session().db();
        // When no colours (or sizes) exist yet, the operator may add one through the services'
        // editor; declining ends the pick without changes.
        const bool empty = colour ? !session().data().CheckColor() : !session().data().CheckSize();
        if (empty) {
            if (!AskYesNo(QStringLiteral("系统还没有该项资料，是否现在添加一条？")))
                return;
            if (colour)
                services().addRecord(AddEditor::Color);
            else
                services().addRecord(AddEditor::Size);
        }
        entries = colour ? Goods::colours(db) : Goods::sizes(db);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    m_picker->clear();
    m_picker->addItem(QString());
    // The code and name travel as data, so a code holding ")" cannot split wrongly.
    for (const auto &e : entries)
        m_picker->addItem(e.first + QLatin1Char(')') + e.second, QStringList{e.first, e.second});
    m_picker->setProperty("row", row);
    m_picker->setProperty("colour", colour);
    const QRect r = m_grid->visualItemRect(m_grid->item(row, column));
    // The combo extends three pixels past the cell so it covers the cell's border.
    m_picker->setGeometry(r.adjusted(0, 0, 3, 3));
    m_picker->show();
    m_picker->setFocus();
}

void TfrmEditSp::pickColor(int row, const QString &code, const QString &name)
{
    // The name shows in the visible column and the code goes to the hidden column; MakeSn then
    // reads the code.
    setCell(row, ColColor, name);
    setCell(row, ColColorCode, code);
    MakeSn(row);
}

void TfrmEditSp::pickSize(int row, const QString &code, const QString &name)
{
    setCell(row, ColSize, name);
    setCell(row, ColSizeCode, code);
    MakeSn(row);
}

void TfrmEditSp::rebuildBarcodes()
{
    for (int r = 0; r < Goods::MaxVariants; ++r) {
        // Rows missing a colour or size code are left alone, since MakeSn needs both.
        if (!cell(r, ColColorCode).isEmpty() && !cell(r, ColSizeCode).isEmpty())
            MakeSn(r);
    }
}

void TfrmEditSp::MakeSn(int row)
{
    // Builds the codes from the chosen rule, the style number, the goods barcode and the row's
    // colour and size codes. The row's current codes are passed in too, and the results replace
    // the goods code and barcode cells.
    const Goods::Codes codes = Goods::MakeSn(
        m_cbbSnKj->currentText(), edtCode()->text(), m_edtSN->text(), cell(row, ColColorCode),
        cell(row, ColSizeCode), {cell(row, ColMyCode), cell(row, ColSn)});
    setCell(row, ColMyCode, codes.myCode);
    setCell(row, ColSn, codes.sn);
}

bool TfrmEditSp::fillCombinations(const QList<QPair<QString, QString>> &colors,
                                  const QList<QPair<QString, QString>> &sizes)
{
    // Pairs already in the grid are skipped, compared by colour and size name. For example, 2
    // colours by 3 sizes give 6 pairs; if one pair is already in a row, 5 are wanted.
    QList<QPair<QPair<QString, QString>, QPair<QString, QString>>> wanted;
    for (const auto &c : colors) {
        for (const auto &s : sizes) {
            bool present = false;
            for (int r = 0; r < Goods::MaxVariants && !present; ++r)
                present = cell(r, ColColor) == c.second && cell(r, ColSize) == s.second;
            if (!present)
                wanted.append({c, s});
        }
    }
    QList<int> free;
    for (int r = 0; r < Goods::MaxVariants; ++r) {
        // Only rows with neither a colour nor a size are free; a half-filled row is left for the
        // operator.
        if (cell(r, ColColor).isEmpty() && cell(r, ColSize).isEmpty())
            free << r;
    }
    // Nothing is filled unless every wanted pair fits, so the grid never holds a partial quick
    // fill.
    if (wanted.size() > free.size()) {
        ShowWarning(QStringLiteral("所选颜色和尺码共有%1种组合，表格中只剩%2个空行，"
                                   "每个商品最多49个颜色尺码组合，请减少选择。")
                        .arg(wanted.size())
                        .arg(free.size()));
        return false;
    }
    // Pairs go into the free rows in grid order, each through pickColor and pickSize, so their
    // codes are built as for a hand pick.
    for (int i = 0; i < wanted.size(); ++i) {
        pickColor(free[i], wanted[i].first.first, wanted[i].first.second);
        pickSize(free[i], wanted[i].second.first, wanted[i].second.second);
    }
    return true;
}

void TfrmEditSp::openQuickFill()
{
    if (FOpt() == TOpType::otView)
        return;
    // Colours are asked for first; cancelling either list, or ticking nothing, ends the quick
    // fill.
    const auto colors = pickCombination(true);
    if (colors.isEmpty())
        return;
    const auto sizes = pickCombination(false);
    if (sizes.isEmpty())
        return;
    fillCombinations(colors, sizes);
}

Goods::Style TfrmEditSp::styleFromInputs() const
{
    Goods::Style s;
    s.code = edtCode()->text().trimmed();
    s.name = m_edtName->text().trimmed();
    // The class text has the form "code)name"; the part before ")" becomes the id, and text that
    // does not parse gives 0.
    const QString cls = TextBefore(m_edtClass->text(), QStringLiteral(")")).trimmed();
    s.classId = cls.toInt();
    s.state = m_cbbState->currentText().trimmed();
    s.snRule = m_cbbSnKj->currentText().trimmed();
    s.kg = m_cbbKg->currentText().trimmed();
    s.dw = m_cbbDW->currentText().trimmed();
    s.jz = m_cbbJZ->currentText().trimmed();
    s.pinPai = m_cbbPinPai->currentText().trimmed();
    s.price = priceOf(m_prices[0]);
    s.outPrice = priceOf(m_prices[1]);
    s.posPrice = priceOf(m_prices[2]);
    s.note = m_edtRemark->text().trimmed();
    s.goodsSn = m_edtSN->text().trimmed();
    return s;
}

QList<Goods::Variant> TfrmEditSp::variantsFromGrid(QList<int> *rows) const
{
    QList<Goods::Variant> out;
    // Only rows holding both a colour and a size become variants. Rows are walked in grid order.
    for (int r = 0; r < Goods::MaxVariants; ++r) {
        if (cell(r, ColColor).isEmpty() || cell(r, ColSize).isEmpty())
            continue;
        Goods::Variant v;
        v.color = cell(r, ColColor);
        v.size = cell(r, ColSize);
        v.myCode = cell(r, ColMyCode);
        v.sn = cell(r, ColSn);
        v.hi = cell(r, ColHi).toDouble();
        v.low = cell(r, ColLow).toDouble();
        v.colorCode = cell(r, ColColorCode);
        v.sizeCode = cell(r, ColSizeCode);
        v.storedSh = m_storedSh.value(r, -1);
        out << v;
        // rows receives the grid row of each returned variant at the same index, so callers can
        // name the grid row in messages or copy data back by row.
        if (rows)
            *rows << r;
    }
    return out;
}

// Checks run in a fixed order and stop at the first failure: style fields, class, state and rule,
// prices, style number uniqueness when adding, a confirmation for a stopped style, then the grid
// rows, barcode lengths, repeats inside the grid, and barcodes held by other stored styles.
bool TfrmEditSp::CheckInput()
{
    auto refuse = [](QWidget *w, const QString &text) {
        ShowWarning(text);
        if (w)
            w->setFocus();
        return false;
    };
    if (edtCode()->text().trimmed().isEmpty())
        return refuse(edtCode(), QStringLiteral("款号款式 不能为空。"));
    if (m_edtName->text().trimmed().isEmpty())
        return refuse(m_edtName, QStringLiteral("商品名称不能为空。"));
    // The class must parse to an id above 0, so text such as "0)x" or "abc" is refused like an
    // empty field.
    if (m_edtClass->text().trimmed().isEmpty()
        || TextBefore(m_edtClass->text(), QStringLiteral(")")).trimmed().toInt() <= 0)
        return refuse(m_edtClass, QStringLiteral("该商品所属分类不能为空，请点分类框右边的小按钮选择或新增分类。"));
    if (m_cbbState->currentText().trimmed().isEmpty()) {
        // refuse's false is ignored here because the list is opened after the warning; the method
        // then returns false itself.
        refuse(m_cbbState, QStringLiteral("使用状态不能为空。"));
        m_cbbState->showPopup();
        return false;
    }
    if (m_cbbSnKj->currentText().trimmed().isEmpty()) {
        refuse(m_cbbSnKj, QStringLiteral("条码生成规则不能为空值，每一样商品的条形码都是根据一定的规则组合而成的，请选择。"));
        m_cbbSnKj->showPopup();
        return false;
    }
    // Blank prices become "0" before saving, so priceOf parses them instead of falling back to its
    // default.
    for (QLineEdit *p : m_prices) {
        if (p->text().trimmed().isEmpty())
            p->setText(QStringLiteral("0"));
    }
    try {
        if (FOpt() == TOpType::otAdd && Goods::exists(session().db(), edtCode()->text())) {
            refuse(edtCode(), QStringLiteral("注：款号款式具有唯一性，不能重复。系统已存在了相同的款号款式，重新录入。"));
            edtCode()->selectAll();
            return false;
        }
    } catch (const DbError &e) {
        ShowError(QStringLiteral("打开窗体失败。") + e.text());
        return false;
    }
    if (m_cbbState->currentText() == QStringLiteral("停用")
        && !AskYesNo(QStringLiteral("停用后将不能在业务单据中使用本商品资料，继续吗？")))
        return false;
    bool anyColour = false, anySize = false;
    // At least one colour and one size must appear somewhere in the grid before rows are checked
    // one by one.
    for (int r = 0; r < Goods::MaxVariants; ++r) {
        anyColour = anyColour || !cell(r, ColColor).isEmpty();
        anySize = anySize || !cell(r, ColSize).isEmpty();
    }
    if (!anyColour)
        return refuse(m_grid, QStringLiteral("颜色不能为空，请在表格中选择该商品该有的颜色。"));
    if (!anySize)
        return refuse(m_grid, QStringLiteral("尺码不能为空，请在表格中选择该商品该有的尺码。"));
    for (int r = 0; r < Goods::MaxVariants; ++r) {
        // Each row must be either empty or hold both a colour and a size.
        const bool c = !cell(r, ColColor).isEmpty(), s = !cell(r, ColSize).isEmpty();
        if (c && !s)
            return refuse(m_grid, QStringLiteral("第%1行的尺码不能为空，请选择。").arg(r + 1));
        if (s && !c)
            return refuse(m_grid, QStringLiteral("第%1行的颜色不能为空，请选择。").arg(r + 1));
    }
    // Two rows of one colour and size, or two variants with one barcode, would be refused by
    // the database: say which rows instead.
    QList<int> rows;
    const QList<Goods::Variant> variants = variantsFromGrid(&rows);
    // A barcode built from long parts can outgrow its column: refused here, in words, rather
    // than by the database.
    const int snLimit = Schema::textSize("ZlSpInfo_2", "SpSn");
    for (int i = 0; i < variants.size(); ++i) {
        if (snLimit > 0 && variants[i].sn.size() > snLimit)
            return refuse(m_grid, QStringLiteral("第%1行：").arg(rows[i] + 1)
                                      + FieldLimits::tooLongText(QStringLiteral("商品条形码"), snLimit,
                                                                 int(variants[i].sn.size())));
    }
    for (int i = 0; i < variants.size(); ++i) {
        // Each pair of variants is compared once against earlier rows, so the message names the
        // earlier row first. For example, matching rows 3 and 7 give "3" then "7". Empty barcodes
        // are not compared with each other.
        for (int j = 0; j < i; ++j) {
            if (variants[i].color == variants[j].color && variants[i].size == variants[j].size)
                return refuse(m_grid, QStringLiteral("第%1行和第%2行的颜色、尺码相同，请修改。")
                                          .arg(rows[j] + 1)
                                          .arg(rows[i] + 1));
            if (!variants[i].sn.isEmpty() && variants[i].sn == variants[j].sn)
                return refuse(m_grid, QStringLiteral("第%1行和第%2行的商品条形码相同，条形码不能重复。")
                                          .arg(rows[j] + 1)
                                          .arg(rows[i] + 1));
        }
        try {
            // The database lookup gets the style number and the row's stored variant link along
            // with the barcode; any non-empty owner returned blocks the save.
            const QString owner = Goods::barcodeOwner(session().db(), variants[i].sn,
                                                      edtCode()->text(), variants[i].storedSh);
            if (!owner.isEmpty())
                return refuse(m_grid, QStringLiteral("第%1行的商品条形码“%2”已被款号款式“%3”使用，"
                                                     "条形码不能重复。")
                                          .arg(rows[i] + 1)
                                          .arg(variants[i].sn, owner));
        } catch (const DbError &e) {
            ShowError(e.text());
            return false;
        }
    }
    return true;
}

bool TfrmEditSp::SaveNew()
{
    // The write goes through writeRecord, and its result is what SaveNew returns.
    return writeRecord([this] {
        Goods::saveNew(session().db(), styleFromInputs(), variantsFromGrid(), appState().CurUserName);
        return true;
    });
}

bool TfrmEditSp::SaveChange()
{
    QList<int> rows;
    // The row list is kept so that, after a successful write, each variant's storedSh can be
    // copied back to the grid row it came from.
    QList<Goods::Variant> variants = variantsFromGrid(&rows);
    if (!writeRecord([&] {
            Goods::saveChange(session().db(), styleFromInputs(), variants, appState().CurUserName);
            return true;
        }))
        return false;
    // Runs only after writeRecord succeeds; a failed save leaves the old row links in place.
    for (int i = 0; i < rows.size(); ++i)
        m_storedSh[rows[i]] = variants[i].storedSh;
    return true;
}

void TfrmEditSp::clearForNew()
{
    // Edits and the grid are emptied; the list boxes keep their values for the next style.
    for (QLineEdit *e : {edtCode(), m_edtName, m_edtClass, m_edtSN, m_edtRemark, m_prices[0],
                         m_prices[1], m_prices[2]})
        e->clear();
    for (int r = 0; r < Goods::MaxVariants; ++r) {
        // The range ColColor to ColSizeCode covers every column except the row number, which is
        // written again below.
        for (int c = ColColor; c <= ColSizeCode; ++c)
            setCell(r, c, QString());
        setCell(r, ColNo, QString::number(r + 1));
    }
    m_storedSh = QList<int>(Goods::MaxVariants, -1);
    // The rule is only reset when it is blank; a chosen rule carries over to the next style.
    if (m_cbbSnKj->currentText().isEmpty())
        m_cbbSnKj->setCurrentText(Goods::defaultSnRule());
}

bool TfrmEditSp::LoadRecord(const QString &code)
{
    try {
        const QSqlDatabase db = session().db();
        const std::optional<Goods::Style> s = Goods::load(db, code);
        if (!s) {
            ShowWarning(QStringLiteral("当前没有商品记录。"));
            return false;
        }
        // The form is cleared first so rows from an earlier record do not remain under a shorter
        // variant list.
        clearForNew();
        edtCode()->setText(s->code);
        m_edtName->setText(s->name);
        m_edtClass->setText(session().data().GetZlClassCodeAndName(QStringLiteral("ZlSpClass"), s->classId));
        m_cbbState->setCurrentText(s->state);
        m_cbbSnKj->setCurrentIndex(m_cbbSnKj->findText(s->snRule));
        m_cbbKg->setEditText(s->kg);
        m_cbbDW->setEditText(s->dw);
        m_cbbJZ->setEditText(s->jz);
        m_cbbPinPai->setEditText(s->pinPai);
        m_prices[0]->setText(s->price.toString(2));
        m_prices[1]->setText(s->outPrice.toString(2));
        m_prices[2]->setText(s->posPrice.toString(2));
        m_edtRemark->setText(s->note);
        // setText does not emit textEdited, so loading does not rebuild the stored barcodes.
        m_edtSN->setText(s->goodsSn);
        const QList<Goods::Variant> variants = Goods::loadVariants(db, code);
        // Variants beyond the grid's row count are not shown.
        for (int r = 0; r < variants.size() && r < Goods::MaxVariants; ++r) {
            const Goods::Variant &v = variants[r];
            setCell(r, ColColor, v.color);
            setCell(r, ColSize, v.size);
            setCell(r, ColMyCode, v.myCode);
            setCell(r, ColSn, v.sn);
            // Limits are shown rounded to whole numbers, so 12.6 shows as "13".
            setCell(r, ColHi, QString::number(qRound64(v.hi)));
            setCell(r, ColLow, QString::number(qRound64(v.low)));
            setCell(r, ColColorCode, v.colorCode);
            setCell(r, ColSizeCode, v.sizeCode);
            m_storedSh[r] = v.storedSh;
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    return true;
}

void TfrmEditSp::EditRecord(const QString &code)
{
    // Edit mode is set before loading; if loading fails, the dialog is not shown.
    setEditMode();
    if (!LoadRecord(code))
        return;
    m_edtName->setFocus();
    showModal();
}

void TfrmEditSp::ViewRecord(const QString &code)
{
    // The record is loaded before switching to view mode, and nothing is shown if loading fails.
    if (!LoadRecord(code))
        return;
    setViewMode();
    // The grid scrolls but nothing in it can change.
    m_grid->setEnabled(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    showModal();
}
