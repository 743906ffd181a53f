/*
 * Maps band and object kinds to the names used in template files and back, through two fixed
 * tables searched in order. It also finds the first band of a kind in a template.
 */
#include "reporttemplate.h"

namespace {

struct BandName
{
    BandKind kind;
    const char *name;
};

constexpr BandName BandNames[] = {
    {BandKind::ReportTitle, "ReportTitle"},   {BandKind::PageHeader, "PageHeader"},
    {BandKind::ColumnHeader, "ColumnHeader"}, {BandKind::MasterData, "MasterData"},
    {BandKind::DetailData, "DetailData"},     {BandKind::DetailFooter, "DetailFooter"},
    {BandKind::PageFooter, "PageFooter"},     {BandKind::ReportSummary, "ReportSummary"},
};

struct ObjectName
{
    ObjectKind kind;
    const char *name;
};

constexpr ObjectName ObjectNames[] = {
    {ObjectKind::Text, "Text"},   {ObjectKind::Field, "Field"}, {ObjectKind::Line, "Line"},
    {ObjectKind::Rect, "Rect"},   {ObjectKind::Image, "Image"}, {ObjectKind::Barcode, "Barcode"},
    {ObjectKind::Table, "Table"},
};

// A linear search of the table; a kind not listed gives an empty string.
template <typename Entry, size_t N, typename Kind>
QString nameOf(const Entry (&entries)[N], Kind kind)
{
    for (const Entry &e : entries) {
        if (e.kind == kind)
            return QString::fromLatin1(e.name);
    }
    return {};
}

// The match is exact and case-sensitive. When nothing matches, *kind is left as it was and false
// is returned.
template <typename Entry, size_t N, typename Kind>
bool kindOf(const Entry (&entries)[N], const QString &name, Kind *kind)
{
    for (const Entry &e : entries) {
        if (name == QLatin1String(e.name)) {
            *kind = e.kind;
            return true;
        }
    }
    return false;
}

} // namespace

// Returns a pointer into bands, which stays valid only while that list is unchanged; null when no
// band has the kind.
const ReportBand *ReportTemplate::band(BandKind kind) const
{
    for (const ReportBand &b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

QString bandKindName(BandKind kind)
{
    return nameOf(BandNames, kind);
}

bool bandKindFromName(const QString &name, BandKind *kind)
{
    return kindOf(BandNames, name, kind);
}

QString objectKindName(ObjectKind kind)
{
    return nameOf(ObjectNames, kind);
}

bool objectKindFromName(const QString &name, ObjectKind *kind)
{
    return kindOf(ObjectNames, name, kind);
}
