/*
 * Builds and runs one window's commands. Each CommandId is resolved to its Command row by
 * searching the window's scopes in order, and action() makes one QAction per id the first time it
 * is asked and then reuses it. Buttons, menu items, shortcuts and the window's own key dispatch
 * all end in run(), which checks the right through allowed() and then calls the bound handler. The
 * set is a child of the window, and its actions are parented to the window or to the menu they are
 * put in. The window sets handlers, the guard and the menu-rights callback after construction.
 */
#include "commandset.h"

#include "core/data/database.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <stdexcept>

CommandSet::CommandSet(const Session &session, QWidget *window, std::initializer_list<CommandScope> scopes,
                       Module module, Shortcuts shortcuts)
    : QObject(window), m_session(session), m_window(window), m_scopes(scopes), m_module(std::move(module)),
      m_shortcuts(shortcuts)
{
}

const Command &CommandSet::row(CommandId id) const
{
    // Scopes are searched in the order given, so the first scope holding the id wins. Scopes added
    // with addScope come last.
    for (CommandScope scope : m_scopes)
        if (const Command *c = Commands::find(scope, id))
            return *c;
    // A window binding a command its scopes do not have is a programming error.
    throw std::logic_error("command not in the window's scopes");
}

QAction *CommandSet::action(CommandId id)
{
    // Later calls return the cached action unchanged, so a name prefix set after the first call
    // does not rename it.
    if (auto it = m_actions.find(id); it != m_actions.end())
        return it->second;
    const Command &c = row(id);
    const QString caption = QString::fromUtf8(c.text);
    // The menu text is used only when the row has a non-empty one; the caption is always kept as
    // icon text, which the buttons show.
    auto *a = new QAction(*c.menuText ? QString::fromUtf8(c.menuText) : caption, m_window);
    a->setObjectName(m_namePrefix + QString::fromLatin1(c.objectName));
    a->setIconText(caption);
    QString tip = QString::fromUtf8(c.hint);
    if (*c.shortcut) {
        const QKeySequence keys(QString::fromLatin1(c.shortcut));
        a->setShortcut(keys);
        // The shortcut fires only while focus is in the window or its children. With
        // Shortcuts::Dispatched the action is not added to the window, so the key is not caught
        // through this action.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const QString keyText = keys.toString(QKeySequence::NativeText);
        // For example, a hint of "Save" with shortcut F2 gives the tip "Save (F2)"; with no hint
        // the tip is just "F2".
        tip = tip.isEmpty() ? keyText : tip + QStringLiteral(" (") + keyText + QLatin1Char(')');
        if (m_shortcuts == Shortcuts::Window)
            m_window->addAction(a);
    }
    if (!tip.isEmpty())
        a->setToolTip(tip);
    connect(a, &QAction::triggered, this, [this, id] {
        // The guard is consulted only for triggered actions. Buttons made or attached here call
        // run() directly, so it does not apply to them.
        if (!m_guard || m_guard(id))
            run(id);
    });
    m_actions.emplace(id, a);
    return a;
}

void CommandSet::addTo(QMenu *menu, CommandId id)
{
    QAction *a = action(id);
    // The menu becomes the action's parent, while m_actions keeps the same pointer for later
    // lookups.
    a->setParent(menu);
    menu->addAction(a);
}

void CommandSet::bind(CommandId id, Handler handler)
{
    // Binding makes sure the action exists and replaces any earlier handler for the id.
    action(id);
    m_handlers[id] = std::move(handler);
}

bool CommandSet::isBound(CommandId id) const
{
    const auto it = m_handlers.find(id);
    // An empty std::function counts as unbound.
    return it != m_handlers.end() && it->second;
}

bool CommandSet::allowed(CommandId id, bool tell)
{
    const RightsKey &key = row(id).right;
    bool ok = true;
    switch (key.kind) {
    case RightsKey::Kind::Everyone:
        return true;
    case RightsKey::Kind::MenuItem:
        // Without the main window's rows nothing is known: refused.
        ok = m_menuRights && m_menuRights(QString::fromLatin1(key.name));
        break;
    case RightsKey::Kind::Control: {
        const QString module = m_module ? m_module() : QString();
        // Without a module there is nothing to check, so the command is allowed without a message.
        if (module.isEmpty())
            return true;
        const QString name = QString::fromLatin1(key.name);
        // This case returns here, so the generic warning below is never shown for control rights.
        return tell ? RequireRight(m_session, module, name) : ControlAllowed(m_session, module, name);
    }
    }
    if (!ok && tell)
        ShowWarning(noRightText());
    return ok;
}

CommandSet::Outcome CommandSet::run(CommandId id)
{
    // Rights are checked before the handler lookup, so a refused command shows the refusal even
    // when no handler is bound.
    if (!allowed(id, true))
        return Outcome::Refused;
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end() || !it->second)
        return Outcome::Unbound;
    // A copy: the handler may close the window and with it this set.
    const Handler handler = it->second;
    handler();
    // The link dropped while the command's work was being committed, and the server, asked on
    // the new connection, said it had landed: said here for every window that did not say it.
    if (Db::takeRecoveredCommits() > 0)
        ShowInfo(QStringLiteral("与数据库服务器的连接中断了，已重新连接。刚才的操作已经完成。"));
    return Outcome::Ran;
}

QPushButton *CommandSet::makeButton(CommandId id, QWidget *parent, bool showShortcut)
{
    QAction *a = action(id);
    QString text = a->iconText();
    // For example, caption "Save" with F2 and showShortcut gives "Save  F2".
    if (showShortcut && !a->shortcut().isEmpty())
        text += QStringLiteral("  ") + a->shortcut().toString(QKeySequence::NativeText);
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(row(id).objectName));
    // A tool tip is set only when there is a hint or a shortcut, because otherwise the action's
    // tip is empty.
    if (row(id).hint[0] != 0 || !a->shortcut().isEmpty())
        b->setToolTip(a->toolTip());
    connect(b, &QPushButton::clicked, this, [this, id] { run(id); });
    return b;
}

QToolButton *CommandSet::makeToolButton(CommandId id, QWidget *parent)
{
    QAction *a = action(id);
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(row(id).objectName));
    b->setText(a->iconText());
    if (row(id).hint[0] != 0 || !a->shortcut().isEmpty())
        b->setToolTip(a->toolTip());
    connect(b, &QToolButton::clicked, this, [this, id] { run(id); });
    return b;
}

void CommandSet::attach(QPushButton *button, CommandId id)
{
    QAction *a = action(id);
    // Unlike makeButton, no tool tip is set here.
    button->setText(a->iconText());
    button->setObjectName(QString::fromLatin1(row(id).objectName));
    connect(button, &QPushButton::clicked, this, [this, id] { run(id); });
}

const Command *CommandSet::commandForKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // The keypad's flag is no part of a shortcut: Enter on the keypad is Enter.
    const QKeyCombination pressed(modifiers & ~Qt::KeypadModifier, Qt::Key(key));
    for (CommandScope scope : m_scopes)
        for (const Command &c : Commands::rows(scope)) {
            if (c.isSeparator() || !*c.shortcut)
                continue;
            const QKeySequence keys(QString::fromLatin1(c.shortcut));
            // Only one-key sequences can match, so a multi-chord shortcut is never returned. The
            // first match across the scopes, in order, wins.
            if (keys.count() == 1 && keys[0] == pressed)
                return &c;
        }
    return nullptr;
}
