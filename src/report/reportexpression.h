#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class ReportData;
class ReportDataSet;

// Expressions of report texts: "[主表.BillCode]", "合计：[SUM(从表.SpMoney)]",
// "第[Page#]页 共[TotalPages#]页". They read data fields, variables, the page and a fixed set of
// functions, and nothing else: a template cannot reach anything outside the report.
//
// Grammar: numbers, 'text' or "text", data set fields (从表.SpMoney, 从表."Sp Money"),
// variables, Page# TotalPages# Line#, function calls, ( ), unary - and not, * / div mod,
// + - (+ joins when either side is text), = <> < <= > >=, and, or.
// Functions (names in any case): SmallToBig, SUM, COUNT, AVG, MIN, MAX, FormatFloat,
// FormatDateTime, IIF, Round, Abs, Trim, UpperCase, LowerCase, Length, Copy, Str, Date, Time,
// Now.

// The data sets and variables names resolve against, fixed while a report is prepared.
class ExpressionScope
{
public:
    explicit ExpressionScope(const ReportData &data);

    const ReportData &data() const { return m_data; }
    int dataSetCount() const { return int(m_sets.size()); }
    int dataSetIndex(const QString &name) const; // -1 when not bound
    const ReportDataSet *dataSet(int index) const { return m_sets.at(size_t(index)); }
    QString dataSetName(int index) const { return m_names.at(index); }
    QDateTime printTime() const { return m_printTime; }

    // Aggregates whose argument names no data set count the rows of this one.
    int primaryDataSet = -1;

private:
    const ReportData &m_data;
    QStringList m_names;
    std::vector<const ReportDataSet *> m_sets;
    QDateTime m_printTime;
};

// Where an expression is evaluated.
struct EvalContext
{
    std::vector<int> rows; // the current row of every data set of the scope
    int page = 1;
    int totalPages = 1;
    int line = 0; // Line#: the row's number in its band, from 1
    // Aggregates over this data set take only rows first..last (the page footer's page);
    // over any other data set, every row.
    int rangeSet = -1;
    int rangeFirst = 0;
    int rangeLast = -1;
};

namespace ReportExpr {
struct Node;
}

class Expression
{
public:
    ~Expression();

    // Null with the reason when the text is not an expression of this grammar, or names a
    // field, variable or function that does not exist.
    static std::shared_ptr<const Expression> compile(const QString &text,
                                                     const ExpressionScope &scope, QString *error);

    QVariant evaluate(const ExpressionScope &scope, const EvalContext &context) const;
    bool usesTotalPages() const { return m_usesTotalPages; }
    // A bare field: it prints in its data set's own display format.
    bool isField(int *set, int *column) const;

private:
    Expression() = default;
    std::unique_ptr<ReportExpr::Node> m_root;
    bool m_usesTotalPages = false;
};

// Text with [expressions] between literal parts.
class TextTemplate
{
public:
    bool compile(const QString &text, const ExpressionScope &scope, QString *error);
    // Each value in `format` when it suits the value, else as its field or plainly.
    QString evaluate(const ExpressionScope &scope, const EvalContext &context,
                     const QString &format) const;
    bool usesTotalPages() const;
    bool isConstant() const;
    // Values print in the display format of this column of a data set (a table's totals).
    void setColumnFormat(int set, int column);

private:
    struct Segment
    {
        QString literal;
        std::shared_ptr<const Expression> expression;
    };
    std::vector<Segment> m_segments;
    int m_formatSet = -1;
    int m_formatColumn = -1;
};

// A text evaluated on the first row of every data set, page 1 of 1: the designer's sample
// values and a quick check of an expression. Null string with the reason on failure.
QString evaluateText(const QString &text, const ReportData &data, QString *error);
