#pragma once

// What the shop must show, worked out from the day's own facts and nothing of the program:
// no posting, money or report code of it is used here. Amounts are whole fen (qint64), so
// the ledger cannot share a rounding fault with the program's Money either.
//
// Facts (one per "=" line of a day, right under the step that caused it):
//   bill T KIND wh=1[>2] [to=CODE] : BARCODE QTY PRICE; ...   a goods bill as stored after a save
//   confirm T | unconfirm T | delete T
//   opening T YS|YF to=CODE : AMOUNT                            an opening receivable or payable
//   snapshot NAME | restore NAME                               a backup taken, and restored
//   settle T KIND bank=1 to=CODE : BILLTAG AMOUNT; ...        a receipt or payment
//   fee T KIND bank=1 : NAME AMOUNT; ...                       income or expense
//   till T wh=2 [to=CODE] paid=AMOUNT [by=METHOD:AMOUNT] : BARCODE QTY PRICE; ...
//                                                              a front-desk sale, checked out; by=
//                                                              names what another method than cash
//                                                              took of what was paid
//   till T held wh=2 : ...                                     the same, held (F1)
// T is the script's name for the bill; its code is read from the bill window on top the first
// time the bill is named, or given as code=CODE (a bill another workstation made).
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ShopLedger
{
public:
    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    // Fen from "12.5", "-3", "170.00"; false when the text is not an amount of at most two
    // decimals.
    static bool parseFen(const QString &text, qint64 *fen);
    static QString fenText(qint64 fen);

    // Applies a fact; the reason when it cannot. `codeOnScreen` gives the bill code the window
    // on top shows.
    QString apply(const QString &fact, const std::function<QString()> &codeOnScreen);

    // The stored rows against the ledger: every difference, empty when they agree.
    QStringList compareStored(const QSqlDatabase &db) const;

    // What the ledger holds, for the report checks.
    struct StockRow
    {
        qint64 count = 0;
        qint64 costQty = 0;
        qint64 costFen = 0;
    };
    using StockKey = QString; // "warehouse/style/colour/size"
    QMap<StockKey, StockRow> stock() const;
    // Money that moved through each bank account (by id).
    QMap<int, qint64> bankMovements() const;
    // By partner code: what customers owe ('R') or what is owed to suppliers ('P').
    QMap<QString, qint64> owed(char side) const;

    // What a report window must show, as rows of text keyed by their key columns: the
    // report's name ("stock", "profit", ...) picks the ledger's side. Empty for an unknown name.
    struct ReportView
    {
        QStringList keyTitles, valueTitles;
        QMap<QString, QStringList> rows; // key columns joined by '/' -> values
    };
    std::optional<ReportView> expectedReport(const QString &name) const;
    static QStringList reportNames();

    // The tag's bill code ("" when unknown).
    QString code(const QString &tag) const;

private:
    struct Line
    {
        QString style, colour, size;
        qint64 qty = 0;
        qint64 priceFen = 0;
        qint64 moneyFen() const { return qty * priceFen; }
    };
    struct Settle
    {
        QString billTag;
        QString name; // fee name
        qint64 fen = 0;
    };
    struct Bill
    {
        QString kind;
        QString code;
        int wh = 0;
        int wh2 = 0;
        QString partner;
        QList<Line> lines;
        QList<Settle> settles;
        int bank = 0;
        qint64 paidFen = 0; // front desk: what was taken
        QString byMethod;   // front desk: the method other than cash that took a part
        qint64 byFen = 0;   //   and how much of paidFen it took
        bool confirmed = false;
        bool deleted = false;
        qint64 totalFen() const;
        QStringList lineTexts(bool withMoney) const; // as goods lines are compared
    };

    QString parseLines(const QString &text, Bill *b) const;
    QString parseSettles(const QString &text, Bill *b) const;
    qint64 settledFen(const QString &tag) const;
    QStringList compareGoods(const QSqlDatabase &db, const QString &kind) const;
    QStringList compareMoney(const QSqlDatabase &db, const QString &kind) const;
    QStringList compareStock(const QSqlDatabase &db) const;
    QStringList compareTill(const QSqlDatabase &db) const;
    QStringList compareOpenings(const QSqlDatabase &db) const;
    QString unboundTicket() const;
    QStringList compareBanks(const QSqlDatabase &db) const;

    QMap<QString, Bill> m_bills; // by tag
    QHash<QString, QMap<QString, Bill>> m_snapshots;
    QSqlDatabase m_db;           // only to find which stored ticket a till fact names
};
