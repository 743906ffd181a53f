#pragma once

#include "report/barcode.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

// A report template: the page, the bands and the objects on them. Plain values that the
// designer edits and templatexml reads and writes; the engine (reportengine.h) lays them out
// over the data. Every length is in millimetres, font sizes in points.

enum class BandKind
{
    ReportTitle,   // once, at the top of the first page
    PageHeader,    // at the top of every page
    ColumnHeader,  // before the first row of the data and again on every page the rows go on
    MasterData,    // once per row of its data set (once when it has none)
    DetailData,    // once per row of its data set, inside each master row
    DetailFooter,  // after the detail rows
    PageFooter,    // at the bottom of every page
    ReportSummary, // once, after everything else
};

enum class ObjectKind
{
    Text,  // text with [expressions]
    Field, // one field of a data set, in the data set's own display format
    Line,  // from the top-left to the bottom-right corner of its rectangle
    Rect,
    Image,   // embedded PNG
    Barcode, // data expression, symbology, human-readable text
    Table,   // every column of a data set with its title: one template prints any list
};

enum class HAlign
{
    Left,
    Center,
    Right
};
enum class VAlign
{
    Top,
    Middle,
    Bottom
};

struct ReportFont
{
    QString family = QStringLiteral("宋体");
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont &) const = default;
};

// Which sides of an object's rectangle are drawn.
enum FrameSide
{
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = 15
};

struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF geometry; // relative to the band's top-left corner
    bool visible = true;

    // Text: the text with [expressions]. Barcode: the data, usually one expression.
    QString text;
    // Field and Table: the data set; Field: the field.
    QString dataSet;
    QString field;

    ReportFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Middle;
    bool wordWrap = false;
    bool canGrow = false; // grows downwards when its wrapped text needs more room
    // Number format ("0.00", "#,##0.00") for numbers, date format ("yyyy-MM-dd") for dates.
    QString format;
    QColor textColor = Qt::black;
    QColor fillColor; // invalid: no fill

    int frame = 0; // FrameSide flags; Rect always draws all four
    double lineWidth = 0.2;
    QColor lineColor = Qt::black;

    QByteArray image; // Image: PNG bytes
    bool keepAspect = true;

    Symbology symbology = Symbology::Code128;
    bool showText = true;

    double headerHeight = 6; // Table: height of the title row

    bool operator==(const ReportObject &) const = default;
};

struct ReportBand
{
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 10;
    bool canGrow = false;
    bool visible = true;
    QString dataSet; // MasterData and DetailData: the rows it repeats over
    QList<ReportObject> objects;

    bool operator==(const ReportBand &) const = default;
};

// Label sheets: the first data band prints once per row into the next cell of a grid of
// columns x rows cells; one label per page is a 1 x 1 grid on a page the size of the label.
struct LabelLayout
{
    int columns = 1;
    int rows = 1;
    double width = 40; // one label
    double height = 30;
    double hGap = 0;
    double vGap = 0;

    bool operator==(const LabelLayout &) const = default;
};

struct ReportPage
{
    double width = 210; // paper as it lies in the printer, before the orientation
    double height = 297;
    bool landscape = false;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    bool rollPaper = false; // receipts: one page whose height follows the content
    bool labels = false;    // the data prints in label cells (label below)
    LabelLayout label;

    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }

    bool operator==(const ReportPage &) const = default;
};

struct ReportTemplate
{
    static constexpr int Version = 1;

    QString name;
    ReportPage page;
    QList<ReportBand> bands;

    // The first band of a kind, or null.
    const ReportBand *band(BandKind kind) const;

    bool operator==(const ReportTemplate &) const = default;
};

// Names used in template files.
QString bandKindName(BandKind kind);
bool bandKindFromName(const QString &name, BandKind *kind);
QString objectKindName(ObjectKind kind);
bool objectKindFromName(const QString &name, ObjectKind *kind);
