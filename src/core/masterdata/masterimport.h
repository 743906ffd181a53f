#pragma once

#include "core/io/spreadsheet.h"
#include "core/util/progress.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Loading goods, partners and employees from a spreadsheet sheet: the fields an operator maps
// to sheet columns (or fixes for every row), the checks every row passes before anything is
// written, and the insert of all rows as one unit of work. A goods sheet with colour, size or
// item barcode columns also makes the variants: the rows of one style number are one style,
// a row's colours x sizes (a cell may list several, "红,蓝") its variants.
namespace MasterImport {

enum class Kind { Goods, Partners, Employees };

enum class FieldType
{
    Text,      // stored as it is (trimmed where `trimmed`)
    Price,     // a number; an empty cell is 0
    Discount,  // a number; an empty cell is 1 (no discount, not free goods)
    Date,      // a date ("2024-03-01", "2024/3/1", a spreadsheet day number); empty = now
    ClassName, // a class by name; an empty cell takes the class chosen for all rows
    Colours,   // goods variants: colour names
    Sizes,     // goods variants: size names
    ItemSn,    // goods variants: the barcode of the row's one variant
};

struct Field
{
    const char *box;    // the mapping box's object name
    const char *label;  // its label, and the column title of the template
    const char *column; // target column of the kind's table; nullptr for variant fields
    FieldType type;
    bool required;
    bool trimmed;
};

struct Spec
{
    Kind kind;
    const char *dialogClass; // the dialog's class name (TfrmExcelToSp, ...)
    const char *caption;
    const char *groupTitle;
    const char *table;
    const char *keyColumn;
    const char *nameColumn;
    const char *classTable;
    const char *stateColumn;
    QStringList states; // the first is the default
    const char *sexColumn; // employees only
    QStringList sexes;
    QList<Field> fields;
    // The messages of the checks and the result.
    QString codeMissing, nameMissing, sexMissing, classMissing, stateMissing;
    QString emptyCode, emptyName, success, failurePrefix, help;
    QString templateName; // in the application's Excel folder
};

const Spec &spec(Kind kind);

// What the operator chose: a sheet column per mapped field box (absent = not mapped) and the
// fixed values.
struct Mapping
{
    QHash<QString, int> columns;
    int classId = 0; // 0 = none chosen
    QString state;
    QString sex;
};

// The first mapping problem in the order the dialog checks them: the box to drop down and the
// warning, or an empty box when the mapping is complete.
QPair<QString, QString> mappingProblem(Kind kind, const Mapping &mapping);

// Maps every field whose label (or a list column title meaning it) is a column name of `header`.
Mapping guessMapping(Kind kind, const QStringList &header);

// A row that cannot be imported: the sheet's row number, the column's name, what it holds.
struct Refusal
{
    int row = 0;
    QString column;
    QString value;
    QString reason;
};

struct Outcome
{
    enum class Status { Imported, Refused, Cancelled, Busy };
    Status status = Status::Imported;
    int records = 0;  // styles, partners or employees inserted
    int variants = 0; // goods variants inserted
    // Colours and sizes the goods named that their lists did not have, added to them with
    // codes of their own.
    QStringList addedColours, addedSizes;
    QList<Refusal> refusals;
};

// Checks every row (numbers, negative prices, discounts outside (0, 1], text sizes, empty codes
// and names, codes and barcodes repeated in the file or already stored, unknown classes, rows
// of one style that disagree on its name or prices, barcodes made from the codes that a label
// cannot carry or that another variant has) and, when none is refused, inserts them all in
// one transaction. A sheet the reader marked as not completely read is refused whole. Colours
// and sizes not in their lists are added to them, with the next numeric code. Refused rows write nothing: the outcome lists every one of them.
// `progress` hears the rows checked and inserted; false cancels and rolls back. Busy when a
// unit of work is already open on `db`. Throws DbError (rolled back) when the database refuses.
Outcome run(const QSqlDatabase &db, Kind kind, const SheetTable &sheet, const Mapping &mapping,
            const QString &operatorName, const ProgressFn &progress = {});

// The classes of the kind's class table as (id, name), in id order.
QList<QPair<int, QString>> classes(const QSqlDatabase &db, Kind kind);

// The kind's import template: the field labels as column titles and one example row.
bool writeTemplate(Kind kind, const QString &fileName, QString *error);
// The refused rows as a spreadsheet (行号, 列, 内容, 原因).
bool writeRefusals(const QList<Refusal> &refusals, const QString &fileName, QString *error);

} // namespace MasterImport
