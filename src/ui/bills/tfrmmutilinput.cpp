/*
 * Goods picker for bill lines: the style list from TfrmSelectMaster sits on top, and a
 * colour-by-size matrix of the current style's variants sits beneath it, shown through
 * VariantMatrixModel and edited through QuantityDelegate. Each change of the current style row
 * calls MainAfterScroll, which resets the model around refilling the matrix from the database and
 * then puts the cursor on the first cell that holds a variant. During a reload that call waits for
 * afterReload, so the matrix is filled once. The label under the matrix follows the current cell
 * and every data change. Choosing first commits any open editor and makes sure the matrix belongs
 * to the current row, then builds the GoodsPick from the row's fields plus the ticked lines.
 */
#include "tfrmmutilinput.h"

#include "core/data/database.h"
#include "core/util/money.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/tfrmeditsp.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Formats stock limits the way the grid formats a Count column, so the tooltip and the label read
// like the list.
QString countText(double value)
{
    return displayText(ColumnKind::Count, value);
}

} // namespace

// The matrix of the current style for the view: a cell per colour and size, ticked or not,
// showing its quantity. Cells without a variant are greyed and take nothing. The model keeps
// the matrix, so the view never outlives what it shows.
class VariantMatrixModel : public QAbstractTableModel
{
public:
    explicit VariantMatrixModel(QObject *parent) : QAbstractTableModel(parent) {}

    // Gives write access to the matrix; callers that swap its style go through beginReset and
    // endReset so the view never reads rows from the old style.
    VariantMatrix &matrix() { return m_store; }

    // Around every change of the matrix's styles.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

    // The model is a flat table, so a valid parent has no rows; otherwise there is one row per
    // colour of the matrix.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_store.colours().size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_store.sizes().size());
    }

    // Sizes label the columns and colours label the rows; a section outside the list gets no
    // header instead of indexing past it.
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const QStringList &names = o == Qt::Horizontal ? m_store.sizes() : m_store.colours();
        return section >= 0 && section < names.size() ? QVariant(names[section]) : QVariant();
    }

    // A cell with no variant gets no flags at all, so it cannot be selected, ticked or edited.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (variantOf(index) < 0)
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
               Qt::ItemIsEditable;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int i = variantOf(index);
        // Such cells only answer the background role, with light grey, and are blank otherwise.
        if (i < 0) {
            if (role == Qt::BackgroundRole)
                return QColor(232, 232, 232);
            return {};
        }
        // The quantity is wrapped in an otherwise empty GoodsPickLine only to reuse its
        // quantityText, so the cell, its editor and the tooltip show the same text.
        const GoodsPickLine line{{}, {}, {}, {}, m_store.quantity(i)};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return line.quantityText();
        case Qt::CheckStateRole:
            return m_store.isTicked(i) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ToolTipRole: {
            const Pickers::StyleVariant &v = m_store.variant(i);
            return QStringLiteral("颜色：%1\n尺码：%2\n条形码：%3\n商品编码：%4\n库存上限：%5\n"
                                  "库存下限：%6\n数量录入：%7")
                .arg(v.color, v.size, v.sn, v.myCode, countText(v.hi), countText(v.low),
                     line.quantityText());
        }
        default:
            return {};
        }
    }

    // A tick changes only the tick; a typed quantity must first pass setQuantityText, and a
    // rejected text changes neither quantity nor tick and returns false.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const int i = variantOf(index);
        if (i < 0)
            return false;
        if (role == Qt::CheckStateRole) {
            m_store.setTicked(i, value.toInt() == Qt::Checked);
        } else if (role == Qt::EditRole) {
            // A typed quantity means the variant is wanted.
            if (!m_store.setQuantityText(i, value.toString()))
                return false;
            m_store.setTicked(i, true);
        } else {
            return false;
        }
        // Besides repainting the cell, this drives showVariantInfo through the connection made in
        // the picker's constructor.
        emit dataChanged(index, index);
        return true;
    }

    // Every flag and role check goes through this: the index into the matrix's variant list for a
    // cell, or negative for an invalid index or a cell with no variant.
    int variantOf(const QModelIndex &index) const
    {
        return index.isValid() ? m_store.variantAt(index.row(), index.column()) : -1;
    }

private:
    VariantMatrix m_store;
};

// Quantities are typed as plain numbers with up to four decimals.
class QuantityDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // The validator is only added when the base delegate's editor is a line edit; it is
        // parented to that editor, so it is deleted along with it.
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // At most six integer digits and four decimals: "123456.7890" and "2." pass, "1234567"
            // and "1.23456" cannot be typed.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("\\d{0,6}(\\.\\d{0,4})?")), edit));
            edit->setAlignment(Qt::AlignRight);
        }
        return w;
    }

    // Only a quantity the operator typed ticks its cell: walking past a cell (Tab, Enter, the
    // arrows) with its editor open leaves it as it was.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // isModified stays false when the editor was opened and left without typing, so the cell
        // keeps its quantity and tick.
        if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && !edit->isModified())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Uses the BillGoods list with the captions below and the goods columns without a state caption;
// the chosen price side is kept for afterLayout.
TfrmMutilInput::TfrmMutilInput(Services &services, QWidget *parent, PriceSide priceSide)
    : TfrmSelectMaster(services, Pickers::PickList::BillGoods,
                       Setup{QStringLiteral("frmMutilInput"), QStringLiteral("商品选择"),
                             QStringLiteral("edtSpKey"), QStringLiteral("双击可选中商品信息"),
                             QStringLiteral("选入(&S)"), QStringLiteral("btnAddSp"),
                             QStringLiteral("增加(&A)"), QStringLiteral("返回(&E)"),
                             QStringLiteral("没有商品信息。"), QStringLiteral("mmSpInfo")},
                       GoodsPickerColumns::columns(false), parent),
      m_priceSide(priceSide)
{
    m_model = new VariantMatrixModel(this);
    m_delegate = new QuantityDelegate(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("gdVariant"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key press opens the editor, so a quantity can be typed straight onto the selected cell.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->horizontalHeader()->setDefaultSectionSize(72);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The matrix stays between 150 and 240 pixels high, whatever the number of colours.
    m_view->setMinimumHeight(150);
    m_view->setMaximumHeight(240);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("lblVariant"));
    // The matrix and its label go under the style grid, in the list column beside the class tree.
    listLayout()->addWidget(m_view);
    listLayout()->addWidget(m_info);
    // Tab leaves the style list for the matrix (and moves between the matrix's cells there).
    gdGrid()->view()->setTabKeyNavigation(false);
    setTabOrder(gdGrid()->view(), m_view);

    connect(gdGrid(), &DataGrid::currentRowChanged, this, [this] {
        // A reload refills the matrix once, when it is done.
        if (!reloading())
            MainAfterScroll();
    });
    // The label follows the current cell of the matrix.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmMutilInput::showVariantInfo);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TfrmMutilInput::showVariantInfo);
}

// Runs the dialog modally; goodsPick is only set when chooseCurrent succeeded, and the out button
// clears it.
std::optional<GoodsPick> TfrmMutilInput::pick(Services &services, QWidget *parent, PriceSide priceSide)
{
    TfrmMutilInput picker(services, parent, priceSide);
    picker.exec();
    return picker.goodsPick();
}

QAbstractItemModel *TfrmMutilInput::variantModel() const
{
    return m_model;
}

const VariantMatrix &TfrmMutilInput::matrix() const
{
    return m_model->matrix();
}

// Runs after the saved grid layout is restored, so which price columns show follows the price
// side, not the saved layout.
void TfrmMutilInput::afterLayout()
{
    GoodsPickerColumns::showPrices(gdGrid(), m_priceSide);
}

void TfrmMutilInput::afterReload()
{
    MainAfterScroll();
}

void TfrmMutilInput::MainAfterScroll()
{
    // With no current row the code is empty, and the matrix is filled for that empty code.
    const QString code =
        gdGrid()->currentRow() < 0
            ? QString()
            : gdGrid()->currentValue(QStringLiteral("SpCode")).toString().trimmed();
    m_model->beginReset();
    // Without a current style the matrix is empty: it never offers the variants of a style
    // that is no longer listed.
    try {
        m_model->matrix().setVariants(code, Pickers::styleVariants(session().db(), code));
    } catch (const DbError &e) {
        // On a database error the matrix is cleared and the reset is still ended before the
        // message, so begin and end stay paired.
        m_model->matrix().clear();
        m_model->endReset();
        ShowError(e.text());
        showVariantInfo();
        return;
    }
    m_model->endReset();
    if (m_model->rowCount() > 0) {
        // Start on the first cell that holds a variant.
        for (int r = 0; r < m_model->rowCount() && !m_view->currentIndex().isValid(); ++r) {
            for (int c = 0; c < m_model->columnCount(); ++c) {
                if (m_model->matrix().variantAt(r, c) >= 0) {
                    m_view->setCurrentIndex(m_model->index(r, c));
                    break;
                }
            }
        }
    }
    showVariantInfo();
}

void TfrmMutilInput::showVariantInfo()
{
    // The label is emptied when the current cell holds no variant.
    const int i = m_model->variantOf(m_view->currentIndex());
    if (i < 0) {
        m_info->clear();
        return;
    }
    const Pickers::StyleVariant &v = m_model->matrix().variant(i);
    m_info->setText(QStringLiteral("条形码：%1　商品编码：%2　库存上限：%3　库存下限：%4")
                        .arg(v.sn, v.myCode, countText(v.hi), countText(v.low)));
}

bool TfrmMutilInput::chooseCurrent()
{
    // A quantity still being typed counts (Alt+S does not take the focus from the editor).
    if (QWidget *editor = m_view->indexWidget(m_view->currentIndex())) {
        // Commit goes through setModelData, which still ignores an editor left untyped; closing
        // then removes the editor.
        emit m_delegate->commitData(editor);
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    DataGrid *g = gdGrid();
    const QString code = g->currentValue(QStringLiteral("SpCode")).toString().trimmed();
    // If the matrix still shows another style, it is refilled for the current row; its variants
    // then come back unticked, so the warning below stops the choice.
    if (code != m_model->matrix().styleCode())
        MainAfterScroll();
    if (!m_model->matrix().anyTicked()) {
        ShowWarning(QStringLiteral("请在下面的表格中勾选商品并输入数量后再选入。"));
        return false;
    }
    // The style's fields are read from the current row, with the three reference prices converted
    // by Money::fromVariant.
    GoodsPick p;
    p.code = code;
    p.name = g->currentValue(QStringLiteral("SpName")).toString().trimmed();
    p.kg = g->currentValue(QStringLiteral("SpKg")).toString().trimmed();
    p.dw = g->currentValue(QStringLiteral("SpDw")).toString().trimmed();
    p.price = Money::fromVariant(g->currentValue(QStringLiteral("SpPrice")));
    p.outPrice = Money::fromVariant(g->currentValue(QStringLiteral("SpOutPrice")));
    p.posPrice = Money::fromVariant(g->currentValue(QStringLiteral("SpPosPrice")));
    p.lines = m_model->matrix().tickedLines();
    // Returning true lets btnSelectClick accept the dialog with this pick.
    m_pick = p;
    return true;
}

void TfrmMutilInput::clearResult()
{
    // Called by the out button before rejecting, so pick returns nothing.
    m_pick.reset();
}

void TfrmMutilInput::addRecord()
{
    // Opens the goods editor for a new record; btnAddClick then reloads the list from the root
    // class.
    TfrmEditSp d(services(), this);
    d.AddRecord();
}
