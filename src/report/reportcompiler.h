#pragma once

#include "report/reportexpression.h"
#include "report/reportstyle.h"
#include "report/reporttemplate.h"
#include "report/textmeasure.h"

#include <QHash>

#include <deque>
#include <memory>
#include <vector>

// A template made ready for the layout: tables expanded into bands of text objects, every
// text compiled against the report's data sets and variables, styles and text measures
// shared by the objects that have the same font. The layout (reportengine) reads only this.
namespace ReportCompile {

struct CompiledObject
{
    ObjectKind kind = ObjectKind::Text;
    const PreparedStyle *style = nullptr;
    QRectF geometry;
    TextTemplate text;
    QString format;
    bool wordWrap = false;
    bool canGrow = false;
    Symbology symbology = Symbology::Code128;
    bool usesTotalPages = false;
    std::shared_ptr<TextMeasure> measure;

    bool hasText() const
    {
        return kind == ObjectKind::Text || kind == ObjectKind::Field || kind == ObjectKind::Barcode;
    }
};

struct CompiledBand
{
    BandKind kind = BandKind::MasterData;
    double height = 0;
    bool canGrow = false;
    int set = -1;
    std::vector<CompiledObject> objects;
};

// Turns every table object into header, row and footer bands of text objects; false with the
// reason for a table that cannot be laid out.
bool expandTables(QList<ReportBand> &bands, const ExpressionScope &scope, QString *error);

class Compiler
{
public:
    Compiler(const ExpressionScope &scope, std::deque<PreparedStyle> &styles)
        : m_scope(scope), m_styles(styles)
    {
    }

    bool compile(const ReportBand &band, CompiledBand *out, QString *error);

private:
    bool compileObject(const ReportObject &o, CompiledObject *out, QString *error);

    const ExpressionScope &m_scope;
    std::deque<PreparedStyle> &m_styles;
    QHash<QString, std::shared_ptr<TextMeasure>> m_measures;
};

} // namespace ReportCompile
