/*
 * Compiles a report expression into a Node tree by recursive descent, resolving names against an
 * ExpressionScope as it goes. advance is the tokenizer: it loads the next number, quoted string,
 * name or symbol into m_tok, and every parse level reads m_tok and calls advance to consume it.
 * Precedence descends from parseOr through and, comparison, additive, multiplicative and unary to
 * parsePrimary. Only the first error is kept, and every later step returns null. make builds the
 * inner nodes and enforces both the depth limit and the rule that a bare data set is not a value.
 */
#include "expressionnode.h"
#include "report/reportdata.h"
#include "report/reportexpression.h"

#include <cmath>

namespace ReportExpr {

namespace {

// An expression is a line or two of a template: these limits only stop a hostile file from
// building trees deep enough to exhaust the stack.
constexpr int MaxExpressionLength = 10000;
// Limits both the depth of the built tree and m_nesting, the count of open parentheses, unary
// operators and calls on the recursion.
constexpr int MaxDepth = 200;

// findFunction matches these names without regard to case. parseCall checks the argument counts
// after parsing. Aggregate entries may not nest and get a data set attached.
constexpr FnInfo Functions[] = {
    {Fn::SmallToBig, "SmallToBig", 1, 1, false},
    {Fn::Sum, "SUM", 1, 1, true},
    {Fn::Count, "COUNT", 0, 1, true},
    {Fn::Avg, "AVG", 1, 1, true},
    {Fn::Min, "MIN", 1, 1, true},
    {Fn::Max, "MAX", 1, 1, true},
    {Fn::FormatFloat, "FormatFloat", 2, 2, false},
    {Fn::FormatDateTime, "FormatDateTime", 2, 2, false},
    {Fn::Iif, "IIF", 3, 3, false},
    {Fn::Round, "Round", 1, 2, false},
    {Fn::Abs, "Abs", 1, 1, false},
    {Fn::Trim, "Trim", 1, 1, false},
    {Fn::UpperCase, "UpperCase", 1, 1, false},
    {Fn::LowerCase, "LowerCase", 1, 1, false},
    {Fn::Length, "Length", 1, 1, false},
    {Fn::Copy, "Copy", 3, 3, false},
    {Fn::Str, "Str", 1, 1, false},
    {Fn::Date, "Date", 0, 0, false},
    {Fn::Time, "Time", 0, 0, false},
    {Fn::Now, "Now", 0, 0, false},
};

using NodePtr = std::unique_ptr<Node>;

// Tokens -----------------------------------------------------------------------------------

enum class Tok
{
    // Also produced when a token fails to scan; m_error then tells the two cases apart.
    End,
    Number,
    String,
    Ident,
    Symbol
};

struct Token
{
    Tok type = Tok::End;
    QString text;
    // Filled only for Number tokens.
    double number = 0;
};

// Parses a single expression. Text and scope are held by reference, so both must outlive the
// parser.
class Parser
{
public:
    Parser(const QString &text, const ExpressionScope &scope) : m_text(text), m_scope(scope) {}

    NodePtr parse(QString *error);
    bool usesTotalPages() const { return m_usesTotalPages; }

private:
    // Later failures while unwinding never replace the first message. Always returns false so
    // callers can return its result.
    bool fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = what;
        return false;
    }
    void advance();
    bool isSymbol(const char *s) const
    {
        return m_tok.type == Tok::Symbol && m_tok.text == QLatin1String(s);
    }
    // Keywords ignore case, so AND, And and and all match.
    bool isKeyword(const char *s) const
    {
        return m_tok.type == Tok::Ident &&
               m_tok.text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }
    NodePtr make(Node::Op op, NodePtr a = {}, NodePtr b = {});

    NodePtr parseOr();
    NodePtr parseAnd();
    NodePtr parseComparison();
    NodePtr parseAdditive();
    NodePtr parseMultiplicative();
    NodePtr parseUnary();
    NodePtr parsePrimary();
    NodePtr parseName(const QString &name);
    NodePtr parseCall(const QString &name);

    const QString &m_text;
    const ExpressionScope &m_scope;
    // Index of the next character the tokenizer has not read.
    qsizetype m_pos = 0;
    Token m_tok;
    QString m_error;
    int m_nesting = 0;
    int m_aggregates = 0; // aggregate calls we are inside of
    bool m_usesTotalPages = false;
};

// QChar::isLetter accepts non-ASCII letters, so names may be in any script.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

void Parser::advance()
{
    const qsizetype n = m_text.size();
    while (m_pos < n && m_text.at(m_pos).isSpace())
        ++m_pos;
    m_tok = Token();
    if (m_pos >= n)
        return;
    const QChar c = m_text.at(m_pos);
    // Only ASCII digits start a number. Other digits reach the unrecognised-character error.
    if (c.isDigit() && c.unicode() < 128) {
        const qsizetype start = m_pos;
        // Dots are taken without limit, so 1.2.3 scans as one token and then fails to convert.
        while (m_pos < n && ((m_text.at(m_pos).isDigit() && m_text.at(m_pos).unicode() < 128) ||
                             m_text.at(m_pos) == QLatin1Char('.')))
            ++m_pos;
        // An exponent is taken only when a digit follows the e, with an optional sign between. In
        // 2e, the e is left to become a name token.
        if (m_pos < n &&
            (m_text.at(m_pos) == QLatin1Char('e') || m_text.at(m_pos) == QLatin1Char('E'))) {
            qsizetype p = m_pos + 1;
            if (p < n && (m_text.at(p) == QLatin1Char('+') || m_text.at(p) == QLatin1Char('-')))
                ++p;
            if (p < n && m_text.at(p).isDigit()) {
                m_pos = p;
                while (m_pos < n && m_text.at(m_pos).isDigit())
                    ++m_pos;
            }
        }
        bool ok = false;
        m_tok.text = m_text.mid(start, m_pos - start);
        m_tok.number = m_tok.text.toDouble(&ok);
        // Text that does not convert, or converts to an infinite or NaN value, becomes an End
        // token with an error, and parsing stops there.
        if (!ok || !std::isfinite(m_tok.number)) {
            fail(QStringLiteral("“%1”不是有效的数字").arg(m_tok.text.left(40)));
            m_tok.type = Tok::End;
            return;
        }
        m_tok.type = Tok::Number;
        return;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        // Quotes inside are doubled, as in Pascal.
        QString s;
        ++m_pos;
        for (;;) {
            if (m_pos >= n) {
                fail(QStringLiteral("文字缺少结束的引号"));
                m_tok.type = Tok::End;
                return;
            }
            const QChar d = m_text.at(m_pos++);
            // A doubled quote of the same kind is one literal quote: 'it''s' gives it's. The other
            // kind of quote needs no doubling.
            if (d == c) {
                if (m_pos < n && m_text.at(m_pos) == c) {
                    s += c;
                    ++m_pos;
                    continue;
                }
                break;
            }
            s += d;
        }
        m_tok.type = Tok::String;
        m_tok.text = s;
        return;
    }
    if (isNameStart(c)) {
        const qsizetype start = m_pos;
        while (m_pos < n && isNamePart(m_text.at(m_pos)))
            ++m_pos;
        if (m_pos < n && m_text.at(m_pos) == QLatin1Char('#'))
            ++m_pos; // Page#, TotalPages#, Line#
        m_tok.type = Tok::Ident;
        m_tok.text = m_text.mid(start, m_pos - start);
        return;
    }
    // Two-character operators are tried first, so <= is never read as < followed by =.
    static const char *const twoChar[] = {"<>", "<=", ">="};
    for (const char *s : twoChar) {
        if (QStringView(m_text).mid(m_pos, 2) == QLatin1String(s)) {
            m_tok.type = Tok::Symbol;
            m_tok.text = QString::fromLatin1(s);
            m_pos += 2;
            return;
        }
    }
    // The dot separates a data set from its field; see parseName.
    if (QStringView(u"()+-*/=<>,.").contains(c)) {
        m_tok.type = Tok::Symbol;
        m_tok.text = QString(c);
        ++m_pos;
        return;
    }
    fail(QStringLiteral("无法识别的字符“%1”").arg(c));
    m_tok.type = Tok::End;
}

// Builds an inner node from up to two operands. A DataSetRef operand is refused here, so a bare
// data set can appear only as a call argument, which parseCall limits to COUNT. A node's depth is
// one more than its deeper operand: leaves are 1 and a + b is 2. A node past MaxDepth is dropped
// with an error.
NodePtr Parser::make(Node::Op op, NodePtr a, NodePtr b)
{
    for (const NodePtr *operand : {&a, &b}) {
        if (*operand && (*operand)->op == Node::DataSetRef) {
            fail(QStringLiteral("数据集“%1”不能当作值使用")
                     .arg(m_scope.dataSetName((*operand)->set)));
            return {};
        }
    }
    auto node = std::make_unique<Node>();
    node->op = op;
    int depth = 0;
    if (a) {
        depth = std::max(depth, a->depth);
        node->args.push_back(std::move(a));
    }
    if (b) {
        depth = std::max(depth, b->depth);
        node->args.push_back(std::move(b));
    }
    node->depth = depth + 1;
    if (node->depth > MaxDepth) {
        fail(QStringLiteral("表达式太复杂"));
        return {};
    }
    return node;
}

NodePtr Parser::parse(QString *error)
{
    NodePtr root;
    // The length is checked before any scanning.
    if (m_text.size() > MaxExpressionLength) {
        fail(QStringLiteral("表达式太长"));
    } else {
        // Loads the first token; every parse function expects m_tok to hold the current token on
        // entry.
        advance();
        // When m_error is already set, a scan failed. parseOr then returns null at once, so the
        // scan error wins over the empty-expression message.
        if (m_error.isEmpty() && m_tok.type == Tok::End)
            fail(QStringLiteral("表达式是空的"));
        else
            root = parseOr();
        // Leftover tokens, such as the 2 in 1 2, are reported as extra content.
        if (root && m_error.isEmpty() && m_tok.type != Tok::End)
            fail(QStringLiteral("表达式在“%1”处有多余的内容").arg(m_tok.text.left(40)));
        // make never sees the root, so a whole expression that is only a data set name is caught
        // here.
        if (root && m_error.isEmpty() && root->op == Node::DataSetRef)
            fail(QStringLiteral("数据集“%1”不能当作值使用").arg(m_scope.dataSetName(root->set)));
    }
    if (!m_error.isEmpty()) {
        *error = m_error;
        return {};
    }
    return root;
}

NodePtr Parser::parseOr()
{
    NodePtr left = parseAnd();
    // Left-associative: a or b or c builds Or(Or(a, b), c). parseAnd and the arithmetic levels
    // loop the same way.
    while (left && isKeyword("or")) {
        advance();
        NodePtr right = parseAnd();
        if (!right)
            return {};
        left = make(Node::Or, std::move(left), std::move(right));
    }
    return left;
}

NodePtr Parser::parseAnd()
{
    NodePtr left = parseComparison();
    while (left && isKeyword("and")) {
        advance();
        NodePtr right = parseComparison();
        if (!right)
            return {};
        left = make(Node::And, std::move(left), std::move(right));
    }
    return left;
}

NodePtr Parser::parseComparison()
{
    NodePtr left = parseAdditive();
    if (!left)
        return {};
    static const struct
    {
        const char *symbol;
        Node::Op op;
    } ops[] = {{"=", Node::Eq},  {"<>", Node::Ne}, {"<", Node::Lt},
               {"<=", Node::Le}, {">", Node::Gt},  {">=", Node::Ge}};
    // Only one comparison is read per level. In a < b < c, the second < is left over and parse
    // reports it as extra content.
    for (const auto &o : ops) {
        if (isSymbol(o.symbol)) {
            advance();
            NodePtr right = parseAdditive();
            if (!right)
                return {};
            return make(o.op, std::move(left), std::move(right));
        }
    }
    return left;
}

NodePtr Parser::parseAdditive()
{
    NodePtr left = parseMultiplicative();
    while (left && (isSymbol("+") || isSymbol("-"))) {
        // The operator is read before advance replaces m_tok.
        const Node::Op op = isSymbol("+") ? Node::Add : Node::Sub;
        advance();
        NodePtr right = parseMultiplicative();
        if (!right)
            return {};
        left = make(op, std::move(left), std::move(right));
    }
    return left;
}

NodePtr Parser::parseMultiplicative()
{
    NodePtr left = parseUnary();
    // div and mod are scanned as names and recognised here as keywords.
    while (left && (isSymbol("*") || isSymbol("/") || isKeyword("div") || isKeyword("mod"))) {
        const Node::Op op = isSymbol("*")      ? Node::Mul
                            : isSymbol("/")    ? Node::Div
                            : isKeyword("div") ? Node::IntDiv
                                               : Node::Mod;
        advance();
        NodePtr right = parseUnary();
        if (!right)
            return {};
        left = make(op, std::move(left), std::move(right));
    }
    return left;
}

NodePtr Parser::parseUnary()
{
    // Minus and not recurse and count toward m_nesting, so --1 is Neg(Neg(1)). They bind tighter
    // than comparisons: not a = b parses as (not a) = b.
    if (isSymbol("-") || isKeyword("not")) {
        const Node::Op op = isSymbol("-") ? Node::Neg : Node::Not;
        if (++m_nesting > MaxDepth) {
            fail(QStringLiteral("表达式嵌套太深"));
            return {};
        }
        advance();
        NodePtr operand = parseUnary();
        --m_nesting;
        if (!operand)
            return {};
        return make(op, std::move(operand));
    }
    // Unary plus builds no node.
    if (isSymbol("+")) {
        advance();
        return parseUnary();
    }
    return parsePrimary();
}

NodePtr Parser::parsePrimary()
{
    // Returns null when an earlier scan failed, so a failed token never becomes a node.
    if (!m_error.isEmpty())
        return {};
    switch (m_tok.type) {
    case Tok::Number: {
        // make with no operands has depth 1 and no DataSetRef, so n is never null here.
        NodePtr n = make(Node::Const);
        n->constant = m_tok.number;
        advance();
        return n;
    }
    case Tok::String: {
        NodePtr n = make(Node::Const);
        n->constant = m_tok.text;
        advance();
        return n;
    }
    case Tok::Ident: {
        const QString name = m_tok.text;
        if (isKeyword("true") || isKeyword("false")) {
            NodePtr n = make(Node::Const);
            n->constant = isKeyword("true");
            advance();
            return n;
        }
        // The name is consumed first; a following ( then decides between a call and a plain name.
        advance();
        if (isSymbol("("))
            return parseCall(name);
        return parseName(name);
    }
    case Tok::Symbol:
        // Parentheses add no node and so no tree depth; m_nesting bounds them instead.
        if (isSymbol("(")) {
            if (++m_nesting > MaxDepth) {
                fail(QStringLiteral("表达式嵌套太深"));
                return {};
            }
            advance();
            NodePtr inner = parseOr();
            --m_nesting;
            if (!inner)
                return {};
            if (!isSymbol(")")) {
                fail(QStringLiteral("缺少“)”"));
                return {};
            }
            advance();
            return inner;
        }
        fail(QStringLiteral("表达式在“%1”处有误").arg(m_tok.text));
        return {};
    case Tok::End:
        break;
    }
    fail(QStringLiteral("表达式不完整"));
    return {};
}

// Names resolve in a fixed order: Set.Field, then the built-ins, variables, the argument-free
// non-aggregate functions Date, Time and Now, and finally data sets. A variable with a data set's
// name therefore hides that data set.
NodePtr Parser::parseName(const QString &name)
{
    if (isSymbol(".")) {
        advance();
        QString field;
        // A quoted field name allows any characters, as in Orders."Unit price"; reportcompiler's
        // fieldExpression writes fields this way.
        if (m_tok.type == Tok::Ident || m_tok.type == Tok::String) {
            field = m_tok.text;
            advance();
        } else {
            fail(QStringLiteral("“%1.”后面缺少字段名").arg(name));
            return {};
        }
        const int set = m_scope.dataSetIndex(name);
        if (set < 0) {
            fail(QStringLiteral("未知的数据集“%1”").arg(name));
            return {};
        }
        const int column = m_scope.dataSet(set)->columnIndex(field);
        if (column < 0) {
            fail(QStringLiteral("数据集“%1”没有字段“%2”").arg(name, field));
            return {};
        }
        NodePtr n = make(Node::Field);
        n->set = set;
        n->index = column;
        return n;
    }

    static const struct
    {
        const char *name;
        Builtin builtin;
    } builtins[] = {
        {"Page#", Builtin::Page}, {"TotalPages#", Builtin::TotalPages}, {"Line#", Builtin::Line}};
    // Built-in names match without regard to case, including the trailing #.
    for (const auto &b : builtins) {
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) {
            NodePtr n = make(Node::BuiltinValue);
            n->index = int(b.builtin);
            if (b.builtin == Builtin::TotalPages)
                m_usesTotalPages = true;
            return n;
        }
    }
    const int variable = m_scope.data().variableIndex(name);
    if (variable >= 0) {
        NodePtr n = make(Node::Variable);
        n->index = variable;
        return n;
    }
    const FnInfo *fn = findFunction(name);
    if (fn && fn->minArgs == 0 && !fn->aggregate) {
        NodePtr n = make(Node::Call);
        n->index = int(fn->fn);
        return n;
    }
    const int set = m_scope.dataSetIndex(name);
    if (set >= 0) {
        NodePtr n = make(Node::DataSetRef);
        n->set = set;
        return n;
    }
    fail(QStringLiteral("未知的名称“%1”").arg(name));
    return {};
}

// The first data set a subtree reads a field of.
int firstDataSet(const Node &n)
{
    if (n.op == Node::Field || n.op == Node::DataSetRef)
        return n.set;
    for (const NodePtr &a : n.args) {
        const int s = firstDataSet(*a);
        if (s >= 0)
            return s;
    }
    return -1;
}

// m_tok holds the ( when this is called. The nested-aggregate check uses m_aggregates, which is
// raised while this call's arguments are parsed.
NodePtr Parser::parseCall(const QString &name)
{
    const FnInfo *fn = findFunction(name);
    if (!fn) {
        fail(QStringLiteral("未知的函数“%1”").arg(name));
        return {};
    }
    if (fn->aggregate && m_aggregates > 0) {
        fail(QStringLiteral("汇总函数 %1 不能放在另一个汇总函数里").arg(QLatin1String(fn->name)));
        return {};
    }
    if (++m_nesting > MaxDepth) {
        fail(QStringLiteral("表达式嵌套太深"));
        return {};
    }
    advance(); // (
    // The node is built without make, so that a DataSetRef argument can reach the COUNT check
    // below. Its depth is tracked by hand in the same way.
    auto call = std::make_unique<Node>();
    call->op = Node::Call;
    call->index = int(fn->fn);
    if (fn->aggregate)
        ++m_aggregates;
    // () gives an empty argument list; an empty slot, as in f(,), fails in parsePrimary.
    if (!isSymbol(")")) {
        for (;;) {
            NodePtr arg = parseOr();
            // The counters are not restored on this return, but the stored error already ends the
            // parse.
            if (!arg)
                return {};
            call->depth = std::max(call->depth, arg->depth + 1);
            call->args.push_back(std::move(arg));
            if (isSymbol(",")) {
                advance();
                continue;
            }
            break;
        }
    }
    if (fn->aggregate)
        --m_aggregates;
    --m_nesting;
    if (!isSymbol(")")) {
        fail(QStringLiteral("函数 %1 的参数后缺少“)”").arg(QLatin1String(fn->name)));
        return {};
    }
    advance();
    const int argc = int(call->args.size());
    // Counts are checked only after parsing, so Round(1, 2, 3) fails here, not at the third comma.
    if (argc < fn->minArgs || argc > fn->maxArgs) {
        fail(QStringLiteral("函数 %1 的参数个数不对").arg(QLatin1String(fn->name)));
        return {};
    }
    if (call->depth > MaxDepth) {
        fail(QStringLiteral("表达式太复杂"));
        return {};
    }
    for (const NodePtr &a : call->args) {
        // COUNT(Orders) may take a bare data set; any other function rejects one.
        if (a->op == Node::DataSetRef && !(fn->fn == Fn::Count)) {
            fail(QStringLiteral("数据集“%1”不能当作值使用").arg(m_scope.dataSetName(a->set)));
            return {};
        }
    }
    if (fn->aggregate) {
        // An aggregate's data set is taken from its first argument, or else is the scope's primary
        // data set: COUNT() counts the primary one.
        call->set = argc > 0 ? firstDataSet(*call->args.front()) : -1;
        if (call->set < 0)
            call->set = m_scope.primaryDataSet;
        if (call->set < 0) {
            fail(QStringLiteral("汇总函数 %1 没有可汇总的数据").arg(QLatin1String(fn->name)));
            return {};
        }
    }
    return call;
}

} // namespace

const FnInfo *findFunction(const QString &name)
{
    // Returns a pointer into the static table, which stays valid for the whole program run.
    for (const FnInfo &f : Functions) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

NodePtr parse(const QString &text, const ExpressionScope &scope, QString *error,
              bool *usesTotalPages)
{
    Parser parser(text, scope);
    NodePtr root = parser.parse(error);
    // usesTotalPages may be null, and is written only when parsing succeeds.
    if (root && usesTotalPages)
        *usesTotalPages = parser.usesTotalPages();
    return root;
}

} // namespace ReportExpr
