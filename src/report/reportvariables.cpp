/*
 * Builds the variables a template can print. The software list holds the constant SumRow and the
 * caller's record count. The company list copies the account set's company fields from AppState.
 * standardVariables joins the two lists, software first.
 */
#include "reportvariables.h"

#include "core/app/appstate.h"

namespace ReportVariables {

QList<Variable> softwareVariables(int recordCount)
{
    return {
        {SoftwareCategory, QStringLiteral("SumRow"), SumRow},
        {SoftwareCategory, QStringLiteral("RecordCount"), recordCount},
    };
}

QList<Variable> companyVariables(const AppState &s)
{
    // The values are plain text: a quote in a company name prints as it is.
    return {
        {CompanyCategory, QStringLiteral("CompanyName"), s.CompanyName},
        {CompanyCategory, QStringLiteral("CompanyPhone"), s.CompanyPhone},
        {CompanyCategory, QStringLiteral("CompanyFax"), s.CompanyFax},
        {CompanyCategory, QStringLiteral("CompanyMan"), s.CompanyMan},
        {CompanyCategory, QStringLiteral("CompanyEmail"), s.CompanyEmail},
        {CompanyCategory, QStringLiteral("CompanyAddress"), s.CompanyAddr},
    };
}

QList<Variable> standardVariables(const AppState &state, int recordCount)
{
    // The order of the result is the order of the two lists; nothing is sorted or merged by name.
    return softwareVariables(recordCount) + companyVariables(state);
}

} // namespace ReportVariables
