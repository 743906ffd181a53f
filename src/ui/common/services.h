#pragma once

#include "core/app/session.h"
#include "core/bills/billkinds.h"
#include "core/bills/pickersmatrix.h"
#include "core/masterdata/employees.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QWidget;

// The modes of a record dialog or bill window.
enum class TOpType { otAdd, otEdit, otView };

// The master records a window offers to add on the spot when their list is still empty.
enum class AddEditor
{
    Employee,
    Custom,
    Sp,
    Stock,
    Color,
    Size
};
inline constexpr AddEditor AllAddEditors[] = {AddEditor::Employee, AddEditor::Custom, AddEditor::Sp,
                                             AddEditor::Stock,    AddEditor::Color,  AddEditor::Size};

// The picking dialogs, as replaceable functions: the program connects its windows at start-up,
// a test puts in its own answers.
struct PickDialogs
{
    std::function<std::optional<GoodsPick>(QWidget *, PriceSide priceSide)> goods;
    std::function<QString(QWidget *)> partner;             // "code)name" or empty
    std::function<Employees::Handler(QWidget *)> employee; // code and name, or both empty
    std::function<QString(QWidget *)> employeeName;        // an employee's name, or empty
    // An open bill of the partner ("IN" payables, "OUT" receivables): its code or empty.
    std::function<QString(QWidget *, const QString &type, const QString &partnerCode)> bill;
    std::function<QString(QWidget *)> fee; // a fee item's name or empty
    // A class of the class table: "id)name", or empty when the picker was closed without one.
    std::function<QString(QWidget *, const QString &classTable)> masterClass;
    // A name of a small name list (brands, units, ... by their list number), or empty.
    std::function<QString(QWidget *, int listKind)> nameListEntry;
};

// Opens a bill of a kind in a mode (a list's 新增/修改/查看, a report row's bill).
using BillOpener = std::function<void(QWidget *parent, TOpType mode, const QString &billCode)>;
// Opens the report designer on a template.
using DesignerOpener = std::function<void(QWidget *parent, const QString &templatePath)>;

// What a window is handed when it is made: the session (the open account set, the operator,
// the settings) and the program's pickers, record editors, bill windows and designer. The
// program makes one at start-up and connects its windows into it (Modules::installEditors);
// a test makes its own and puts in what it needs.
class Services
{
public:
    explicit Services(Session &session) : m_session(session) {}
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    Session &session() const { return m_session; }

    PickDialogs pickers;
    // The add-mode entry of each record editor, by AddEditor.
    std::array<std::function<void()>, std::size(AllAddEditors)> addEditors;
    std::map<BillKind, BillOpener> billOpeners;
    DesignerOpener designer;

    // Opens the record editor in add mode; without one, says the window is not there yet.
    void addRecord(AddEditor kind) const;
    // The opener of a kind's bill window, or nullptr.
    const BillOpener *billOpener(BillKind kind) const;
    // What is not connected (names for the message and the log); empty when everything is.
    QStringList missing() const;

private:
    Session &m_session;
};

// A window that was handed the services keeps them here.
class WithServices
{
public:
    Services &services() const { return m_services; }
    Session &session() const { return m_services.session(); }

protected:
    explicit WithServices(Services &services) : m_services(services) {}

private:
    Services &m_services;
};
