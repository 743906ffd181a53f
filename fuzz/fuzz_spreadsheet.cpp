// The spreadsheet import: any bytes in the file the operator picks. The file is read by the
// reader its first bytes call for (a zip is tried as .xlsx and .ods, an OLE2 compound file as
// .xls, anything else as .csv), each sheet becomes a table, and the import's checks run over
// it for goods, partners or employees on an account set with the demonstration shop. The
// import is cancelled when the checks pass, so the account set stays as it was.
#include "fuzzsupport.h"

#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/io/spreadsheet.h"
#include "core/io/spreadsheetreaders.h"
#include "core/masterdata/masterimport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir *g_dir = nullptr;
QSqlDatabase g_db;

using namespace SpreadsheetReaders;

// A .xls file goes the way the program reads it: through the helper process, with its memory
// cap (freexl asks for gigabytes on some damaged files; under the cap that is an error, as
// the operator sees it, not a fault). freexl reads files only.
bool readXls(const QByteArray &bytes, QList<RawSheet> *sheets)
{
    const QString file = g_dir->filePath(QStringLiteral("input.xls"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fuzz::fail("cannot write the temporary .xls file", file);
    f.close();
    QString error;
    return readFreexlApart(file, sheets, &error);
}

void checkImport(MasterImport::Kind kind, const SheetTable &sheet)
{
    // Every field on a column of its own (wrapping round a narrow sheet), so that every
    // check meets the cells; the first class of the kind for all rows.
    MasterImport::Mapping mapping;
    const MasterImport::Spec &spec = MasterImport::spec(kind);
    for (int i = 0; i < spec.fields.size(); ++i)
        mapping.columns.insert(QString::fromLatin1(spec.fields.at(i).box),
                               sheet.header.isEmpty() ? 0 : i % sheet.header.size());
    const auto classes = MasterImport::classes(g_db, kind);
    mapping.classId = classes.isEmpty() ? 0 : classes.first().first;
    mapping.state = spec.states.value(0);
    mapping.sex = spec.sexes.value(0);
    MasterImport::mappingProblem(kind, mapping);
    MasterImport::guessMapping(kind, sheet.header);

    const qint64 checks = sheet.rows.size();
    const auto outcome = MasterImport::run(g_db, kind, sheet, mapping, QStringLiteral("fuzz"),
                                           [checks](qint64 done, qint64) { return done <= checks; });
    if (outcome.status == MasterImport::Outcome::Status::Imported && !sheet.rows.isEmpty())
        Fuzz::fail("the import was not cancelled");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv);
    static QTemporaryDir dir;
    if (!dir.isValid())
        Fuzz::fail("no temporary folder");
    g_dir = &dir;
    if (xlsReaderProgram().isEmpty())
        Fuzz::fail("the .xls helper mirelo-xlsread was not built");
    g_db = Db::createSqlite(QStringLiteral("fuzz"), dir.filePath(QStringLiteral("shop.db")));
    AccountTemplate::build(g_db);
    AccountTemplate::addDemoShop(g_db);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    QList<QList<RawSheet>> books;
    QList<RawSheet> sheets;
    QString error;
    if (bytes.startsWith("PK")) {
        if (readOrcusData(bytes, QStringLiteral("input.xlsx"), OrcusFormat::Xlsx, &sheets, &error))
            books << sheets;
        if (readOrcusData(bytes, QStringLiteral("input.ods"), OrcusFormat::Ods, &sheets, &error))
            books << sheets;
    } else if (bytes.startsWith("\xD0\xCF\x11\xE0")) {
        if (readXls(bytes, &sheets))
            books << sheets;
    } else if (readOrcusData(bytes, QStringLiteral("input.csv"), OrcusFormat::Csv, &sheets,
                             &error)) {
        books << sheets;
    }
    for (const QList<RawSheet> &book : books) {
        for (const RawSheet &raw : book) {
            const SheetTable table = Spreadsheet::tableFromRows(raw.name, raw.rows);
            if (table.rows.size() != table.rowNumbers.size())
                Fuzz::fail("rows and row numbers differ");
            // One kind per input (the checks ask the database, which is the slow part): the
            // input's size picks it, so each kind meets every shape of sheet in time.
            checkImport(MasterImport::Kind(size % 3), table);
        }
    }
    return 0;
}
