#include "reportvariables.h"

#include "core/app/appstate.h"

namespace ReportVariables {

QList<Variable> companyVariables(const AppState &s)
{
    const QString category = QStringLiteral(" 企业信息");
    return {
        {category, QStringLiteral("CompanyName"), s.CompanyName},
        {category, QStringLiteral("CompanyAddr"), s.CompanyAddr},
        {category, QStringLiteral("CompanyPhone"), s.CompanyPhone},
        {category, QStringLiteral("CompanyFax"), s.CompanyFax},
        {category, QStringLiteral("CompanyMan"), s.CompanyMan},
        {category, QStringLiteral("CompanyEmail"), s.CompanyEmail},
    };
}

} // namespace ReportVariables
