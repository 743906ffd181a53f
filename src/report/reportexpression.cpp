/*
 * Evaluates compiled report expressions against the scope's data sets and a row context, and
 * splits report texts into literal parts and bracketed expressions. Expression::compile hands the
 * text to ReportExpr::parse and keeps the resulting node tree. eval walks that tree and passes
 * function calls to call, aggregates to aggregate and binary operators to arithmetic.
 * TextTemplate::compile cuts a text at unquoted brackets and compiles each expression once;
 * evaluate then joins the literals with values formatted by an explicit format, the field's column
 * format or plain text. The ExpressionScope holds a reference to the ReportData, and
 * EvalContext.rows picks the current row of each data set.
 */
#include "reportexpression.h"

#include "core/util/money.h"
#include "core/util/routines.h"
#include "report/expressionnode.h"
#include "report/reportdata.h"
#include "report/reportformat.h"

#include <cmath>

using ReportExpr::Builtin;
using ReportExpr::Fn;
using ReportExpr::Node;

namespace {

// Beyond this Money cannot hold an amount; sums go on in doubles.
constexpr double MoneyRange = 9e14;

// Evaluation -------------------------------------------------------------------------------

QVariant eval(const Node &n, const ExpressionScope &s, const EvalContext &c);

// Only a QString counts as text. A number held in a string still compares as a number in
// compareValues, but it makes + join instead of add.
bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

// Any value that does not read as a number (null, unparsable text, a date) counts as 0, so
// arithmetic on a missing field gives 0 instead of failing.
double number(const QVariant &v)
{
    double d = 0;
    ReportFormat::toNumber(v, &d);
    return d;
}

// Booleans stay as they are, numbers are true when non-zero, and anything else is true when its
// plain text is non-empty; so the text '0' is false while 'abc' and a date are true.
bool truth(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    double d = 0;
    if (ReportFormat::toNumber(v, &d))
        return d != 0;
    return !ReportFormat::plainText(v).isEmpty();
}

// Compares as numbers when both sides read as numbers, so the text '10' is greater than '9'. Dates
// compare as dates only when neither side is text, so date strings compare as text. Otherwise the
// plain forms are compared case-sensitively, and null equals an empty string.
int compareValues(const QVariant &a, const QVariant &b)
{
    double x = 0, y = 0;
    if (ReportFormat::toNumber(a, &x) && ReportFormat::toNumber(b, &y))
        return x < y ? -1 : (x > y ? 1 : 0);
    QDateTime d1, d2;
    if (!isText(a) && !isText(b) && ReportFormat::toDateTime(a, &d1) &&
        ReportFormat::toDateTime(b, &d2))
        return d1 < d2 ? -1 : (d1 > d2 ? 1 : 0);
    return ReportFormat::plainText(a).compare(ReportFormat::plainText(b));
}

// Sums kept exact to four decimals while the amounts allow it.
class Accumulator
{
public:
    // Every value feeds the double sum, the count, min and max. The exact sum in Money units goes
    // on only while each value stays below MoneyRange and the running total does not overflow
    // qint64; after that sum() uses the double total for good.
    void add(double v)
    {
        ++m_count;
        m_double += v;
        m_min = m_count == 1 ? v : std::min(m_min, v);
        m_max = m_count == 1 ? v : std::max(m_max, v);
        if (!m_exact)
            return;
        if (!(std::fabs(v) < MoneyRange)) { // not a number too
            m_exact = false;
            return;
        }
        const qint64 units = Money::fromDouble(v).units();
        // After an overflow m_units holds a wrapped value, but m_exact is already false, so sum()
        // never reads it again.
        if (__builtin_add_overflow(m_units, units, &m_units))
            m_exact = false;
    }
    int count() const { return m_count; }
    // For example, adding 0.1 three times sums Money units, so the result avoids the drift of the
    // plain double sum 0.30000000000000004.
    double sum() const { return m_exact ? double(m_units) / Money::Scale : m_double; }
    double min() const { return m_min; }
    double max() const { return m_max; }

private:
    int m_count = 0;
    qint64 m_units = 0;
    double m_double = 0;
    double m_min = 0;
    double m_max = 0;
    bool m_exact = true;
};

// n.set must index a data set of the scope. The rows cover the whole set unless the context
// restricts this same set, as a page footer does: with rows 0..9, rangeFirst 4 and rangeLast 20,
// the loop runs over rows 4..9.
QVariant aggregate(const Node &n, Fn fn, const ExpressionScope &s, const EvalContext &c)
{
    const ReportDataSet *ds = s.dataSet(n.set);
    int first = 0;
    int last = ds->rowCount() - 1;
    if (c.rangeSet == n.set) {
        first = std::max(first, c.rangeFirst);
        last = std::min(last, c.rangeLast);
    }
    const Node *arg = n.args.empty() ? nullptr : n.args.front().get();
    // COUNT with no argument or with a bare data set counts rows without evaluating anything. An
    // empty range gives 0, because last - first + 1 can be negative.
    if (fn == Fn::Count && (!arg || arg->op == Node::DataSetRef))
        return double(std::max(0, last - first + 1));

    // Works on a copy, so each row can be set for this data set while the caller's rows stay
    // untouched. rows is grown to every data set because eval reads it by set index.
    EvalContext local = c;
    if (local.rows.size() < size_t(s.dataSetCount()))
        local.rows.resize(size_t(s.dataSetCount()), 0);
    Accumulator acc;
    int nonEmpty = 0;
    for (int r = first; r <= last; ++r) {
        local.rows[size_t(n.set)] = r;
        // Line# inside the argument gives the row's number, counted from 1.
        local.line = r + 1;
        const QVariant v = eval(*arg, s, local);
        // COUNT with an argument counts rows whose value has non-empty plain text, so null fields
        // and empty strings are skipped.
        if (fn == Fn::Count) {
            if (!ReportFormat::plainText(v).isEmpty())
                ++nonEmpty;
            continue;
        }
        double d = 0;
        // Values that do not read as numbers are left out of SUM, AVG, MIN and MAX entirely; they
        // are not counted as zero.
        if (ReportFormat::toNumber(v, &d))
            acc.add(d);
    }
    switch (fn) {
    case Fn::Count:
        return double(nonEmpty);
    case Fn::Sum:
        return acc.sum();
    case Fn::Avg:
        // With no numeric rows, AVG, MIN and MAX are null while SUM gives 0.
        return acc.count() ? QVariant(acc.sum() / acc.count()) : QVariant();
    case Fn::Min:
        return acc.count() ? QVariant(acc.min()) : QVariant();
    case Fn::Max:
        return acc.count() ? QVariant(acc.max()) : QVariant();
    default:
        return {};
    }
}

// Decimals are clamped to 0..10. Inside Money's range and up to four places, the value is rounded
// through Money's string of that many places. Otherwise it is scaled by a power of ten and rounded
// half away from zero, and the value is kept unrounded if the scaling overflows to infinity.
double roundTo(double v, int decimals)
{
    decimals = std::clamp(decimals, 0, 10);
    if (std::fabs(v) < MoneyRange && decimals <= 4)
        return Money::fromDouble(v).toString(decimals).toDouble();
    const double scale = std::pow(10.0, decimals);
    const double r = std::round(v * scale) / scale;
    return std::isfinite(r) ? r : v;
}

// n.index holds the Fn. Arguments are evaluated only when arg asks for them, so IIF evaluates its
// condition and just the chosen branch.
QVariant call(const Node &n, const ExpressionScope &s, const EvalContext &c)
{
    const Fn fn = Fn(n.index);
    auto arg = [&](int i) { return eval(*n.args.at(size_t(i)), s, c); };
    switch (fn) {
    case Fn::Sum:
    case Fn::Count:
    case Fn::Avg:
    case Fn::Min:
    case Fn::Max:
        return aggregate(n, fn, s, c);
    case Fn::SmallToBig: {
        const double d = number(arg(0));
        // SmallToBig gives null outside Money's range instead of converting.
        if (std::fabs(d) >= MoneyRange)
            return {};
        return SmallToBig(d);
    }
    case Fn::FormatFloat: {
        double d = 0;
        const QVariant v = arg(1);
        // A value that does not read as a number prints as its plain text unchanged. The format
        // string is cut to 100 characters.
        if (!ReportFormat::toNumber(v, &d))
            return ReportFormat::plainText(v);
        return ReportFormat::formatNumber(d, ReportFormat::plainText(arg(0)).left(100));
    }
    case Fn::FormatDateTime: {
        QDateTime dt;
        const QVariant v = arg(1);
        if (!ReportFormat::toDateTime(v, &dt))
            return ReportFormat::plainText(v);
        return ReportFormat::formatDate(dt, ReportFormat::plainText(arg(0)).left(100));
    }
    case Fn::Iif:
        return truth(arg(0)) ? arg(1) : arg(2);
    case Fn::Round: {
        // Round's decimals default to 0 and are truncated after clamping, so Round(x, 2.9) rounds
        // to two places.
        const int decimals = n.args.size() > 1 ? int(std::clamp(number(arg(1)), 0.0, 10.0)) : 0;
        return roundTo(number(arg(0)), decimals);
    }
    case Fn::Abs:
        return std::fabs(number(arg(0)));
    case Fn::Trim:
        return ReportFormat::plainText(arg(0)).trimmed();
    case Fn::UpperCase:
        return ReportFormat::plainText(arg(0)).toUpper();
    case Fn::LowerCase:
        return ReportFormat::plainText(arg(0)).toLower();
    case Fn::Length:
        return double(ReportFormat::plainText(arg(0)).size());
    case Fn::Copy: {
        const QString text = ReportFormat::plainText(arg(0));
        // Copy counts positions from 1. start is clamped into 1..length+1 and count into
        // 0..length, so Copy('abcd', 0, 2) gives 'ab' and Copy('abcd', 9, 2) gives an empty
        // string.
        const double start = std::clamp(number(arg(1)), 1.0, double(text.size()) + 1);
        const double count = std::clamp(number(arg(2)), 0.0, double(text.size()));
        return text.mid(qsizetype(start) - 1, qsizetype(count));
    }
    case Fn::Str:
        return ReportFormat::plainText(arg(0));
    case Fn::Date:
        // Date, Time and Now all read the scope's fixed print time, so every page of one report
        // shows the same moment.
        return s.printTime().date();
    case Fn::Time:
        return s.printTime().time();
    case Fn::Now:
        return s.printTime();
    }
    return {};
}

// + joins the plain texts when either side is a QString, so 'No.' + 5 gives 'No.5'. Otherwise both
// sides are read as numbers, and non-numbers count as 0.
QVariant arithmetic(Node::Op op, const QVariant &a, const QVariant &b)
{
    if (op == Node::Add && (isText(a) || isText(b)))
        return ReportFormat::plainText(a) + ReportFormat::plainText(b);
    const double x = number(a);
    const double y = number(b);
    double r = 0;
    switch (op) {
    case Node::Add:
        r = x + y;
        break;
    case Node::Sub:
        r = x - y;
        break;
    case Node::Mul:
        r = x * y;
        break;
    case Node::Div:
        // Division by zero, a divisor that truncates to zero for div and mod, and any non-finite
        // result all give null instead of an infinity or NaN.
        if (y == 0)
            return {};
        r = x / y;
        break;
    case Node::IntDiv:
    case Node::Mod: {
        // div and mod truncate both operands first: 7.9 div 2.5 is 7 div 2 = 3, and -7 mod 2 is
        // -1, since fmod keeps the sign of the dividend.
        const double tx = std::trunc(x), ty = std::trunc(y);
        if (ty == 0)
            return {};
        r = op == Node::IntDiv ? std::trunc(tx / ty) : std::fmod(tx, ty);
        break;
    }
    default:
        return {};
    }
    if (!std::isfinite(r))
        return {};
    return r;
}

QVariant eval(const Node &n, const ExpressionScope &s, const EvalContext &c)
{
    switch (n.op) {
    case Node::Const:
        return n.constant;
    case Node::Field: {
        const ReportDataSet *ds = s.dataSet(n.set);
        // A set with no entry in the context's rows reads row 0. A row outside the data set gives
        // null.
        const int row = size_t(n.set) < c.rows.size() ? c.rows[size_t(n.set)] : 0;
        if (row < 0 || row >= ds->rowCount())
            return {};
        return ds->value(row, n.index);
    }
    case Node::Variable:
        return s.data().variables().value(n.index).value;
    case Node::BuiltinValue:
        switch (Builtin(n.index)) {
        case Builtin::Page:
            return double(c.page);
        case Builtin::TotalPages:
            return double(c.totalPages);
        case Builtin::Line:
            return double(c.line);
        }
        return {};
    case Node::DataSetRef:
        // A bare data set reference has no value of its own; aggregate uses it only as COUNT's
        // argument.
        return {};
    case Node::Neg: {
        const QVariant v = eval(*n.args[0], s, c);
        // Negating null stays null, so -[field] on a missing row prints empty instead of 0.
        return v.isNull() ? QVariant() : QVariant(-number(v));
    }
    case Node::Not:
        return !truth(eval(*n.args[0], s, c));
    case Node::And:
        // and/or short-circuit: the right side is not evaluated when the left side already
        // decides.
        return truth(eval(*n.args[0], s, c)) && truth(eval(*n.args[1], s, c));
    case Node::Or:
        return truth(eval(*n.args[0], s, c)) || truth(eval(*n.args[1], s, c));
    case Node::Eq:
    case Node::Ne:
    case Node::Lt:
    case Node::Le:
    case Node::Gt:
    case Node::Ge: {
        const int r = compareValues(eval(*n.args[0], s, c), eval(*n.args[1], s, c));
        switch (n.op) {
        case Node::Eq:
            return r == 0;
        case Node::Ne:
            return r != 0;
        case Node::Lt:
            return r < 0;
        case Node::Le:
            return r <= 0;
        case Node::Gt:
            return r > 0;
        default:
            return r >= 0;
        }
    }
    case Node::Call:
        return call(n, s, c);
    default:
        // Every remaining op is a binary arithmetic operator; both operands are evaluated before
        // arithmetic picks the operation.
        return arithmetic(n.op, eval(*n.args[0], s, c), eval(*n.args[1], s, c));
    }
}

} // namespace

// Scope ------------------------------------------------------------------------------------

ExpressionScope::ExpressionScope(const ReportData &data)
    : m_data(data), m_names(data.dataSetNames()), m_printTime(data.printTime())
{
    // m_sets follows m_names one to one, so a name's position in dataSetNames is its data set
    // index.
    for (const QString &name : std::as_const(m_names))
        m_sets.push_back(data.dataSet(name));
    // The primary data set is the one matching this name exactly or case-insensitively, else the
    // first data set, else -1 when there is none.
    primaryDataSet = dataSetIndex(QStringLiteral("从表"));
    if (primaryDataSet < 0 && !m_names.isEmpty())
        primaryDataSet = 0;
}

// An exact match wins over a case-insensitive one, so with sets 'A' and 'a' the name 'a' finds the
// second. Otherwise the first case-insensitive match is returned.
int ExpressionScope::dataSetIndex(const QString &name) const
{
    const qsizetype exact = m_names.indexOf(name);
    if (exact >= 0)
        return int(exact);
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Expression -------------------------------------------------------------------------------

Expression::~Expression() = default;

// On a parse failure the error quotes at most the first 80 characters of the text, with the
// parser's reason. The TotalPages flag is kept so callers can tell which texts need the final page
// count.
std::shared_ptr<const Expression> Expression::compile(const QString &text,
                                                      const ExpressionScope &scope, QString *error)
{
    QString why;
    bool usesTotalPages = false;
    std::unique_ptr<Node> root = ReportExpr::parse(text, scope, &why, &usesTotalPages);
    if (!root) {
        if (error)
            *error = QStringLiteral("表达式“%1”有误：%2").arg(text.left(80), why);
        return {};
    }
    std::shared_ptr<Expression> e(new Expression);
    e->m_root = std::move(root);
    e->m_usesTotalPages = usesTotalPages;
    return e;
}

QVariant Expression::evaluate(const ExpressionScope &scope, const EvalContext &context) const
{
    return eval(*m_root, scope, context);
}

// Only a root that is itself a field counts, so any expression built around a field loses the
// column's display format.
bool Expression::isField(int *set, int *column) const
{
    if (m_root->op != Node::Field)
        return false;
    *set = m_root->set;
    *column = m_root->index;
    return true;
}

// Text -------------------------------------------------------------------------------------

bool TextTemplate::compile(const QString &text, const ExpressionScope &scope, QString *error)
{
    // Clearing first lets a template be compiled again. After a failure the segments compiled so
    // far remain.
    m_segments.clear();
    QString literal;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // Only an opening bracket can be doubled; a lone ']' outside an expression stays literal
        // text.
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('[')) {
            literal += c; // "[[" prints one bracket
            i += 2;
            continue;
        }
        // Up to the matching ']', skipping quoted text.
        qsizetype j = i + 1;
        // A quote opens with ' or " and closes only with the same mark, so a ']' inside a quoted
        // string does not end the expression.
        QChar quote;
        while (j < n) {
            const QChar d = text.at(j);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
            } else if (d == QLatin1Char(']')) {
                break;
            }
            ++j;
        }
        if (j >= n) {
            if (error)
                *error = QStringLiteral("“%1”中的“[”没有对应的“]”").arg(text.left(80));
            return false;
        }
        auto expression = Expression::compile(text.mid(i + 1, j - i - 1), scope, error);
        if (!expression)
            return false;
        // Adjacent characters gather into one literal, which is flushed before each expression so
        // the segments keep the text's order.
        if (!literal.isEmpty())
            m_segments.push_back({literal, {}});
        literal.clear();
        m_segments.push_back({QString(), expression});
        i = j + 1;
    }
    if (!literal.isEmpty())
        m_segments.push_back({literal, {}});
    return true;
}

QString TextTemplate::evaluate(const ExpressionScope &scope, const EvalContext &context,
                               const QString &format) const
{
    QString out;
    for (const Segment &seg : m_segments) {
        if (!seg.expression) {
            out += seg.literal;
            continue;
        }
        const QVariant value = seg.expression->evaluate(scope, context);
        int set = -1, column = -1;
        const bool field = seg.expression->isField(&set, &column);
        QString text;
        bool done = false;
        // A non-empty format applies only when the value reads as the kind it asks for: numeric
        // when isNumberFormat holds, a date otherwise. A value that does not fit falls through to
        // the fallback below.
        if (!format.isEmpty()) {
            double d = 0;
            QDateTime dt;
            if (ReportFormat::isNumberFormat(format) ? ReportFormat::toNumber(value, &d)
                                                     : ReportFormat::toDateTime(value, &dt)) {
                text = ReportFormat::applyFormat(value, format);
                done = true;
            }
        }
        if (!done) {
            // Fallback order: a bare field's own column format, then the column set by
            // setColumnFormat, then plain text.
            if (field)
                text = scope.dataSet(set)->formatValue(column, value);
            else if (m_formatSet >= 0)
                text = scope.dataSet(m_formatSet)->formatValue(m_formatColumn, value);
            else
                text = ReportFormat::plainText(value);
        }
        out += text;
    }
    return out;
}

bool TextTemplate::usesTotalPages() const
{
    for (const Segment &seg : m_segments) {
        if (seg.expression && seg.expression->usesTotalPages())
            return true;
    }
    return false;
}

bool TextTemplate::isConstant() const
{
    for (const Segment &seg : m_segments) {
        if (seg.expression)
            return false;
    }
    return true;
}

void TextTemplate::setColumnFormat(int set, int column)
{
    // A negative column clears the column format, whatever set is passed.
    m_formatSet = column >= 0 ? set : -1;
    m_formatColumn = column;
}

QString evaluateText(const QString &text, const ReportData &data, QString *error)
{
    const ExpressionScope scope(data);
    TextTemplate t;
    // A compile error returns a null QString, with the reason in error.
    if (!t.compile(text, scope, error))
        return QString();
    EvalContext context;
    context.rows.assign(size_t(scope.dataSetCount()), 0);
    return t.evaluate(scope, context, QString());
}
