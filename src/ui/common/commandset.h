#pragma once

#include "core/app/commands.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class Session;

// The commands of one window: one QAction per command, made from its row in the command table
// (text, shortcut, tool tip), the handler the window binds to its id, and the right checked
// where it runs. Buttons and menu items are made from the actions. However a command is given
// (button, menu item, shortcut, a key the window dispatches), it runs through run(): a command
// whose right the operator lacks shows the no-right message and does nothing.
class CommandSet : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    // The module whose controls guard the window's commands (a menu item name: "mmCKJH"). An
    // empty module means the window runs under no module that guards controls (the till opened
    // from the menu, whose menu right was checked when it opened).
    using Module = std::function<QString()>;

    // How a command's shortcut reaches it: through the window (the action's shortcut, while
    // the focus is in the window), or only through keys the window dispatches itself with
    // commandForKey() (the shortcut then only shows).
    enum class Shortcuts
    {
        Window,
        Dispatched
    };

    CommandSet(const Session &session, QWidget *window, std::initializer_list<CommandScope> scopes, Module module,
               Shortcuts shortcuts = Shortcuts::Window);

    // More commands for the window (its own buttons beside its family's).
    void addScope(CommandScope scope) { m_scopes.push_back(scope); }

    // The command's row in this window's scopes; every id a window uses has one.
    const Command &row(CommandId id) const;
    // The action of a command, made at first use: text (a list's menu text where it has one),
    // the caption as icon text, tool tip with the shortcut, the shortcut; named by its row
    // (`namePrefix` before it, as the list menus' "mibtnAdd").
    QAction *action(CommandId id);
    void setActionNamePrefix(const QString &prefix) { m_namePrefix = prefix; }

    // Puts the command's action into a menu, which then holds it (as a menu holds the items it
    // makes itself).
    void addTo(QMenu *menu, CommandId id);

    void bind(CommandId id, Handler handler);
    bool isBound(CommandId id) const;
    // When set, an action triggered (menu item, shortcut) runs only while this says yes (a
    // list's command only while its button is enabled).
    void setGuard(std::function<bool(CommandId)> guard) { m_guard = std::move(guard); }
    // How the main window answers for menu-item rights (its rows read at login).
    void setMenuRights(std::function<bool(const QString &component)> allowed)
    {
        m_menuRights = std::move(allowed);
    }

    enum class Outcome
    {
        Ran,
        Refused,
        Unbound
    };
    // Checks the right and runs the handler.
    Outcome run(CommandId id);
    // Whether the operator may give the command now; with `tell` the refusal is shown.
    bool allowed(CommandId id, bool tell);

    // A button made from the command's action: its caption (with the shortcut after it when
    // `showShortcut`), tool tip and name; a click runs the command.
    QPushButton *makeButton(CommandId id, QWidget *parent, bool showShortcut = false);
    QToolButton *makeToolButton(CommandId id, QWidget *parent);
    // An existing button takes the command's caption and name and runs it when clicked.
    void attach(QPushButton *button, CommandId id);

    // The command whose shortcut is this key with these modifiers (Ctrl+J is not J), for windows
    // that dispatch keys themselves.
    const Command *commandForKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;

private:
    const Session &m_session;
    QWidget *m_window;
    std::vector<CommandScope> m_scopes;
    Module m_module;
    Shortcuts m_shortcuts;
    QString m_namePrefix;
    std::map<CommandId, QAction *> m_actions;
    std::map<CommandId, Handler> m_handlers;
    std::function<bool(CommandId)> m_guard;
    std::function<bool(const QString &)> m_menuRights;
};
