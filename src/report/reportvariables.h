#pragma once

#include <QList>
#include <QString>

struct AppState;

// Variables a report template can print, grouped in categories as the designer lists them.
namespace ReportVariables {

struct Variable
{
    QString category;
    QString name;
    QString value;
};

// The category " 企业信息": the company fields of the open account set.
QList<Variable> companyVariables(const AppState &state);

} // namespace ReportVariables
