#pragma once

#include <QList>
#include <QString>
#include <QVariant>

struct AppState;

// Variables a report template can print, grouped in categories as the designer lists them.
// The category names begin with a space, which sorts them before any data set in the lists.
namespace ReportVariables {

struct Variable
{
    QString category;
    QString name;
    QVariant value;
};

inline const QString SoftwareCategory = QStringLiteral(" Mirelo软件变量");
inline const QString CompanyCategory = QStringLiteral(" 企业信息");

// Bills are padded with empty numbered lines up to this many.
constexpr int SumRow = 10;

// " Mirelo软件变量": SumRow and RecordCount, the number of lines of "从表".
QList<Variable> softwareVariables(int recordCount);
// " 企业信息": the company fields of the open account set.
QList<Variable> companyVariables(const AppState &state);
// Both categories, as every print sets them after loading its template.
QList<Variable> standardVariables(const AppState &state, int recordCount);

} // namespace ReportVariables
