#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// The tree of a compiled report expression, shared by the parser and the evaluator.

class ExpressionScope;

namespace ReportExpr {

enum class Fn
{
    SmallToBig,
    Sum,
    Count,
    Avg,
    Min,
    Max,
    FormatFloat,
    FormatDateTime,
    Iif,
    Round,
    Abs,
    Trim,
    UpperCase,
    LowerCase,
    Length,
    Copy,
    Str,
    Date,
    Time,
    Now,
};

struct FnInfo
{
    Fn fn;
    const char *name;
    int minArgs;
    int maxArgs;
    bool aggregate;
};

// The functions a template can call, by name without regard to case; null for any other.
const FnInfo *findFunction(const QString &name);

enum class Builtin
{
    Page,
    TotalPages,
    Line
};

struct Node
{
    enum Op
    {
        Const,
        Field,
        Variable,
        BuiltinValue,
        DataSetRef,
        Neg,
        Not,
        Add,
        Sub,
        Mul,
        Div,
        IntDiv,
        Mod,
        Eq,
        Ne,
        Lt,
        Le,
        Gt,
        Ge,
        And,
        Or,
        Call,
    };
    Op op = Const;
    QVariant constant;
    int set = -1;   // Field, DataSetRef, aggregates: the data set
    int index = -1; // Field: column; Variable: index; BuiltinValue: Builtin; Call: Fn
    int depth = 1;
    std::vector<std::unique_ptr<Node>> args;
};

// Null with the reason when the text is not a valid expression over the scope.
std::unique_ptr<Node> parse(const QString &text, const ExpressionScope &scope, QString *error,
                            bool *usesTotalPages);

} // namespace ReportExpr
