/*
 * Describes every table of an account set, plus the separate MultiDBTable, as constexpr column
 * arrays with their indexes, and turns them into CREATE TABLE and CREATE INDEX statements for an
 * engine. Tables and Indexes are the only source: accountSetDdl walks them in order, findTable,
 * knownTable, knownColumn and textSize look names up in them case-insensitively, and the span
 * accessors hand them out unchanged. On SQLite a table given a key becomes a WITHOUT ROWID table
 * clustered on it, and the unique index on exactly that key is left out. No other engine gets a
 * primary key clause from this code.
 */
#include "schema.h"

#include "core/data/database.h"

namespace Schema {
namespace {

using T = Dialect::ColType;

// Shorthands keep the tables below readable as tables.
constexpr Column txt(const char *n, int size = 0) { return {n, T::Text, size}; }
// Every shorthand but txt passes size 0, so textSize reports 0 for these column types.
constexpr Column money(const char *n) { return {n, T::Money, 0}; }
constexpr Column flt(const char *n) { return {n, T::Float, 0}; }
constexpr Column integer(const char *n) { return {n, T::Integer, 0}; }
constexpr Column autoNo(const char *n) { return {n, T::AutoNumber, 0}; }
constexpr Column boolean(const char *n) { return {n, T::Boolean, 0}; }
constexpr Column dt(const char *n) { return {n, T::DateTime, 0}; }

// ---- master data -------------------------------------------------------------------------

constexpr Column ZlSpInfo[] = {
    txt("SpCode", 50), txt("SpSN", 50), txt("SpName", 50), txt("SpKg", 50), txt("SpPinPai", 50),
    integer("ClassID"), txt("SpDw", 255), money("SpPrice"), money("SpOutPrice"),
    money("SpPosPrice"), txt("SpNote", 255), dt("InputDate"), dt("LastModDate"),
    txt("OperMan", 255), txt("SpState", 255), txt("JZ", 50), txt("SpSnKj", 50)};
// One row per colour and size variant of a style: SpCode ties it to ZlSpInfo, and the unique
// indexes keep SpCode, SpColor and SpSize together unique, and a non-empty SpSn unique.
constexpr Column ZlSpInfo_2[] = {txt("SpCode", 50), integer("SH"), txt("SpColor", 50),
                                 txt("SpSize", 50), txt("MyCode", 255), txt("SpSn", 50),
                                 flt("SpHi"), flt("SpLow")};
// The lookup lists from here to ClassTree open with an autoNo column; what that becomes in each
// engine is left to Dialect::columnDdl.
constexpr Column ZlSpColor[] = {autoNo("iID"), txt("ColorCode", 50), txt("SpColor", 50),
                                txt("ColorValue", 50)};
constexpr Column ZlSize[] = {autoNo("iID"), txt("SizeCode", 50), txt("SizeName", 50)};
constexpr Column ZlSpPinPai[] = {autoNo("iID"), txt("SpPinPai", 50)};
constexpr Column ZlSpKg[] = {autoNo("iID"), txt("SpKg", 50)};
constexpr Column ZlJZ[] = {autoNo("iID"), txt("JZ", 50)};
constexpr Column ZlDW[] = {autoNo("iID"), txt("DW", 50)};
constexpr Column ZlInOutType[] = {autoNo("iID"), txt("ClassName", 50)};
// A single column array serves ZlSpClass, ZlCustomClass and ZlEmployeeClass in Tables, so changing
// it changes all three tables at once.
constexpr Column ClassTree[] = {autoNo("MainID"), integer("ParentID"), txt("ClassName", 50)};
constexpr Column ZlCustom[] = {
    txt("CusCode", 50), txt("CusName", 50), txt("CusMan", 50), txt("CusAddr", 50),
    txt("CusPhone", 50), txt("CusEmail", 50), txt("CusUrl", 50), txt("CusFax", 50),
    txt("CusNote", 50), txt("CusBank", 255), txt("CusAccNo", 255), txt("CusTaxNo", 255),
    txt("CusType", 50), txt("CusState", 255), dt("InputDate"), dt("LastModDate"),
    txt("OperMan", 255), money("YsMoney"), money("YfMoney"), money("CusPrice"),
    integer("ClassID")};
constexpr Column ZlEmployee[] = {
    txt("EmpCode", 50), txt("EmpName", 50), txt("EmpSex", 50), txt("EmpPhone", 50),
    txt("EmpAddr", 50), txt("EmpNote", 50), dt("EmpInDate"), txt("EmpState", 255),
    txt("OperMan", 255), dt("InputDate"), dt("LastModDate"), integer("ClassID")};
// ZlCKInfo names its timestamp LastDate where the master tables above use LastModDate.
constexpr Column ZlCKInfo[] = {autoNo("ID"), txt("CKName", 50), txt("CKMan", 50),
                               txt("CKLinkMan", 50), txt("CKPhone", 50), txt("CKAddr", 50),
                               txt("CKNote", 50), dt("InputDate"), dt("LastDate"),
                               txt("OperMan", 50)};
// ZlBank keeps its money both as BankMoney and as the starting BankInitMoney.
constexpr Column ZlBank[] = {autoNo("iID"), txt("BankName", 50), txt("BankCode", 50),
                             txt("BankAddr", 50), txt("BankMan", 50), money("BankMoney"),
                             money("BankInitMoney"), txt("BankNote", 255), txt("OperMan", 50),
                             dt("InputDate"), dt("LastDate"),
                             txt("BankState", 50)}; // "停用" hides the account from the pickers
constexpr Column ZlFeeClass[] = {autoNo("ID"), txt("FeeName", 255), txt("OperMan", 255),
                                 dt("InputDate")};
// ZlCompany has no key column and no index.
constexpr Column ZlCompany[] = {
    txt("CompanyName", 255), txt("CompanyAddr", 255), txt("CompanyPhone", 255),
    txt("CompanyFax", 255), txt("CompanyMan", 255), txt("CompanyEmail", 255),
    txt("CompanyNote", 255), txt("CompanyUrl", 255), txt("CompanyYB", 255)};

// ---- operators and rights ----------------------------------------------------------------
// Passwords and recovery answers hold Argon2id hashes, hence the wider columns; the edits
// still take at most 20 characters.
constexpr Column ZlUserInfo[] = {txt("UserCode", 10), txt("UserName", 20),
                                 txt("UserPassWord", 255), txt("UserNote", 255),
                                 integer("UseState"), txt("UserWenTi", 50),
                                 txt("UserDaan", 255)};
constexpr Column ZlFunModule[] = {integer("MainKey"), integer("UpKey"), txt("ModuleEnName", 50),
                                  txt("ModuleChName", 50), integer("IfForm")};
constexpr Column ZlUserModule[] = {txt("UserCode", 10), integer("MainKey"), integer("UpKey"),
                                   txt("ModuleEnName", 50), txt("ModuleChName", 50),
                                   integer("IfForm"), integer("CanPop")};

// ---- stock ---------------------------------------------------------------------------------

constexpr Column StockInfo[] = {integer("StockID"), txt("SpCode", 50), txt("SpColor", 50),
                                txt("SpSize", 50), money("SpCount"), money("SpCosQty"),
                                money("SpMoney")};

// ---- goods bills -------------------------------------------------------------------------
// Every bill header keeps its handler twice: the name as the bill shows it (JhMan, SXMan, ...)
// and EmpCode, the employee's code, which statistics match on (names repeat and change).

#define MIRELO_TRADE_HEADER(codeSize, man, note)                                                 \
    txt("BillCode", codeSize), dt("dDate"), txt(man, 255), txt("UnitCode", 255),                 \
        txt("TheUnit", 255), txt("UnitAddr", 255), txt("UnitPhone", 255), txt("UnitMan", 255),   \
        txt("DBillCode", 255), money("BillMoney"), money("GetedMoney"), money("NotGetMoney"),    \
        txt(note, 255), boolean("IsSH"), boolean("IsOver"), boolean("IsPrint"), boolean("IsFp"), \
        txt("FpCode", 50), integer("CKid"), txt("OperMan", 255), dt("InputDate"),                \
        dt("LastDate"), txt("SHMan", 50), txt("EmpCode", 50)

// CKJH alone takes a 20-character BillCode; the other three trade headers take 255, so a code that
// fits them may not fit here.
constexpr Column CKJH[] = {MIRELO_TRADE_HEADER(20, "JhMan", "JhNote")};
constexpr Column CKTH[] = {MIRELO_TRADE_HEADER(255, "ThMan", "ThNote")};
constexpr Column SXCH[] = {MIRELO_TRADE_HEADER(255, "SXMan", "SxNote")};
// SXTH has the same columns as SXCH, one macro expansion with the same arguments.
constexpr Column SXTH[] = {MIRELO_TRADE_HEADER(255, "SXMan", "SxNote")};
#undef MIRELO_TRADE_HEADER

// Columns shared by the stock bills below. Each bill then appends its own handler, note and
// warehouse columns after EmpCode, so the common ones always come first.
#define MIRELO_BILL_COMMON                                                                       \
    txt("BillCode", 255), dt("dDate"), boolean("IsSH"), boolean("IsPrint"), txt("OperMan", 255), \
        dt("InputDate"), dt("LastDate"), txt("SHMan", 50), txt("EmpCode", 50)

// SPRK and SPCK have the same shape apart from the handler, note and remark names.
constexpr Column SPRK[] = {MIRELO_BILL_COMMON, txt("RKMan", 255), txt("RKNote", 255),
                           txt("RKRemark", 255), integer("CKid"), txt("InOutType", 50),
                           money("BillMoney")};
constexpr Column SPCK[] = {MIRELO_BILL_COMMON, txt("CKMan", 255), txt("CKNote", 255),
                           txt("CKRemark", 255), integer("CKid"), txt("InOutType", 50),
                           money("BillMoney")};
// KCPD is a stock check, so it has no InOutType or BillMoney.
constexpr Column KCPD[] = {MIRELO_BILL_COMMON, txt("PDMan", 255), txt("PDNote", 255),
                           txt("PDRemark", 255), integer("CKid")};
// CKDB records both warehouses, by ID and by name, where the other stock bills keep a single CKid.
constexpr Column CKDB[] = {MIRELO_BILL_COMMON, txt("DBMan", 255), txt("DBNote", 255),
                           integer("OutCK"), txt("OutCKName", 50), integer("InCK"),
                           txt("InCKName", 50)};
#undef MIRELO_BILL_COMMON

// Goods-line columns shared by the bill line tables. BillCode and Sh make up the unique line key
// that Indexes gives each of them.
#define MIRELO_GOODS_LINE                                                                        \
    txt("BillCode", 255), integer("Sh"), txt("SpCode", 255), txt("SpName", 255),                 \
        txt("SpColor", 50), txt("SpSize", 50), txt("SpKg", 255), txt("SpDw", 255),               \
        txt("SpNote", 255)

// TradeLine is shared by CKJH_2, CKTH_2, SXCH_2 and SXTH_2; it adds JK and JKPrice to what
// StockLine has.
constexpr Column TradeLine[] = {MIRELO_GOODS_LINE, flt("SpQty"),     money("SpPrice"),
                                money("JK"),       money("JKPrice"), money("SpMoney")};
// Used for SPRK_2, SPCK_2 and CKDB_2.
constexpr Column StockLine[] = {MIRELO_GOODS_LINE, flt("SpQty"), money("SpPrice"),
                                money("SpMoney")};
// The stock check line keeps SpPDQty and SpSysQty as money columns and SpQty as a float.
constexpr Column KCPD_2[] = {MIRELO_GOODS_LINE, money("SpPDQty"), money("SpSysQty"),
                             flt("SpQty")};
#undef MIRELO_GOODS_LINE

// ---- payments, receipts, income, expense ---------------------------------------------------

#define MIRELO_MONEY_BILL(man, note, amount)                                                     \
    txt("BillCode", 255), dt("dDate"), txt(man, 255), txt("UnitCode", 255), txt("TheUnit", 255), \
        txt(note, 255), money("GetedMoney"), money(amount), integer("BankID"),                   \
        txt("BankName", 50), txt("BankCode", 50), boolean("IsSH"), txt("OperMan", 255),          \
        dt("InputDate"), dt("LastDate"), txt("SHMan", 50), txt("EmpCode", 50)

// Both money bills take the macro with their own handler, note and amount names. GetedMoney and
// the BankID, BankName and BankCode columns are common to them.
constexpr Column JHFK[] = {MIRELO_MONEY_BILL("FKMan", "FKNote", "FKMoney")};
constexpr Column SXSK[] = {MIRELO_MONEY_BILL("SKMan", "SKNote", "SKMoney")};
#undef MIRELO_MONEY_BILL
// Shared by JHFK_2 and SXSK_2. Its line number is SH in upper case, and Indexes spells it the same
// way for these two tables.
constexpr Column SettleLine[] = {txt("BillCode", 255), integer("SH"), txt("BusBillCode", 255),
                                 txt("BillType", 255), money("ThisGet"), txt("GetNote", 255)};

// The fee bills carry bank columns like the money bills, but with IsPrint and a remark, and
// without partner columns.
#define MIRELO_FEE_BILL(man, note, remark)                                                       \
    txt("BillCode", 255), dt("dDate"), txt(man, 255), money("BillMoney"), txt(note, 255),        \
        txt(remark, 255), integer("BankID"), txt("BankName", 50), txt("BankCode", 50),           \
        boolean("IsSH"), boolean("IsPrint"), txt("OperMan", 255), dt("InputDate"),               \
        dt("LastDate"), txt("SHMan", 50), txt("EmpCode", 50)

constexpr Column SRDJ[] = {MIRELO_FEE_BILL("SRMan", "SRNote", "SRRemark")};
constexpr Column ZCDJ[] = {MIRELO_FEE_BILL("ZCMan", "ZCNote", "ZCRemark")};
#undef MIRELO_FEE_BILL
// Shared by SRDJ_2 and ZCDJ_2.
constexpr Column FeeLine[] = {txt("BillCode", 255), integer("Sh"), txt("FeeName", 255),
                              money("FeeMoney"), txt("FeeNote", 255)};

// ---- front desk and opening balances -------------------------------------------------------

constexpr Column SXPOS[] = {
    txt("BillCode", 255), dt("dDate"), txt("SXMan", 255), txt("UnitCode", 255),
    txt("TheUnit", 255), txt("UnitAddr", 255), txt("UnitPhone", 255), txt("UnitMan", 255),
    money("BillMoney"), money("GetedMoney"), txt("SxNote", 255), boolean("IsOver"),
    boolean("IsSH"), boolean("IsPrint"), txt("OperMan", 255), dt("InputDate"), dt("LastDate"),
    integer("CKid"), txt("CKName", 50), money("BillQty"), money("BillYsMoney"),
    money("BillYhMoney"), money("ZlMoney"), txt("EmpCode", 50), integer("ShiftID")};
// SXPOS_2 has no line number. Its unique index is BillCode with SpCode, SpColor and SpSize, so a
// ticket holds at most one line per variant.
constexpr Column SXPOS_2[] = {txt("BillCode", 255), txt("SpCode", 255), txt("SpName", 255),
                              txt("SpKg", 255), txt("SpColor", 50), txt("SpSize", 50),
                              txt("SpSn", 50), txt("SpDw", 255), money("SpQty"),
                              money("SpPrice"), money("JK"), money("JKPrice"),
                              money("SpMoney"), txt("SpNote", 255)};
// ZlInitMoney is told apart by BillType. Its partial unique index allows one row per UnitCode and
// BillType once UnitCode is non-empty.
constexpr Column ZlInitMoney[] = {
    txt("BillCode", 50), integer("BillType"), dt("dDate"), txt("InMan", 50),
    txt("UnitCode", 50), txt("TheUnit", 50), txt("InNote", 50), money("BillMoney"),
    money("GetedMoney"), boolean("IsSH"), txt("OperMan", 50), dt("InputDate"),
    dt("LastDate"), txt("SHMan", 50)};
// How a front-desk sale can be paid: the shop adds, renames and switches methods off; a method
// a sale used is never deleted. Only a method that gives change may be tendered over the due.
constexpr Column PosPayMethod[] = {autoNo("ID"), txt("MethodName", 20), boolean("GivesChange"),
                                   boolean("Enabled"), integer("SortNo")};
// The payments of a front-desk sale, one line per method tendered, with the method's name as it
// was then. PayMoney is what was tendered (negative when the ticket paid out); ChangeMoney what
// this line handed back (SXPOS.ZlMoney is their sum), so a method's takings are the difference.
// ShiftID: the shift open at the till when the line was tendered (0 when the till keeps none).
constexpr Column SxposPay[] = {txt("BillCode", 255), integer("Sh"), integer("MethodID"),
                                txt("MethodName", 20), money("PayMoney"), money("ChangeMoney"),
                                integer("ShiftID")};
// A cashier's shift at a till: opened with a float, closed with the counted money. ClosedAt is
// empty while it is open; a till has at most one open shift.
constexpr Column PosShift[] = {autoNo("ID"), txt("TillCode", 40), txt("Cashier", 50), dt("OpenedAt"),
                               money("OpenFloat"), dt("ClosedAt"), txt("ClosedBy", 50),
                               txt("CloseNote", 255)};
// Cash put into the drawer (positive) or taken out (negative) during a shift, with the reason.
constexpr Column PosShiftMove[] = {integer("ShiftID"), integer("Sh"), dt("MoveTime"), money("Amount"),
                                   txt("Reason", 255), txt("OperMan", 50)};
// What was expected and counted per payment method when the shift closed.
constexpr Column PosShiftCount[] = {integer("ShiftID"), integer("MethodID"), txt("MethodName", 20),
                                    money("Expected"), money("Counted")};
// What a till sold, opened or moved while the server was out of reach, once it landed here:
// one row per journal entry, written in the transaction that stores the entry, so an entry sent
// again (the till died before it heard the answer) finds its row and stores nothing. ResultID is
// what the entry became here (a shift opened offline: the server's shift ID). The till's copy
// keeps the same rows for the entries it knows landed.
constexpr Column TillUpload[] = {txt("EntryKey", 120), txt("TillCode", 40), integer("ResultID"), dt("UploadedAt")};
// The last sequence number handed out per code prefix and day: codes drawn here are never
// handed out twice, even after the bill that had one was deleted.
constexpr Column BillCodeSeq[] = {txt("Prefix", 10), txt("CodeDay", 8), integer("LastNo")};

// Each entry gives a table name and its column array. A third field is given only for StockInfo:
// that key is what tableDdl turns into a SQLite primary key. accountSetDdl creates the tables in
// this order.
constexpr Table Tables[] = {
    {"ZlSpInfo", ZlSpInfo},        {"ZlSpInfo_2", ZlSpInfo_2},
    {"ZlSpColor", ZlSpColor},      {"ZlSize", ZlSize},
    {"ZlSpPinPai", ZlSpPinPai},    {"ZlSpKg", ZlSpKg},
    {"ZlJZ", ZlJZ},                {"ZlDW", ZlDW},
    {"ZlInOutType", ZlInOutType},  {"ZlSpClass", ClassTree},
    {"ZlCustomClass", ClassTree},  {"ZlEmployeeClass", ClassTree},
    {"ZlCustom", ZlCustom},        {"ZlEmployee", ZlEmployee},
    {"ZlCKInfo", ZlCKInfo},        {"ZlBank", ZlBank},
    {"ZlFeeClass", ZlFeeClass},    {"ZlCompany", ZlCompany},
    {"ZlUserInfo", ZlUserInfo},    {"ZlFunModule", ZlFunModule},
    {"ZlUserModule", ZlUserModule}, {"StockInfo", StockInfo, "StockID,SpCode,SpColor,SpSize"},
    {"CKJH", CKJH},                {"CKJH_2", TradeLine},
    {"CKTH", CKTH},                {"CKTH_2", TradeLine},
    {"SXCH", SXCH},                {"SXCH_2", TradeLine},
    {"SXTH", SXTH},                {"SXTH_2", TradeLine},
    {"SPRK", SPRK},                {"SPRK_2", StockLine},
    {"SPCK", SPCK},                {"SPCK_2", StockLine},
    {"CKDB", CKDB},                {"CKDB_2", StockLine},
    {"KCPD", KCPD},                {"KCPD_2", KCPD_2},
    {"JHFK", JHFK},                {"JHFK_2", SettleLine},
    {"SXSK", SXSK},                {"SXSK_2", SettleLine},
    {"SRDJ", SRDJ},                {"SRDJ_2", FeeLine},
    {"ZCDJ", ZCDJ},                {"ZCDJ_2", FeeLine},
    {"SXPOS", SXPOS},              {"SXPOS_2", SXPOS_2},
    {"PosPayMethod", PosPayMethod}, {"SXPOS_Pay", SxposPay},
    {"PosShift", PosShift},        {"PosShiftMove", PosShiftMove},
    {"PosShiftCount", PosShiftCount},
    {"ZlInitMoney", ZlInitMoney},
    {"BillCodeSeq", BillCodeSeq},
    {"TillUpload", TillUpload},
};

// Each entry is a name, a table, comma-separated columns, whether it is unique, and an optional
// WHERE condition. indexDdl copies the columns text into the statement as written, so it must name
// columns the table has.
constexpr Index Indexes[] = {
    {"ux_zlspinfo_spcode", "ZlSpInfo", "SpCode", true, nullptr},
    {"ix_zlspinfo_classid", "ZlSpInfo", "ClassID", false, nullptr},
    {"ux_zlspinfo2_variant", "ZlSpInfo_2", "SpCode,SpColor,SpSize", true, nullptr},
    // Two variants never share a barcode: the front desk and the bills find goods by it.
    {"ux_zlspinfo2_spsn", "ZlSpInfo_2", "SpSn", true, "SpSn <> ''"},
    // The few variants with stock limits: the start-up check reads only these.
    {"ix_zlspinfo2_limits", "ZlSpInfo_2", "SpCode,SpColor,SpSize", false, "SpLow <> 0 OR SpHi <> 0"},
    {"ux_zlcustom_cuscode", "ZlCustom", "CusCode", true, nullptr},
    {"ux_zlemployee_empcode", "ZlEmployee", "EmpCode", true, nullptr},
    {"ux_zluserinfo_usercode", "ZlUserInfo", "UserCode", true, nullptr},
    {"ux_zlfunmodule_mainkey", "ZlFunModule", "MainKey", true, nullptr},
    {"ux_zlusermodule_key", "ZlUserModule", "UserCode,MainKey", true, nullptr},
    // The stock row key: atomic posting upserts on it.
    {"ux_stockinfo_key", "StockInfo", "StockID,SpCode,SpColor,SpSize", true, nullptr},
    {"ix_stockinfo_spcode", "StockInfo", "SpCode", false, nullptr},
    {"ux_ckjh_billcode", "CKJH", "BillCode", true, nullptr},
    {"ux_ckjh2_line", "CKJH_2", "BillCode,Sh", true, nullptr},
    {"ux_ckth_billcode", "CKTH", "BillCode", true, nullptr},
    {"ux_ckth2_line", "CKTH_2", "BillCode,Sh", true, nullptr},
    {"ux_sxch_billcode", "SXCH", "BillCode", true, nullptr},
    {"ux_sxch2_line", "SXCH_2", "BillCode,Sh", true, nullptr},
    {"ux_sxth_billcode", "SXTH", "BillCode", true, nullptr},
    {"ux_sxth2_line", "SXTH_2", "BillCode,Sh", true, nullptr},
    {"ux_sprk_billcode", "SPRK", "BillCode", true, nullptr},
    {"ux_sprk2_line", "SPRK_2", "BillCode,Sh", true, nullptr},
    {"ux_spck_billcode", "SPCK", "BillCode", true, nullptr},
    {"ux_spck2_line", "SPCK_2", "BillCode,Sh", true, nullptr},
    {"ux_ckdb_billcode", "CKDB", "BillCode", true, nullptr},
    {"ux_ckdb2_line", "CKDB_2", "BillCode,Sh", true, nullptr},
    {"ux_kcpd_billcode", "KCPD", "BillCode", true, nullptr},
    {"ux_kcpd2_line", "KCPD_2", "BillCode,Sh", true, nullptr},
    {"ux_jhfk_billcode", "JHFK", "BillCode", true, nullptr},
    {"ux_jhfk2_line", "JHFK_2", "BillCode,SH", true, nullptr},
    {"ix_jhfk2_busbill", "JHFK_2", "BusBillCode", false, nullptr},
    {"ux_sxsk_billcode", "SXSK", "BillCode", true, nullptr},
    {"ux_sxsk2_line", "SXSK_2", "BillCode,SH", true, nullptr},
    {"ix_sxsk2_busbill", "SXSK_2", "BusBillCode", false, nullptr},
    {"ux_srdj_billcode", "SRDJ", "BillCode", true, nullptr},
    {"ux_srdj2_line", "SRDJ_2", "BillCode,Sh", true, nullptr},
    {"ux_zcdj_billcode", "ZCDJ", "BillCode", true, nullptr},
    {"ux_zcdj2_line", "ZCDJ_2", "BillCode,Sh", true, nullptr},
    {"ux_sxpos_billcode", "SXPOS", "BillCode", true, nullptr},
    {"ux_sxpos2_line", "SXPOS_2", "BillCode,SpCode,SpColor,SpSize", true, nullptr},
    {"ux_pospaymethod_name", "PosPayMethod", "MethodName", true, nullptr},
    {"ux_sxpospay_line", "SXPOS_Pay", "BillCode,Sh", true, nullptr},
    {"ix_sxpospay_method", "SXPOS_Pay", "MethodID", false, nullptr},
    {"ix_sxpospay_shift", "SXPOS_Pay", "ShiftID", false, nullptr},
    // One open shift per till.
    {"ux_posshift_open", "PosShift", "TillCode", true, "ClosedAt IS NULL"},
    {"ux_tillupload_key", "TillUpload", "EntryKey", true, nullptr},
    {"ix_posshift_opened", "PosShift", "OpenedAt", false, nullptr},
    {"ux_posshiftmove_line", "PosShiftMove", "ShiftID,Sh", true, nullptr},
    {"ux_posshiftcount_method", "PosShiftCount", "ShiftID,MethodID", true, nullptr},
    {"ux_zlinitmoney_billcode", "ZlInitMoney", "BillCode", true, nullptr},
    {"ux_billcodeseq_key", "BillCodeSeq", "Prefix,CodeDay", true, nullptr},
    // One opening balance per partner and side; fee items are told apart by their names.
    {"ux_zlinitmoney_partner", "ZlInitMoney", "UnitCode,BillType", true, "UnitCode <> ''"},
    {"ux_zlfeeclass_feename", "ZlFeeClass", "FeeName", true, nullptr},
    // Lists and reports choose bills by period and state, and lines by style.
    {"ix_ckjh_date", "CKJH", "dDate,IsSH", false, nullptr},
    {"ix_ckth_date", "CKTH", "dDate,IsSH", false, nullptr},
    {"ix_sxch_date", "SXCH", "dDate,IsSH", false, nullptr},
    {"ix_sxth_date", "SXTH", "dDate,IsSH", false, nullptr},
    {"ix_sprk_date", "SPRK", "dDate,IsSH", false, nullptr},
    {"ix_spck_date", "SPCK", "dDate,IsSH", false, nullptr},
    {"ix_ckdb_date", "CKDB", "dDate,IsSH", false, nullptr},
    {"ix_kcpd_date", "KCPD", "dDate,IsSH", false, nullptr},
    {"ix_jhfk_date", "JHFK", "dDate,IsSH", false, nullptr},
    {"ix_sxsk_date", "SXSK", "dDate,IsSH", false, nullptr},
    {"ix_srdj_date", "SRDJ", "dDate,IsSH", false, nullptr},
    {"ix_zcdj_date", "ZCDJ", "dDate,IsSH", false, nullptr},
    {"ix_sxpos_date", "SXPOS", "dDate,IsSH", false, nullptr},
    {"ix_ckjh2_spcode", "CKJH_2", "SpCode", false, nullptr},
    {"ix_ckth2_spcode", "CKTH_2", "SpCode", false, nullptr},
    {"ix_sxch2_spcode", "SXCH_2", "SpCode", false, nullptr},
    {"ix_sxth2_spcode", "SXTH_2", "SpCode", false, nullptr},
    {"ix_sprk2_spcode", "SPRK_2", "SpCode", false, nullptr},
    {"ix_spck2_spcode", "SPCK_2", "SpCode", false, nullptr},
    {"ix_ckdb2_spcode", "CKDB_2", "SpCode", false, nullptr},
    {"ix_kcpd2_spcode", "KCPD_2", "SpCode", false, nullptr},
    {"ix_sxpos2_spcode", "SXPOS_2", "SpCode", false, nullptr},
    // Bill lists sorted by the partner's name or the amount read their pages along these, and
    // test the period and state in the index itself.
    {"ix_ckjh_unit", "CKJH", "TheUnit,BillCode,dDate,IsSH", false, nullptr},
    {"ix_ckth_unit", "CKTH", "TheUnit,BillCode,dDate,IsSH", false, nullptr},
    {"ix_sxch_unit", "SXCH", "TheUnit,BillCode,dDate,IsSH", false, nullptr},
    {"ix_sxth_unit", "SXTH", "TheUnit,BillCode,dDate,IsSH", false, nullptr},
    {"ix_ckjh_money", "CKJH", "BillMoney,BillCode,dDate,IsSH", false, nullptr},
    {"ix_ckth_money", "CKTH", "BillMoney,BillCode,dDate,IsSH", false, nullptr},
    {"ix_sxch_money", "SXCH", "BillMoney,BillCode,dDate,IsSH", false, nullptr},
    {"ix_sxth_money", "SXTH", "BillMoney,BillCode,dDate,IsSH", false, nullptr},
};

// MultiDBTable lives outside Tables, so findTable, knownTable and textSize never find it.
constexpr Column MultiDBColumns[] = {txt("DBName", 50), txt("DBData", 50), txt("DBPwd", 255),
                                     txt("DBNote", 255)};
constexpr Table MultiDB = {"MultiDBTable", MultiDBColumns};
// multiDbDdl emits these without asking indexMade.
constexpr Index MultiDBIndexes[] = {{"ux_multidbtable_dbname", "MultiDBTable", "DBName", true,
                                     nullptr}};

} // namespace

// An empty name uses the table's own. Any other name produces the same columns under that name, so
// one description can build a table under another name.
QString tableDdl(Engine engine, const Table &t, const QString &name)
{
    QStringList cols;
    // Columns come out in array order; their types come from Dialect::columnDdl for the engine.
    for (const Column &c : t.columns)
        cols << Dialect::columnDdl(engine, QString::fromLatin1(c.name), c.type, c.size);
    // Only SQLite uses sqliteKey. On other engines the same key is left to its unique index in
    // Indexes.
    const bool clustered = engine == Engine::SQLite && t.sqliteKey;
    if (clustered)
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(QLatin1String(t.sqliteKey));
    // Worked example: StockInfo on SQLite gives "CREATE TABLE StockInfo (<seven columns>, PRIMARY
    // KEY (StockID,SpCode,SpColor,SpSize)) WITHOUT ROWID". A table without a key gives just
    // "CREATE TABLE name (...)".
    return QStringLiteral("CREATE TABLE %1 (%2)%3")
        .arg(name.isEmpty() ? QString::fromLatin1(t.name) : name, cols.join(QStringLiteral(", ")),
             clustered ? QStringLiteral(" WITHOUT ROWID") : QString());
}

// Tells whether an index gets created for an engine. Only one case returns false: a unique index
// on SQLite without a WHERE condition, whose columns equal its table's sqliteKey, compared
// ignoring case.
bool indexMade(Engine engine, const Index &i)
{
    // Every non-SQLite engine, every non-unique index and every partial index are created. Partial
    // ones are kept because the primary key does not stand in for a filtered uniqueness rule.
    if (engine != Engine::SQLite || !i.unique || i.where)
        return true;
    const Table *t = findTable(QLatin1String(i.table));
    // An index on a table missing from Tables, or on a table without a key, is still created. The
    // comparison is on the whole column text, so the same columns in another order or with spaces
    // would not count as a match.
    return !t || !t->sqliteKey || qstricmp(t->sqliteKey, i.columns) != 0;
}

QString indexDdl(const Index &i)
{
    // Worked example: ux_posshift_open gives "CREATE UNIQUE INDEX ux_posshift_open ON PosShift
    // (TillCode) WHERE ClosedAt IS NULL". A non-unique index leaves out "UNIQUE ".
    QString s = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(),
                         QString::fromLatin1(i.name), QString::fromLatin1(i.table),
                         QString::fromLatin1(i.columns));
    // The condition is appended as written, with no quoting or checking.
    if (i.where)
        s += QStringLiteral(" WHERE ") + QString::fromLatin1(i.where);
    return s;
}

// These spans point at the static arrays above, so they stay valid for the whole run.
std::span<const Table> accountSetTables() { return Tables; }
std::span<const Index> accountSetIndexes() { return Indexes; }
const Table &multiDbTable() { return MultiDB; }
std::span<const Index> multiDbIndexes() { return MultiDBIndexes; }

// A linear scan over Tables, ignoring case. It returns the first match, or null for an unknown
// name.
const Table *findTable(const QString &name)
{
    for (const Table &t : Tables) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Returns the declared width of a column, or 0 when the table or column is unknown or the column
// was declared without a size. Both names are compared ignoring case.
int textSize(const char *table, const char *column)
{
    if (const Table *t = findTable(QLatin1String(table))) {
        for (const Column &c : t->columns) {
            if (qstricmp(c.name, column) == 0)
                return c.size;
        }
    }
    return 0;
}

// The throwing form of findTable, for callers that need a name that really exists. The DbError
// message names the missing table.
const Table &knownTable(const QString &name)
{
    const Table *t = findTable(name);
    if (!t)
        throw DbError(QStringLiteral("数据表不存在：%1").arg(name));
    return *t;
}

// Returns the column name spelled as declared, whatever case the caller used. For example,
// "spcode" on ZlSpInfo gives "SpCode". An unknown column throws a DbError naming both the table
// and the column.
QString knownColumn(const Table &table, const QString &name)
{
    for (const Column &c : table.columns) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.name);
    }
    throw DbError(QStringLiteral("数据表 %1 没有字段：%2").arg(QLatin1String(table.name), name));
}

// Every CREATE TABLE comes before any CREATE INDEX, so each index finds its table already made
// when the statements run in the order returned.
QStringList accountSetDdl(Engine engine)
{
    QStringList out;
    for (const Table &t : Tables)
        out << tableDdl(engine, t);
    // On SQLite this leaves out ux_stockinfo_key, the one index whose columns equal a table key.
    // Every other engine gets all of Indexes.
    for (const Index &i : Indexes)
        if (indexMade(engine, i))
            out << indexDdl(i);
    return out;
}

QStringList multiDbDdl(Engine engine)
{
    // The table statement comes first, then its indexes, keeping the same order rule as
    // accountSetDdl.
    QStringList out{tableDdl(engine, MultiDB)};
    for (const Index &i : MultiDBIndexes)
        out << indexDdl(i);
    return out;
}

} // namespace Schema
