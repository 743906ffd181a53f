#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The pickers a bill window uses, as replaceable functions: the program connects the picking
// dialogs at start-up, tests put in their own answers.
namespace BillPickers {

// One ticked colour and size of the chosen style, with the quantity typed for it.
struct PickedVariant
{
    QString color;
    QString size;
    QString qty;
};

struct GoodsPick
{
    QString spCode, spName, kg, dw;
    QString price, outPrice; // purchase and wholesale price as text
    QList<PickedVariant> variants;
};

std::function<std::optional<GoodsPick>(QWidget *, const QString &billType)> &goods();
std::function<QString(QWidget *)> &partner();  // "code)name" or empty
std::function<QString(QWidget *)> &employee(); // the name or empty

} // namespace BillPickers
