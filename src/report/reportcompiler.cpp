/*
 * Prepares template bands for the report engine. expandTables rewrites the band list and turns
 * every automatic table object into plain text objects: a field cell per column in the table's
 * data band, bold titles in a column header band, and totals in a detail footer band, adding those
 * bands when absent. Compiler::compile converts one band, resolving its data set and compiling
 * each visible object through compileObject. compileObject compiles the object's expression,
 * builds its PreparedStyle and shares text measurers between objects with the same font. A failure
 * returns false with a message naming the band or object.
 */
#include "reportcompiler.h"

#include "report/reportdata.h"

namespace ReportCompile {
namespace {

QString fieldExpression(const QString &dataSet, const QString &field)
{
    // Doubles inner quotes to match the parser's quote rule: field a"b in Orders gives
    // [Orders."a""b"].
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, quoted);
}

QString literalText(const QString &text)
{
    QString t = text;
    // Each [ in a title is doubled before the title becomes object text, where fieldExpression's
    // output shows that brackets enclose expressions.
    return t.replace(QLatin1Char('['), QStringLiteral("[["));
}

// Returns the first band of the kind, or appends an empty band of zero height. The pointer points
// into the list, so a later append may invalidate it.
ReportBand *findOrAddBand(QList<ReportBand> &bands, BandKind kind)
{
    for (ReportBand &b : bands) {
        if (b.kind == kind)
            return &b;
    }
    ReportBand band;
    band.kind = kind;
    band.height = 0;
    bands.append(band);
    return &bands.last();
}

// The automatic table becomes ordinary objects: a title per column in the column header, a
// field per column in its band and, for columns the data set sums, a total in the detail footer.
} // namespace

bool expandTables(QList<ReportBand> &bands, const ExpressionScope &scope, QString *error)
{
    // Sizes are reread on every pass, so bands appended inside the loop are scanned as well.
    for (qsizetype b = 0; b < bands.size(); ++b) {
        for (qsizetype i = 0; i < bands[b].objects.size(); ++i) {
            // The table is copied because removeAt destroys the element; i-- keeps the index on
            // the object that moves into its slot.
            const ReportObject table = bands[b].objects.at(i);
            if (table.kind != ObjectKind::Table)
                continue;
            bands[b].objects.removeAt(i--);
            // A hidden table is removed and produces nothing.
            if (!table.visible)
                continue;
            const BandKind kind = bands[b].kind;
            if (kind != BandKind::MasterData && kind != BandKind::DetailData) {
                *error = QStringLiteral("自动表格“%1”只能放在数据区域里").arg(table.name);
                return false;
            }
            // The table's own data set wins; otherwise the band's is used.
            const QString dataSetName = table.dataSet.isEmpty() ? bands[b].dataSet : table.dataSet;
            if (dataSetName.isEmpty()) {
                *error = QStringLiteral("自动表格“%1”没有指定数据集").arg(table.name);
                return false;
            }
            if (table.canGrow && table.wordWrap)
                bands[b].canGrow = true;
            // A band without a data set takes the table's; a different data set already on the
            // band is an error.
            if (bands[b].dataSet.isEmpty()) {
                bands[b].dataSet = dataSetName;
            } else if (bands[b].dataSet != dataSetName) {
                *error = QStringLiteral("自动表格“%1”的数据集“%2”与所在区域的数据集“%3”不同")
                             .arg(table.name, dataSetName, bands[b].dataSet);
                return false;
            }
            const int set = scope.dataSetIndex(dataSetName);
            if (set < 0) {
                *error = QStringLiteral("未知的数据集“%1”").arg(dataSetName);
                return false;
            }
            const ReportDataSet *ds = scope.dataSet(set);
            QList<int> shown;
            for (int c = 0; c < ds->columnCount(); ++c) {
                if (ds->columnVisible(c))
                    shown.append(c);
            }
            // With no visible columns, the table vanishes without an error.
            if (shown.isEmpty())
                continue;
            double total = 0;
            bool summed = false;
            for (int c : std::as_const(shown)) {
                // Widths below 1 count as 1, so every column gets a share.
                total += std::max(1.0, ds->columnWidth(c));
                summed = summed || ds->columnSummed(c);
            }

            ReportObject cell;
            cell.kind = ObjectKind::Text;
            cell.font = table.font;
            cell.frame = table.frame;
            cell.lineWidth = table.lineWidth;
            cell.lineColor = table.lineColor;
            cell.textColor = table.textColor;
            cell.wordWrap = table.wordWrap;
            cell.canGrow = table.canGrow;

            QList<ReportObject> rowCells, titleCells, totalCells;
            double x = table.geometry.x();
            for (int c : std::as_const(shown)) {
                // Columns share the table width in proportion: widths 2, 1 and 1 in an 80 mm table
                // give 40, 20 and 20 mm.
                const double w = table.geometry.width() * std::max(1.0, ds->columnWidth(c)) / total;
                const bool numeric = ds->columnNumeric(c);
                ReportObject field = cell;
                field.name = table.name + QLatin1Char('.') + ds->columnName(c);
                field.geometry = QRectF(x, table.geometry.y(), w, table.geometry.height());
                field.hAlign = numeric ? HAlign::Right : HAlign::Left;
                field.text = fieldExpression(dataSetName, ds->columnName(c));
                rowCells.append(field);

                ReportObject title = cell;
                title.name = field.name;
                title.font.bold = true;
                title.hAlign = HAlign::Center;
                title.text = literalText(ds->columnTitle(c));
                // Top is 0 for now; titles are moved below any existing header content further
                // down.
                title.geometry = QRectF(x, 0, w, table.headerHeight);
                titleCells.append(title);

                ReportObject sum = cell;
                sum.name = field.name;
                sum.hAlign = field.hAlign;
                if (ds->columnSummed(c)) {
                    // Strips the outer brackets from the field expression and wraps it in SUM,
                    // giving [SUM(Orders."Qty")].
                    sum.text =
                        QStringLiteral("[SUM(%1)]")
                            .arg(fieldExpression(dataSetName, ds->columnName(c)).mid(1).chopped(1));
                    // Marks the total for the data set's own display format (see compile).
                    sum.dataSet = dataSetName;
                    sum.field = ds->columnName(c);
                } else if (c == shown.front()) {
                    sum.text = QStringLiteral("合计");
                }
                sum.geometry = QRectF(x, 0, w, table.geometry.height());
                totalCells.append(sum);
                x += w;
            }
            bands[b].objects.append(rowCells);

            // Titles are placed at the header's current height, and the header then grows, so two
            // tables stack their titles.
            if (table.headerHeight > 0) {
                ReportBand *header = findOrAddBand(bands, BandKind::ColumnHeader);
                for (ReportObject &t : titleCells) {
                    t.geometry.moveTop(header->height);
                    header->objects.append(t);
                }
                header->height += table.headerHeight;
            }
            // The footer is added only when at least one shown column is summed.
            if (summed) {
                ReportBand *footer = findOrAddBand(bands, BandKind::DetailFooter);
                for (ReportObject &t : totalCells) {
                    t.geometry.moveTop(footer->height);
                    footer->objects.append(t);
                }
                footer->height += table.geometry.height();
            }
        }
    }
    return true;
}


bool Compiler::compile(const ReportBand &band, CompiledBand *out, QString *error)
{
    out->kind = band.kind;
    out->height = band.height;
    out->canGrow = band.canGrow;
    // A band without a data set leaves out->set as it was.
    if (!band.dataSet.isEmpty()) {
        out->set = m_scope.dataSetIndex(band.dataSet);
        if (out->set < 0) {
            *error =
                QStringLiteral("区域“%1”的数据集“%2”没有数据")
                    .arg(band.name.isEmpty() ? bandKindName(band.kind) : band.name, band.dataSet);
            return false;
        }
    }
    // Hidden objects are skipped; the others keep their template order.
    for (const ReportObject &o : band.objects) {
        if (!o.visible)
            continue;
        CompiledObject c;
        if (!compileObject(o, &c, error))
            return false;
        out->objects.push_back(std::move(c));
    }
    return true;
}

bool Compiler::compileObject(const ReportObject &o, CompiledObject *c, QString *error)
{
    c->kind = o.kind;
    c->geometry = o.geometry;
    c->format = o.format;
    c->wordWrap = o.wordWrap;
    // Growing needs word wrap; without it, canGrow is dropped.
    c->canGrow = o.canGrow && o.wordWrap;
    c->symbology = o.symbology;

    PreparedStyle style = reportStyleOf(o);

    const QString objectName = o.name.isEmpty() ? objectKindName(o.kind) : o.name;
    QString why;
    switch (o.kind) {
    case ObjectKind::Text:
    case ObjectKind::Barcode:
        if (!c->text.compile(o.text, m_scope, &why)) {
            *error = QStringLiteral("报表对象“%1”：%2").arg(objectName, why);
            return false;
        }
        // expandTables marks its totals with dataSet and field. This applies that column's format
        // to the compiled text, and ignores an unknown data set.
        if (o.kind == ObjectKind::Text && !o.dataSet.isEmpty() && !o.field.isEmpty()) {
            const int set = m_scope.dataSetIndex(o.dataSet);
            if (set >= 0)
                c->text.setColumnFormat(set, m_scope.dataSet(set)->columnIndex(o.field));
        }
        break;
    case ObjectKind::Field:
        if (o.dataSet.isEmpty() || o.field.isEmpty()) {
            *error = QStringLiteral("报表对象“%1”：没有指定数据集和字段").arg(objectName);
            return false;
        }
        // A Field object compiles the same bracketed expression that expandTables writes for table
        // cells.
        if (!c->text.compile(fieldExpression(o.dataSet, o.field), m_scope, &why)) {
            *error = QStringLiteral("报表对象“%1”：%2").arg(objectName, why);
            return false;
        }
        break;
    case ObjectKind::Image:
        // An object without image data is accepted; only data that fails to decode is an error.
        if (!o.image.isEmpty()) {
            style.image = QImage::fromData(o.image);
            if (style.image.isNull()) {
                *error = QStringLiteral("报表对象“%1”：图片数据无效").arg(objectName);
                return false;
            }
        }
        break;
    case ObjectKind::Line:
    case ObjectKind::Rect:
    case ObjectKind::Table:
        break;
    }
    c->usesTotalPages = c->hasText() && c->text.usesTotalPages();
    if (c->hasText()) {
        // Objects with the same font share their measurements.
        const QString key = style.font.toString();
        auto &measure = m_measures[key];
        if (!measure)
            measure = std::make_shared<TextMeasure>(style.font);
        c->measure = measure;
        style.lineHeight = measure->lineHeight();
    }
    // The style lives in the compiler, and the compiled object keeps a pointer to the stored copy.
    m_styles.push_back(style);
    c->style = &m_styles.back();
    return true;
}


} // namespace ReportCompile
