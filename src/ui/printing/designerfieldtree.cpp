/*
 * Fills a two-column tree with insertable entries: the fields of each data set, the variables
 * grouped by category, and the built-in page, line, date and time tokens. Each entry stores its
 * DesignerInsert, encoded as bytes, under a user data role of column 0. insertOf decodes it back,
 * so double-click, Enter, dragging and the context menu all start from the same stored payload.
 * The payload is a QDataStream record led by a version byte, and decoding rejects truncated bytes,
 * another version or an unknown kind. A drag carries the encoded insert under the scene's mime
 * type and also the expression as plain text.
 */
#include "designerfieldtree.h"

#include "core/app/appstate.h"
#include "designerpainter.h"
#include "designerscene.h"
#include "report/reportdata.h"
#include "report/reporttemplate.h"
#include "report/reportvariables.h"

#include <QContextMenuEvent>
#include <QDataStream>
#include <QHeaderView>
#include <QIODevice>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {

// Column-0 role holding an entry's encoded insert; group rows never get one, so insertOf returns
// nullopt for them.
constexpr int PayloadRole = Qt::UserRole;
// Written first by encode and checked by decode, which refuses any other value; a change to the
// field layout needs a new number.
constexpr quint8 PayloadVersion = 1;

// A Text-kind insert with empty data set and field and numeric false, as used for variables,
// built-ins and totals.
DesignerInsert textInsert(const QString &text)
{
    DesignerInsert insert;
    insert.kind = DesignerInsert::Kind::Text;
    insert.text = text;
    return insert;
}

// For example, "CompanyName" becomes "[CompanyName]".
QString variableText(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace

// DesignerInsert ---------------------------------------------------------------------------

QString DesignerInsert::expression() const
{
    // Field kind builds its text from the data set and field; Text kind returns `text` unchanged,
    // so variable and built-in texts already carry their brackets.
    if (kind == Kind::Field)
        return QLatin1Char('[') + DesignerPainter::fieldReference(dataSet, field) +
               QLatin1Char(']');
    return text;
}

QByteArray DesignerInsert::encode() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The order here must match the order decode reads; the kind is written as a byte, 0 for Field
    // and 1 for Text.
    out << PayloadVersion << quint8(kind) << dataSet << field << text << numeric;
    return bytes;
}

std::optional<DesignerInsert> DesignerInsert::decode(const QByteArray &bytes)
{
    QDataStream in(bytes);
    quint8 version = 0, kind = 0;
    DesignerInsert insert;
    in >> version >> kind >> insert.dataSet >> insert.field >> insert.text >> insert.numeric;
    // A short or empty payload fails on the stream status or on the version, which stays 0; a kind
    // above 1 has no enum value.
    if (in.status() != QDataStream::Ok || version != PayloadVersion || kind > 1)
        return std::nullopt;
    insert.kind = Kind(kind);
    return insert;
}

// DesignerFieldTree ------------------------------------------------------------------------

DesignerFieldTree::DesignerFieldTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("名称"), QStringLiteral("说明")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setDragEnabled(true);
    // Drag-only with a copy action: entries are dragged out but never removed or dropped into the
    // tree.
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-clicking a group row has no payload, so nothing is emitted.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (const auto insert = insertOf(item))
            emit insertRequested(*insert);
    });
}

QTreeWidgetItem *DesignerFieldTree::addEntry(QTreeWidgetItem *parent, const QString &name,
                                             const QString &title, const DesignerInsert &insert)
{
    auto *item = new QTreeWidgetItem(parent, {name, title});
    item->setData(0, PayloadRole, insert.encode());
    item->setToolTip(0, insert.expression());
    item->setToolTip(1, insert.expression());
    // Enabled, selectable and draggable, but not editable or a drop target.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return item;
}

void DesignerFieldTree::populate(const ReportData *data, const ReportTemplate &report)
{
    // Deletes every previous item, so item pointers taken from an earlier populate are no longer
    // valid.
    clear();
    // Group rows are top-level, bold, enabled but not selectable, and carry no payload.
    auto group = [this](const QString &title) {
        auto *item = new QTreeWidgetItem(this, {title});
        item->setFlags(Qt::ItemIsEnabled);
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        return item;
    };

    // The data sets the report binds, then those the template names that are not bound here
    // (a kind of print that binds "空表" only sometimes), with the fields the template uses.
    QStringList names = data ? data->dataSetNames() : QStringList();
    // Per data set, the fields Field objects use, each listed once in first-seen order.
    QHash<QString, QStringList> usedFields;
    for (const ReportBand &band : report.bands) {
        // A band's own data set is collected along with each of its objects' sets; empty names are
        // dropped below.
        QStringList sets{band.dataSet};
        for (const ReportObject &o : band.objects) {
            sets.append(o.dataSet);
            if (o.kind == ObjectKind::Field && !o.dataSet.isEmpty() && !o.field.isEmpty() &&
                !usedFields[o.dataSet].contains(o.field))
                usedFields[o.dataSet].append(o.field);
        }
        // Bound names keep the data's order; unbound ones follow in the order the bands and
        // objects first name them.
        for (const QString &set : std::as_const(sets)) {
            if (!set.isEmpty() && !names.contains(set))
                names.append(set);
        }
    }
    for (const QString &name : std::as_const(names)) {
        QTreeWidgetItem *setItem = group(name);
        setItem->setText(1, QStringLiteral("数据集"));
        // A bound set lists all its columns; the title column stays blank when the title is just
        // the column name.
        const ReportDataSet *ds = data ? data->dataSet(name) : nullptr;
        if (ds) {
            for (int c = 0; c < ds->columnCount(); ++c) {
                DesignerInsert insert;
                insert.kind = DesignerInsert::Kind::Field;
                insert.dataSet = name;
                insert.field = ds->columnName(c);
                insert.numeric = ds->columnNumeric(c);
                const QString title = ds->columnTitle(c);
                addEntry(setItem, insert.field, title == insert.field ? QString() : title, insert);
            }
        } else {
            // An unbound set lists only fields the template uses, all non-numeric, so they offer
            // no total in the context menu.
            for (const QString &field : usedFields.value(name)) {
                DesignerInsert insert;
                insert.kind = DesignerInsert::Kind::Field;
                insert.dataSet = name;
                insert.field = field;
                addEntry(setItem, field, QString(), insert);
            }
        }
    }

    // Variables by category, as the print sets them; without data, the ones every print sets.
    QList<ReportVariables::Variable> variables =
        data ? data->variables() : QList<ReportVariables::Variable>();
    // Null data and data without variables both fall back to the standard set.
    if (variables.isEmpty())
        variables = ReportVariables::standardVariables(appState(), 0);
    QHash<QString, QTreeWidgetItem *> categories;
    for (const ReportVariables::Variable &v : std::as_const(variables)) {
        // Categories are keyed by the raw category text, but the group shows it trimmed, so names
        // differing only in spaces give separate groups with the same title.
        QTreeWidgetItem *&category = categories[v.category];
        if (!category) {
            category = group(v.category.trimmed());
            category->setText(1, QStringLiteral("变量"));
        }
        // Column 1 shows the variable's current value rather than a description.
        addEntry(category, v.name, v.value.toString(), textInsert(variableText(v.name)));
    }

    // The system group is added on every call, with or without data.
    QTreeWidgetItem *system = group(QStringLiteral("系统变量"));
    const struct
    {
        const char16_t *name;
        const char16_t *title;
        const char16_t *text;
    } builtins[] = {
        {u"Page#", u"页码", u"[Page#]"},
        {u"TotalPages#", u"总页数", u"[TotalPages#]"},
        {u"第几页 共几页", u"页码和总页数", u"第[Page#]页 共[TotalPages#]页"},
        {u"Line#", u"行号", u"[Line#]"},
        {u"Date", u"打印日期", u"[Date]"},
        {u"Time", u"打印时间", u"[Time]"},
    };
    for (const auto &b : builtins) {
        addEntry(system, QString::fromUtf16(b.name), QString::fromUtf16(b.title),
                 textInsert(QString::fromUtf16(b.text)));
    }
    expandAll();
}

std::optional<DesignerInsert> DesignerFieldTree::insertOf(const QTreeWidgetItem *item) const
{
    if (!item)
        return std::nullopt;
    // An item without a payload yields empty bytes; a payload that fails to decode also gives
    // nullopt.
    const QByteArray payload = item->data(0, PayloadRole).toByteArray();
    if (payload.isEmpty())
        return std::nullopt;
    return DesignerInsert::decode(payload);
}

QTreeWidgetItem *DesignerFieldTree::fieldItem(const QString &dataSet, const QString &field) const
{
    // Searches only top-level groups and their direct children, returning the first matching Field
    // entry.
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem *set = topLevelItem(g);
        for (int i = 0; i < set->childCount(); ++i) {
            const auto insert = insertOf(set->child(i));
            if (insert && insert->kind == DesignerInsert::Kind::Field &&
                insert->dataSet == dataSet && insert->field == field)
                return set->child(i);
        }
    }
    return nullptr;
}

QTreeWidgetItem *DesignerFieldTree::variableItem(const QString &name) const
{
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem *category = topLevelItem(g);
        for (int i = 0; i < category->childCount(); ++i) {
            const auto insert = insertOf(category->child(i));
            // Matches by the shown name among Text entries of any group, built-ins included;
            // variable groups come first, so a variable wins over a built-in of the same name.
            if (insert && insert->kind == DesignerInsert::Kind::Text &&
                category->child(i)->text(0) == name)
                return category->child(i);
        }
    }
    return nullptr;
}

QStringList DesignerFieldTree::mimeTypes() const
{
    return {DesignerScene::InsertMimeType, QStringLiteral("text/plain")};
}

QMimeData *DesignerFieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first item is used; the tree allows a single selection.
    const auto insert = items.isEmpty() ? std::nullopt : insertOf(items.first());
    if (!insert)
        return nullptr;
    auto *mime = new QMimeData;
    // Drops onto the scene read these bytes through DesignerInsert::decode.
    mime->setData(DesignerScene::InsertMimeType, insert->encode());
    // Dropped into a text editor, the entry becomes its expression.
    mime->setText(insert->expression());
    return mime;
}

void DesignerFieldTree::keyPressEvent(QKeyEvent *event)
{
    // Enter on an entry is consumed; on a group or nothing it goes to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const auto insert = currentInsert()) {
            emit insertRequested(*insert);
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void DesignerFieldTree::contextMenuEvent(QContextMenuEvent *event)
{
    // Right-clicking empty space or a group row shows no menu.
    QTreeWidgetItem *item = itemAt(event->pos());
    const auto insert = insertOf(item);
    if (!insert)
        return;
    setCurrentItem(item);
    QMenu menu(this);
    // Each action captures its own copy of the insert.
    menu.addAction(QStringLiteral("插入为新对象"), this,
                   [this, i = *insert] { emit insertRequested(i); });
    menu.addAction(QStringLiteral("插入到所选文本"), this,
                   [this, i = *insert] { emit insertIntoTextRequested(i); });
    // Only bound numeric columns get the totals; for example a reference R gives "[SUM(R)]" and,
    // wrapped in SmallToBig, "[SmallToBig(SUM(R))]".
    if (insert->kind == DesignerInsert::Kind::Field && insert->numeric) {
        const QString ref = DesignerPainter::fieldReference(insert->dataSet, insert->field);
        menu.addSeparator();
        menu.addAction(QStringLiteral("插入合计"), this, [this, ref] {
            emit insertRequested(textInsert(QStringLiteral("[SUM(%1)]").arg(ref)));
        });
        menu.addAction(QStringLiteral("插入合计（大写金额）"), this, [this, ref] {
            emit insertRequested(textInsert(QStringLiteral("[SmallToBig(SUM(%1))]").arg(ref)));
        });
    }
    // Runs the menu modally at the cursor; the chosen action emits before exec returns.
    menu.exec(event->globalPos());
}
