/*
 * Implements the default column behaviour of the data-set interface and three concrete sources: an
 * in-memory table filled with columns first and then rows, a one-row view that forwards every call
 * to another data set with its row fixed, and the registry of named data sets and variables that a
 * report reads. Display text goes from displayText through the virtual formatValue, so a subclass
 * that overrides only formatValue still changes how values print. Data sets are held by shared
 * pointers, so a current-row view keeps its source alive for as long as the view exists.
 */
#include "reportdata.h"

#include "report/reportformat.h"

#include "core/data/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

// ReportDataSet ----------------------------------------------------------------------------

QString ReportDataSet::displayText(int row, int column) const
{
    // Reads the raw value and passes it through the virtual formatValue, so an override of
    // formatValue also takes effect here.
    return formatValue(column, value(row, column));
}

QString ReportDataSet::formatValue(int column, const QVariant &value) const
{
    Q_UNUSED(column);
    return ReportFormat::plainText(value);
}

double ReportDataSet::columnWidth(int column) const
{
    Q_UNUSED(column);
    return 100;
}

bool ReportDataSet::columnNumeric(int column) const
{
    // Judged by the first row that has a value.
    const int rows = std::min(rowCount(), 50);
    // At most the first 50 rows are scanned; a column that is null in all of them, or a data set
    // with no rows, counts as not numeric.
    for (int r = 0; r < rows; ++r) {
        const QVariant v = value(r, column);
        if (v.isNull())
            continue;
        // The first non-null value decides by itself: a numeric type returns true, and any other
        // type, strings included, returns false without looking at further rows.
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool ReportDataSet::columnSummed(int column) const
{
    Q_UNUSED(column);
    return false;
}

bool ReportDataSet::columnVisible(int column) const
{
    Q_UNUSED(column);
    return true;
}

int ReportDataSet::columnIndex(const QString &name) const
{
    const int n = columnCount();
    for (int c = 0; c < n; ++c) {
        // When two column names differ only in case, the first one wins.
        if (columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// ReportTable ------------------------------------------------------------------------------

ReportTable::ReportTable(const QStringList &names)
{
    for (const QString &name : names)
        addColumn({name, name});
}

ReportTable::ReportTable(const QList<ListColumn> &columns)
{
    for (const ListColumn &c : columns)
        addColumn({c.field, c.title, c.kind, c.width, c.summed, c.visible()});
}

std::shared_ptr<ReportTable> ReportTable::fromQuery(Db::Query &query)
{
    auto table = std::make_shared<ReportTable>();
    // Column names are taken from the record before any row is read; each row then holds exactly
    // that many values.
    const QSqlRecord record = query.record();
    const int columns = record.count();
    for (int c = 0; c < columns; ++c)
        table->addColumn({record.fieldName(c), record.fieldName(c)});
    QVariantList row;
    while (query.next()) {
        // The same list is cleared and refilled for each row; appending it to the QList stores a
        // separate copy, so earlier rows keep their values.
        row.clear();
        for (int c = 0; c < columns; ++c)
            row.append(query.value(c));
        table->addRow(row);
    }
    return table;
}

void ReportTable::addColumn(const Column &column)
{
    m_columns.append(column);
}

void ReportTable::addRow(const QVariantList &values)
{
    m_rows.append(values);
}

QVariant ReportTable::value(int row, int column) const
{
    // The row must be in range, but a column past the end of a short row gives an invalid QVariant
    // instead of failing.
    return m_rows.at(row).value(column);
}

QString ReportTable::columnTitle(int column) const
{
    const Column &c = m_columns.at(column);
    return c.title.isEmpty() ? c.name : c.title;
}

QString ReportTable::formatValue(int column, const QVariant &value) const
{
    const ColumnKind kind = m_columns.at(column).kind;
    // Text columns use plain formatting; every other kind goes through the global displayText for
    // that kind.
    if (kind == ColumnKind::Text)
        return ReportFormat::plainText(value);
    return ::displayText(kind, value);
}

bool ReportTable::columnNumeric(int column) const
{
    const Column &c = m_columns.at(column);
    // A Text column declares no numeric kind, so the base class scan of its values decides.
    if (c.kind == ColumnKind::Text)
        return ReportDataSet::columnNumeric(column);
    return c.kind == ColumnKind::Integer || c.kind == ColumnKind::Price ||
           c.kind == ColumnKind::Count || c.kind == ColumnKind::Money;
}

// ReportCurrentRow -------------------------------------------------------------------------

ReportCurrentRow::ReportCurrentRow(std::shared_ptr<const ReportDataSet> source, int row)
    : m_source(std::move(source)), m_row(row)
{
}

int ReportCurrentRow::rowCount() const
{
    // An out-of-range row makes the view empty, so bands bound to it print nothing; otherwise it
    // has exactly one row.
    return m_row >= 0 && m_row < m_source->rowCount() ? 1 : 0;
}

QVariant ReportCurrentRow::value(int row, int column) const
{
    Q_UNUSED(row);
    // The row argument is ignored; every row reads the source row fixed at construction.
    return m_source->value(m_row, column);
}

QString ReportCurrentRow::displayText(int row, int column) const
{
    Q_UNUSED(row);
    return m_source->displayText(m_row, column);
}

QString ReportCurrentRow::formatValue(int column, const QVariant &value) const
{
    return m_source->formatValue(column, value);
}

// ReportData -------------------------------------------------------------------------------

void ReportData::setDataSet(const QString &name, std::shared_ptr<const ReportDataSet> dataSet)
{
    // Passing a null data set removes the name instead of storing null.
    if (!dataSet) {
        removeDataSet(name);
        return;
    }
    // Names keep the order of first insertion; replacing an existing set keeps its place in that
    // order.
    if (!m_dataSets.contains(name))
        m_dataSetNames.append(name);
    m_dataSets.insert(name, std::move(dataSet));
}

void ReportData::removeDataSet(const QString &name)
{
    m_dataSets.remove(name);
    m_dataSetNames.removeAll(name);
}

const ReportDataSet *ReportData::dataSet(const QString &name) const
{
    const auto it = m_dataSets.constFind(name);
    return it == m_dataSets.constEnd() ? nullptr : it->get();
}

void ReportData::setVariable(const QString &category, const QString &name, const QVariant &value)
{
    // A case-insensitive match replaces the variable in place, so it keeps its position while
    // taking the new spelling, category and value.
    const int i = variableIndex(name);
    if (i >= 0)
        m_variables[i] = {category, name, value};
    else
        m_variables.append({category, name, value});
}

void ReportData::addVariables(const QList<ReportVariables::Variable> &variables)
{
    for (const ReportVariables::Variable &v : variables)
        setVariable(v.category, v.name, v.value);
}

int ReportData::variableIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_variables.size(); ++i) {
        if (m_variables.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QDateTime ReportData::printTime() const
{
    // While no time is set, each call reads the clock again, so two calls can return different
    // moments.
    return m_printTime.isValid() ? m_printTime : QDateTime::currentDateTime();
}
