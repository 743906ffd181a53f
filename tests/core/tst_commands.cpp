// The command table: every command the operator can give, listed scope by scope. Each has a
// rights key that names something real (a menu item of the catalogue, a control the catalogue
// lists for that kind of window, or "everyone" said out loud), and no window offers two
// commands on one key.
#include "core/app/commands.h"
#include "core/app/menucatalog.h"

#include <QSet>
#include <QTest>
#include <optional>
#include <set>

namespace {

// The catalogue's controls a scope's control keys must be among: the rights editor offers
// these under the window's module. Bill windows and the till's 结帐 answer to the bill list.
std::optional<MenuCatalog::Controls> controlsOf(CommandScope scope)
{
    using C = MenuCatalog::Controls;
    switch (scope) {
    case CommandScope::MainMenu:
        // The main menu has no control set: its commands are keyed by menu items, which
        // menuRowsAreTheCatalogue checks, and any Control key here goes unmatched and is reported.
        return std::nullopt;
    case CommandScope::MasterList:
    case CommandScope::GoodsListTools:
    case CommandScope::GoodsVariantMenu:
        // The goods list's own tools and its variant menu share the master lists' control set.
        return C::MasterList;
    case CommandScope::StockViewTools:
        return C::StockView;
    case CommandScope::Operators:
        return C::Operators;
    case CommandScope::BillList:
    case CommandScope::BillButtons:
    case CommandScope::BillGridMenu:
    case CommandScope::Till:
    case CommandScope::TillPayment:
        return C::BillList;
    case CommandScope::PayMethodList:
        return std::nullopt; // the front-desk settings': open to everyone at the till
    case CommandScope::Report:
        return C::Report;
    case CommandScope::ClassTree:
        return C::ClassTree;
    }
    // Reached only for a value outside the listed scopes; it too leaves every Control key
    // unmatched.
    return std::nullopt;
}

QString describe(const Command &c)
{
    // Object name first and caption in brackets, so each failure line points at one row of the
    // table.
    return QStringLiteral("%1 (%2)").arg(QLatin1String(c.objectName), QString::fromUtf8(c.text));
}

// The keys a window's commands answer to: their shortcuts and their captions' mnemonics, in one
// spelling ("CTRL+A", "ALT+S", "F10").
QStringList keysOf(const Command &c)
{
    QStringList keys;
    // An empty shortcut string adds no key; upper-casing puts every shortcut into the same
    // spelling as the mnemonic keys.
    if (*c.shortcut)
        keys << QString::fromLatin1(c.shortcut).toUpper();
    const QString text = QString::fromUtf8(c.text);
    // Only the first '&' counts, and only when a character follows it: a caption such as "保存(&S)"
    // gives ALT+S, while a trailing '&' gives nothing.
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0 && amp + 1 < text.size())
        keys << QStringLiteral("ALT+") + text.at(amp + 1).toUpper();
    return keys;
}

} // namespace

class TstCommands : public QObject
{
    Q_OBJECT

private slots:
    void everyCommandHasAKnownRightsKey_data();
    void everyCommandHasAKnownRightsKey();
    void noWindowSharesAKey_data();
    void noWindowSharesAKey();
    void everyIdHasARow();
    void menuRowsAreTheCatalogue();
};

void TstCommands::everyCommandHasAKnownRightsKey_data()
{
    QTest::addColumn<CommandScope>("scope");
    const std::pair<const char *, CommandScope> rows[] = {
        {"main menu", CommandScope::MainMenu},
        {"master lists", CommandScope::MasterList},
        {"bill lists", CommandScope::BillList},
        {"reports", CommandScope::Report},
        {"class trees", CommandScope::ClassTree},
        {"bill buttons", CommandScope::BillButtons},
        {"bill grid menu", CommandScope::BillGridMenu},
        {"till", CommandScope::Till},
        {"till payment", CommandScope::TillPayment},
        {"payment methods", CommandScope::PayMethodList},
        {"stock view's own", CommandScope::StockViewTools},
        {"goods list's own", CommandScope::GoodsListTools},
        {"goods variants' menu", CommandScope::GoodsVariantMenu},
        {"operators", CommandScope::Operators},
    };
    // The list must name every scope that Commands knows, so a new scope fails here until it gets
    // a row.
    QCOMPARE(std::size(rows), Commands::scopes().size());
    for (const auto &[name, scope] : rows)
        QTest::newRow(name) << scope;
}

void TstCommands::everyCommandHasAKnownRightsKey()
{
    QFETCH(CommandScope, scope);
    QStringList wrong;
    int commands = 0;
    for (const Command &c : Commands::rows(scope)) {
        // Separators only lay out a menu; they carry no key, right or name to check.
        if (c.isSeparator())
            continue;
        ++commands;
        // A null name is read as empty, so an Everyone row may leave it null.
        const QString name = QString::fromLatin1(c.right.name ? c.right.name : "");
        switch (c.right.kind) {
        case RightsKey::Kind::Everyone:
            if (!name.isEmpty())
                wrong << describe(c) + QStringLiteral(": open to everyone, yet names ") + name;
            break;
        case RightsKey::Kind::MenuItem:
            // A menu-item key must name an item that MenuCatalog::findItem knows.
            if (!MenuCatalog::findItem(name))
                wrong << describe(c) + QStringLiteral(": no menu item ") + name;
            break;
        case RightsKey::Kind::Control: {
            bool found = false;
            // A control key must be one of the components the catalogue lists for the scope's
            // control set; a scope without a set accepts none.
            if (const auto kind = controlsOf(scope))
                for (const MenuCatalog::Control &k : MenuCatalog::controlsOf(*kind))
                    found = found || name == QLatin1String(k.component);
            if (!found)
                wrong << describe(c) + QStringLiteral(": no catalogue control ") + name;
            break;
        }
        }
        // Every command needs both an object name and a caption, whatever its rights key.
        if (!*c.objectName || !*c.text)
            wrong << describe(c) + QStringLiteral(": no object name or text");
    }
    // A scope holding nothing but separators fails as well.
    QVERIFY(commands > 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TstCommands::noWindowSharesAKey_data()
{
    // Each row is one window, given as the scopes whose commands appear on it together.
    QTest::addColumn<QList<CommandScope>>("window");
    QTest::newRow("main window") << QList<CommandScope>{CommandScope::MainMenu};
    QTest::newRow("master list") << QList<CommandScope>{CommandScope::MasterList};
    QTest::newRow("bill list") << QList<CommandScope>{CommandScope::BillList};
    QTest::newRow("report") << QList<CommandScope>{CommandScope::Report};
    // The stock view shows report commands beside its own tools, so the two scopes are checked as
    // one.
    QTest::newRow("stock view") << QList<CommandScope>{CommandScope::Report,
                                                       CommandScope::StockViewTools};
    QTest::newRow("goods list") << QList<CommandScope>{
        CommandScope::MasterList, CommandScope::GoodsListTools, CommandScope::GoodsVariantMenu};
    QTest::newRow("class tree") << QList<CommandScope>{CommandScope::ClassTree};
    QTest::newRow("operators") << QList<CommandScope>{CommandScope::Operators};
    // The bill window's buttons and its grid's menu are checked together.
    QTest::newRow("bill window") << QList<CommandScope>{CommandScope::BillButtons,
                                                        CommandScope::BillGridMenu};
    QTest::newRow("till") << QList<CommandScope>{CommandScope::Till};
    // The payment dialog runs over the till: its method keys take none of the till's.
    QTest::newRow("till payment") << QList<CommandScope>{CommandScope::Till, CommandScope::TillPayment};
    QTest::newRow("payment methods") << QList<CommandScope>{CommandScope::PayMethodList};
}

void TstCommands::noWindowSharesAKey()
{
    QFETCH(QList<CommandScope>, window);
    // Maps each key to the first command seen with it, so a clash message names both holders.
    QHash<QString, QString> keys;
    std::set<CommandId> ids;
    QSet<QString> names;
    QStringList clashes;
    for (CommandScope scope : window) {
        for (const Command &c : Commands::rows(scope)) {
            if (c.isSeparator())
                continue;
            // Ids, object names and keys must each be unique across all the scopes of the window,
            // not only within each scope.
            if (ids.count(c.id))
                clashes << describe(c) + QStringLiteral(": its id twice");
            ids.insert(c.id);
            if (names.contains(QLatin1String(c.objectName)))
                clashes << describe(c) + QStringLiteral(": its object name twice");
            names.insert(QLatin1String(c.objectName));
            for (const QString &key : keysOf(c)) {
                QVERIFY2(!key.isEmpty(), qPrintable(describe(c)));
                if (keys.contains(key))
                    clashes << describe(c) + QStringLiteral(" and ") + keys.value(key) +
                                   QStringLiteral(": ") + key;
                // insert overwrites the entry, so a third holder of a key is reported against the
                // second.
                keys.insert(key, describe(c));
            }
        }
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
}

// Every id has its row somewhere (a command no window can show would be dead code).
void TstCommands::everyIdHasARow()
{
    QStringList missing;
    // Counts ids up to PayMethodClose, which must therefore stay the last CommandId.
    for (int i = 0; i <= int(CommandId::PayMethodClose); ++i) {
        bool found = false;
        for (CommandScope scope : Commands::scopes())
            found = found || Commands::find(scope, CommandId(i)) != nullptr;
        if (!found)
            missing << QString::number(i);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

// The main menu's commands are the catalogue's items, one id each, guarded by their own right.
void TstCommands::menuRowsAreTheCatalogue()
{
    int items = 0;
    std::set<CommandId> ids;
    for (const MenuCatalog::Menu &menu : MenuCatalog::menus()) {
        for (const MenuCatalog::Item &item : menu.items) {
            if (MenuCatalog::isSeparator(item))
                continue;
            ++items;
            // No two catalogue items may share an id.
            QVERIFY2(!ids.count(item.id), item.component);
            ids.insert(item.id);
            // item(id) must return this very entry, compared by address, not just an equal copy.
            QCOMPARE(MenuCatalog::item(item.id), &item);
            const Command *c = Commands::find(CommandScope::MainMenu, item.id);
            QVERIFY2(c, item.component);
            QCOMPARE(QLatin1String(c->objectName), QLatin1String(item.component));
            QCOMPARE(QString::fromUtf8(c->text), QString::fromUtf8(item.caption));
            // Each menu command is guarded by a MenuItem key that names its own component.
            QCOMPARE(c->right.kind, RightsKey::Kind::MenuItem);
            QCOMPARE(QLatin1String(c->right.name), QLatin1String(item.component));
        }
    }
    // rows() counts separators while items skips them, so with every item found above, the main
    // menu can hold no separator and no row beyond the catalogue's items.
    QCOMPARE(qsizetype(Commands::rows(CommandScope::MainMenu).size()), qsizetype(items));
}

// No application object is built; the tables are read without one.
QTEST_APPLESS_MAIN(TstCommands)
#include "tst_commands.moc"
