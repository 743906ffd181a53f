#pragma once

#include "core/lists/listcolumn.h"
#include "report/reportvariables.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace Db {
class Query;
}

// What a report prints: named data sets bound by the program ("主表", "从表", "空表") and
// variables in categories. A data set is a small interface, so a bill's lines, an in-memory
// label table or a list window's rows can all be printed without copying into one type.
class ReportDataSet
{
public:
    virtual ~ReportDataSet() = default;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;

    // Title for the automatic table; the name when there is none.
    virtual QString columnTitle(int column) const { return columnName(column); }
    // How a value of the column prints without a format of the template's own.
    virtual QString displayText(int row, int column) const;
    virtual QString formatValue(int column, const QVariant &value) const;
    // Relative width of the column in the automatic table.
    virtual double columnWidth(int column) const;
    virtual bool columnNumeric(int column) const;
    // The automatic table prints a total under the column.
    virtual bool columnSummed(int column) const;
    // The automatic table leaves hidden columns out; expressions still read them.
    virtual bool columnVisible(int column) const;

    // Column by name without regard to case; -1 when there is none.
    int columnIndex(const QString &name) const;
};

// Rows held in memory, one QVariantList per row in column order.
class ReportTable : public ReportDataSet
{
public:
    struct Column
    {
        QString name;
        QString title;
        ColumnKind kind = ColumnKind::Text;
        int width = 100;
        bool summed = false;
        bool visible = true;
    };

    ReportTable() = default;
    explicit ReportTable(const QStringList &names);
    // The columns of a list with their titles, display kinds and widths, hidden ones included,
    // so that the rows PagedListModel::forEachRow gives can be added as they come.
    explicit ReportTable(const QList<ListColumn> &columns);
    // Every row of an executed query, columns named as the query names them (the aliases of
    // the bill line statements). Reads the query to its end.
    static std::shared_ptr<ReportTable> fromQuery(Db::Query &query);

    void addColumn(const Column &column);
    void addRow(const QVariantList &values);
    void reserve(int rows) { m_rows.reserve(rows); }
    void clearRows() { m_rows.clear(); }

    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int column) const override { return m_columns.at(column).name; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int column) const override;
    QString columnTitle(int column) const override;
    QString formatValue(int column, const QVariant &value) const override;
    double columnWidth(int column) const override { return m_columns.at(column).width; }
    bool columnNumeric(int column) const override;
    bool columnSummed(int column) const override { return m_columns.at(column).summed; }
    bool columnVisible(int column) const override { return m_columns.at(column).visible; }

private:
    QList<Column> m_columns;
    QList<QVariantList> m_rows;
};

// One row of another data set: "主表" printed from a list prints the list's current record.
class ReportCurrentRow : public ReportDataSet
{
public:
    ReportCurrentRow(std::shared_ptr<const ReportDataSet> source, int row);

    int columnCount() const override { return m_source->columnCount(); }
    QString columnName(int column) const override { return m_source->columnName(column); }
    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QString columnTitle(int column) const override { return m_source->columnTitle(column); }
    QString displayText(int row, int column) const override;
    QString formatValue(int column, const QVariant &value) const override;
    double columnWidth(int column) const override { return m_source->columnWidth(column); }
    bool columnNumeric(int column) const override { return m_source->columnNumeric(column); }
    bool columnSummed(int column) const override { return m_source->columnSummed(column); }
    bool columnVisible(int column) const override { return m_source->columnVisible(column); }

private:
    std::shared_ptr<const ReportDataSet> m_source;
    int m_row;
};

class ReportData
{
public:
    void setDataSet(const QString &name, std::shared_ptr<const ReportDataSet> dataSet);
    void removeDataSet(const QString &name);
    const ReportDataSet *dataSet(const QString &name) const;
    QStringList dataSetNames() const { return m_dataSetNames; }

    void clearVariables() { m_variables.clear(); }
    // Replaces a variable of the same name (names match without regard to case).
    void setVariable(const QString &category, const QString &name, const QVariant &value);
    void addVariables(const QList<ReportVariables::Variable> &variables);
    const QList<ReportVariables::Variable> &variables() const { return m_variables; }
    // Index into variables(), or -1.
    int variableIndex(const QString &name) const;

    // The moment the report is printed ([Date], [Time], [Now]); the current time unless set.
    void setPrintTime(const QDateTime &time) { m_printTime = time; }
    QDateTime printTime() const;

private:
    QStringList m_dataSetNames;
    QHash<QString, std::shared_ptr<const ReportDataSet>> m_dataSets;
    QList<ReportVariables::Variable> m_variables;
    QDateTime m_printTime;
};
