#pragma once

#include "core/app/commands.h"

#include <QString>

#include <span>

// The main menu as data: the window builds its menu bar from it, and a new account set's module
// catalogue (ZlFunModule) is made from it, so the two can never disagree.
namespace MenuCatalog {

// Which guarded controls a module's windows carry (rows under the module in ZlFunModule).
// ClassTree: the class-tree windows guard these controls, but their modules carry no catalogue
// rows for them (only rows written for an operator refuse them).
enum class Controls { None, MasterList, BillList, Report, StockView, Operators, ClassTree };

struct Item
{
    Command::Kind kind; // a command, or a separator between groups of them
    CommandId id;
    const char *component; // menu item name: the object name and the rights catalogue's key
    const char *caption;
    Controls controls;
};

struct Menu
{
    const char *caption;
    std::span<const Item> items;
};

struct Control
{
    const char *component;
    const char *caption;
};

std::span<const Menu> menus();
std::span<const Control> controlsOf(Controls kind);
bool isSeparator(const Item &item);
// The menu item of that name (without regard to case), or nullptr: every rights key a window or
// command uses is one of these.
const Item *findItem(const QString &component);

// The item of a command, or nullptr.
const Item *item(CommandId id);

// Whether the item applies to the edition the program runs as: 升级到网络版 (N3) only in the
// single-user edition, 转换到单机版 (N4) only in the network edition; every other item always.
bool appliesToEdition(CommandId id, int edition);

// Keys of ZlFunModule: menu g (1-based) is g*1000, its item m is g*1000 + m*10 and the
// item's control j is that + j.
int menuKey(int menuIndex);
int itemKey(int menuIndex, int itemIndex);

} // namespace MenuCatalog
