#pragma once

#include "core/pos/posstore.h"
#include "core/pos/shifts.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// What a till does while its server cannot be reached, and how it lands there afterwards. The
// till sells into its own copy (TillCopy): a sale is stored there as the server would store it,
// under a code of the till's own ("POS-<till>-yyyyMMdd-00001", so two tills never hand out the
// same code), a shift opened offline gets a negative number, cash put in or taken out is a
// movement of the copy's shift. These rows are the journal: what the copy holds and the
// server does not know yet.
//
// Uploading sends the entries in order (shifts, then sales and movements as they happened),
// each in a transaction of its own on the server that also writes the entry's key into
// TillUpload; an entry whose key is there already stores nothing. The copy notes an entry as
// landed only after the server committed it, so a till killed at any moment sends the entry
// again and the server takes it once.
namespace TillJournal {

// The header of the till's own codes: "POS-" and the till's code (letters and digits only).
QString codeHeader(const QString &tillCode);
// Whether `code` is one of a till's own (a sale made offline).
bool isOfflineCode(const QString &code);

// A checkout made while offline, stored paid into the copy under a code of the till's own (the
// copy's stock goes down as the server's will, and may go negative). Returns the code.
// `unsureCode`: the code the same sale was sent to the server under when the link dropped
// during its COMMIT (PosStore::CommitUnknown); the upload sends this one only when that code
// is not on the server.
QString storeSale(const QSqlDatabase &copy, const QString &tillCode, const PosStore::Header &header,
                  const QList<PosLine> &lines, const Money &taken, const QString &operatorName,
                  const QList<PosTender> &payments, const QString &unsureCode = {});
// A shift opened while offline: stored in the copy under the next negative number.
PosShifts::Shift openShift(const QSqlDatabase &copy, const QString &tillCode, const QString &cashier,
                           const Money &openFloat);

enum class EntryKind
{
    Shift, // a shift opened offline
    Sale,
    Move // cash put in or taken out
};

struct Entry
{
    EntryKind kind = EntryKind::Sale;
    QString key; // the copy's identity, the kind and the entry's own reference
    QString ref; // the sale's code, the shift's number, or "shift/line" of a movement
    QString text() const; // as the till lists it: "销售 POS-…", "开班 -1", "存取现金 …"
};

// The entries the server has not taken yet, in the order they are sent.
QList<Entry> pending(const QSqlDatabase &copy);

struct Uploaded
{
    int sent = 0;    // entries stored by the server now
    int already = 0; // entries the server had taken before (sent again after a break)
    // Goods whose stock at the till's warehouse is below zero after the sales sent (offline
    // sales may sell what the server's count says is not there): "款号 颜色 尺码：数量".
    QStringList negativeStock;
};

// Points of an upload where a test may stop the process: before an entry's transaction, after
// its first statements reached the server (not committed), after the commit and before the
// copy notes it, after the copy noted it.
enum class Beat
{
    Before,
    Sent,
    Committed,
    Noted
};

// Sends every pending entry in order and notes each as landed. `uploaded(entry)` after each.
// Stops at the first failure and throws its DbError: what landed stays noted, the rest stays
// pending (Db::connectionLost tells a server gone from a refusal).
Uploaded upload(const QSqlDatabase &server, const QSqlDatabase &copy, const QString &tillCode,
                const std::function<void(const Entry &)> &uploaded = {},
                const std::function<void(Beat)> &beat = {});

} // namespace TillJournal
