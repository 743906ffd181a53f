/*
 * Builds the contents of a new account set and keeps its function catalogue complete. build()
 * creates the schema and seeds the built-in administrator, the module catalogue, a full set of
 * rights for that administrator, and some lookup names, in one transaction. addDemoShop() adds
 * demonstration master data in its own transaction and relies on build() having just filled a
 * fresh database, because it refers to rows by the ids they get in order. completeCatalogue()
 * derives the ZlFunModule rows from the menu catalogue by position; completeModuleCatalogue() runs
 * it on an existing set only when a row count shows that rows are missing.
 */
#include "accounttemplate.h"

#include "core/app/menucatalog.h"
#include "core/data/database.h"
#include "core/data/schema.h"
#include "core/masterdata/goodssearch.h"
#include "core/pos/paymethods.h"
#include "core/util/money.h"
#include "core/util/passwordhash.h"

#include <QDateTime>
#include <QHash>

namespace AccountTemplate {
namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

void insertModule(const QSqlDatabase &db, int mainKey, int upKey, const QString &en,
                  const QString &ch, int ifForm)
{
    Db::exec(db,
             QStringLiteral("INSERT INTO ZlFunModule (MainKey, UpKey, ModuleEnName, ModuleChName,"
                            " IfForm) VALUES (?, ?, ?, ?, ?)"),
             {mainKey, upKey, en, ch, ifForm});
}

// Writes the rows of the catalogue the table lacks: all of them in a new account set; in one
// made by an earlier version, the items and controls added since. A row is added only where
// its key is free and, for a control, where its item stands under the key the menu gives it:
// a catalogue laid out otherwise is left as it is.
void completeCatalogue(const QSqlDatabase &db)
{
    using namespace MenuCatalog;
    // Module names are kept lower-cased so that a key already holding the same English name in a
    // different case counts as a match.
    QHash<int, QString> have; // MainKey -> ModuleEnName in lower case
    {
        auto q = Db::exec(db, QStringLiteral("SELECT MainKey, ModuleEnName FROM ZlFunModule"));
        while (q.next())
            have.insert(q.value(0).toInt(), q.value(1).toString().trimmed().toLower());
    }
    auto add = [&](int key, int up, const QString &en, const QString &ch, int ifForm) {
        // A taken key gives true only when it already holds this module. The caller uses false to
        // skip the controls of an item whose key belongs to something else.
        if (have.contains(key))
            return have.value(key) == en.toLower();
        insertModule(db, key, up, en, ch, ifForm);
        have.insert(key, en.toLower());
        return true;
    };
    int g = 0;
    for (const Menu &menu : menus()) {
        // Menus are numbered from 1, and menu keys come from this position.
        ++g;
        // The top-level menu groups its modules in the rights tree; it guards nothing itself.
        QString group = s(menu.caption);
        // Strips the U+3010 and U+3011 bracket characters from the menu caption before it is used
        // as the group name.
        group.remove(QChar(0x3010)).remove(QChar(0x3011));
        add(menuKey(g), 0, QStringLiteral("menu%1").arg(g), group, 2);
        int m = 0;
        for (const Item &item : menu.items) {
            // m is increased before the separator check, so separators use up a position and each
            // item keeps the same key however the menu around it changes.
            ++m;
            if (isSeparator(item))
                continue;
            const int key = itemKey(g, m);
            if (!add(key, menuKey(g), s(item.component), s(item.caption), 1))
                continue;
            int j = 0;
            // Controls take the item's key plus 1, 2, 3 and so on, in catalogue order, under the
            // item as parent.
            for (const Control &c : controlsOf(item.controls))
                add(key + ++j, key, s(c.component), s(c.caption), 0);
        }
    }
}

int catalogueSize()
{
    using namespace MenuCatalog;
    // Counts exactly the rows completeCatalogue would write into an empty table: one per menu,
    // plus one per non-separator item and one per control. For example, 2 menus with 5 items, one
    // of them a separator, and 3 controls in all give 2 + 4 + 3 = 9.
    int n = 0;
    for (const Menu &menu : menus()) {
        ++n;
        for (const Item &item : menu.items)
            if (!isSeparator(item))
                n += 1 + int(controlsOf(item.controls).size());
    }
    return n;
}

void insertNames(const QSqlDatabase &db, const QString &table, const QString &column,
                 const QStringList &names)
{
    // Table and column names come from the callers below, never from input.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column);
    for (const QString &n : names)
        Db::exec(db, sql, {n});
}

} // namespace

void build(const QSqlDatabase &db)
{
    const Engine engine = Db::engineOf(db);
    // The whole schema and seed data commit together, so a failure leaves no partly built account
    // set inside the database.
    Transaction t(db);
    for (const QString &ddl : Schema::accountSetDdl(engine))
        Db::exec(db, ddl);

    const QVariant now = Db::dateTime(db, QDateTime::currentDateTime());
    // The administrator starts with the hash of an empty password.
    Db::exec(db,
             QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UserNote,"
                            " UseState, UserWenTi, UserDaan) VALUES (?, ?, ?, ?, 1, '', '')"),
             {QString::fromLatin1(AdminCode), s("系统管理员"), PasswordHash::hash(QString()),
              s("系统内置的管理员帐号")});
    completeCatalogue(db);
    // The administrator gets a rights row, with CanPop set to 1, for every catalogue row just
    // written, so this has to run after completeCatalogue.
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName,"
                                " ModuleChName, IfForm, CanPop) SELECT ?, MainKey, UpKey,"
                                " ModuleEnName, ModuleChName, IfForm, 1 FROM ZlFunModule"),
             {QString::fromLatin1(AdminCode)});

    insertNames(db, QStringLiteral("ZlDW"), QStringLiteral("DW"),
                {s("件"), s("条"), s("套"), s("双"), s("顶")});
    insertNames(db, QStringLiteral("ZlJZ"), QStringLiteral("JZ"),
                {s("春季"), s("夏季"), s("秋季"), s("冬季"), s("四季")});
    insertNames(db, QStringLiteral("ZlInOutType"), QStringLiteral("ClassName"),
                {s("报损"), s("报溢"), s("领用"), s("赠送"), s("其它")});
    Db::exec(db,
             QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankNote, OperMan,"
                            " InputDate, LastDate) VALUES (?, '', ?, ?, ?, ?)"),
             {s("现金"), s("店内现金"), s("系统管理员"), now, now});
    PayMethods::addShipped(db);
    t.commit();
    // The goods search is installed after the commit, outside the transaction.
    GoodsSearch::install(db);
}

void addDemoShop(const QSqlDatabase &db)
{
    // The demo data commits as one transaction of its own, separate from build().
    Transaction t(db);
    const QVariant now = Db::dateTime(db, QDateTime::currentDateTime());
    const QString oper = s("系统管理员");

    Db::exec(db,
             QStringLiteral("INSERT INTO ZlCompany (CompanyName, CompanyAddr, CompanyPhone,"
                            " CompanyFax, CompanyMan, CompanyEmail, CompanyNote, CompanyUrl,"
                            " CompanyYB) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?)"),
             {s("Mirelo演示服装店"), s("杭州市上城区四季青服装市场3楼318"), s("0571-86001234"),
              s("0571-86001235"), s("林小姐"), s("shop@example.com"), s("演示账套，仅供学习"),
              s("310002")});

    // Goods classes: two levels.
    const char *topClasses[] = {"女装", "男装", "童装"};
    for (const char *c : topClasses)
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, ?)"),
                 {s(c)});
    struct Sub { int parent; const char *name; };
    // The parent numbers 1 and 2 are the ids of the first two top classes just inserted. This only
    // holds in a fresh table whose ids start at 1; the same goes for the class ids in the partner,
    // employee and style rows below.
    const Sub subs[] = {{1, "连衣裙"}, {1, "T恤"}, {1, "外套"}, {2, "衬衫"}, {2, "牛仔裤"}};
    for (const Sub &c : subs)
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (?, ?)"),
                 {c.parent, s(c.name)});
    insertNames(db, QStringLiteral("ZlCustomClass"), QStringLiteral("ClassName"),
                {s("供应商"), s("批发客户"), s("零售会员")});
    insertNames(db, QStringLiteral("ZlEmployeeClass"), QStringLiteral("ClassName"),
                {s("店员"), s("仓管"), s("财务")});

    struct Coded { const char *code; const char *name; };
    const Coded colours[] = {{"01", "黑色"}, {"02", "白色"}, {"03", "红色"}, {"04", "藏青"},
                             {"05", "卡其"}, {"06", "粉色"}};
    for (const Coded &c : colours)
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpColor (ColorCode, SpColor) VALUES (?, ?)"),
                 {s(c.code), s(c.name)});
    const Coded sizes[] = {{"01", "S"}, {"02", "M"}, {"03", "L"}, {"04", "XL"}, {"05", "XXL"},
                           {"06", "110"}, {"07", "120"}, {"08", "130"}};
    for (const Coded &c : sizes)
        Db::exec(db, QStringLiteral("INSERT INTO ZlSize (SizeCode, SizeName) VALUES (?, ?)"),
                 {s(c.code), s(c.name)});
    insertNames(db, QStringLiteral("ZlSpPinPai"), QStringLiteral("SpPinPai"),
                {s("米蕾洛"), s("素白"), s("青木")});
    insertNames(db, QStringLiteral("ZlSpKg"), QStringLiteral("SpKg"),
                {s("常规款"), s("修身款"), s("宽松款")});
    insertNames(db, QStringLiteral("ZlFeeClass"), QStringLiteral("FeeName"),
                {s("房租"), s("水电费"), s("员工工资"), s("运费")});

    const char *stores[][3] = {{"总仓", "王建国", "四季青仓库B区"}, {"门店", "林小姐", "店面"}};
    for (auto &w : stores)
        Db::exec(db,
                 QStringLiteral("INSERT INTO ZlCKInfo (CKName, CKMan, CKLinkMan, CKPhone, CKAddr,"
                                " CKNote, InputDate, LastDate, OperMan)"
                                " VALUES (?, ?, ?, '', ?, '', ?, ?, ?)"),
                 {s(w[0]), s(w[1]), s(w[1]), s(w[2]), now, now, oper});
    Db::exec(db,
             QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankAddr, BankMan,"
                            " BankInitMoney, BankNote, OperMan, InputDate, LastDate)"
                            " VALUES (?, ?, ?, ?, ?, '', ?, ?, ?)"),
             {s("工商银行"), s("6222021202001234567"), s("杭州清泰支行"), s("林小姐"),
              Db::money(db, Money::fromInt(20000)), oper, now, now});

    struct Partner { const char *code, *name, *man, *phone, *addr; int cls; };
    const Partner partners[] = {
        {"G001", "广州锦绣服饰厂", "陈经理", "020-81234567", "广州市白云区", 1},
        {"G002", "苏州丝绸织造有限公司", "周厂长", "0512-65432100", "苏州市吴江区", 1},
        {"K001", "宁波时尚服装批发部", "张老板", "13805741234", "宁波市海曙区", 2},
        {"K002", "温州小美服饰店", "李小美", "13906661234", "温州市鹿城区", 2},
        {"K003", "散客", "", "", "", 3},
    };
    for (const Partner &p : partners)
        Db::exec(db,
                 QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusMan, CusPhone, CusAddr,"
                                " CusState, InputDate, LastModDate, OperMan, ClassID, CusPrice)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {s(p.code), s(p.name), s(p.man), s(p.phone), s(p.addr), s("启用"), now, now,
                  oper, p.cls, Db::money(db, Money::fromInt(1))});

    struct Employee { const char *code, *name, *sex; int cls; };
    const Employee employees[] = {{"Y001", "林小姐", "女性", 1}, {"Y002", "王建国", "男性", 2},
                                  {"Y003", "赵会计", "女性", 3}, {"Y004", "刘小军", "男性", 1}};
    for (const Employee &e : employees)
        Db::exec(db,
                 QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpSex, EmpInDate,"
                                " EmpState, OperMan, InputDate, LastModDate, ClassID)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {s(e.code), s(e.name), s(e.sex), Db::date(db, QDate(2022, 3, 1)), s("在职"),
                  oper, now, now, e.cls});

    struct Style
    {
        const char *code, *name, *brand, *season, *unit;
        int cls;
        int buy, sell, retail; // yuan
        const char *colours;   // indexes into `colours`
        const char *sizes;     // indexes into `sizes`
    };
    // The cls values 3 to 8 point at goods-class rows: 3 is the third top class and 4 to 8 are the
    // five subclasses in insertion order. Each digit in the colour and size strings picks an entry
    // from those arrays by position.
    const Style styles[] = {
        {"A2301", "碎花雪纺连衣裙", "米蕾洛", "夏季", "件", 4, 85, 129, 199, "025", "0123"},
        {"A2302", "法式方领连衣裙", "米蕾洛", "夏季", "件", 4, 110, 169, 259, "01", "012"},
        {"A2310", "纯棉圆领T恤", "素白", "夏季", "件", 5, 28, 45, 79, "0123", "01234"},
        {"A2311", "宽松印花T恤", "素白", "夏季", "件", 5, 32, 52, 89, "12", "123"},
        {"A2320", "双面呢大衣", "米蕾洛", "冬季", "件", 6, 260, 399, 699, "045", "123"},
        {"A2321", "短款牛仔外套", "青木", "春季", "件", 6, 95, 145, 229, "3", "0123"},
        {"B2401", "商务长袖衬衫", "青木", "四季", "件", 7, 68, 108, 169, "13", "12345"},
        {"B2402", "亚麻休闲衬衫", "青木", "夏季", "件", 7, 75, 115, 189, "14", "1234"},
        {"B2410", "直筒牛仔裤", "青木", "四季", "条", 8, 88, 139, 219, "03", "12345"},
        {"B2411", "修身弹力牛仔裤", "青木", "四季", "条", 8, 92, 149, 239, "0", "1234"},
        {"C2501", "儿童卡通卫衣", "米蕾洛", "秋季", "件", 3, 45, 69, 119, "25", "567"},
        {"C2502", "儿童背带裤", "米蕾洛", "春季", "条", 3, 52, 79, 129, "35", "567"},
    };
    for (const Style &st : styles) {
        Db::exec(db,
                 QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpSN, SpName, SpKg, SpPinPai,"
                                " ClassID, SpDw, SpPrice, SpOutPrice, SpPosPrice, SpNote,"
                                " InputDate, LastModDate, OperMan, SpState, JZ, SpSnKj)"
                                " VALUES (?, '', ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?)"),
                 {s(st.code), s(st.name), s("常规款"), s(st.brand), st.cls, s(st.unit),
                  Db::money(db, Money::fromInt(st.buy)), Db::money(db, Money::fromInt(st.sell)),
                  Db::money(db, Money::fromInt(st.retail)), now, now, oper, s("启用"),
                  s(st.season), s("款号款式+颜色+尺码")});
        // SH numbers the variants of a style from 1 in colour-major order. A style with 3 colours
        // and 4 sizes gets SH 1 to 12.
        int sh = 0;
        for (const char *ci = st.colours; *ci; ++ci) {
            for (const char *si = st.sizes; *si; ++si) {
                const Coded &c = colours[*ci - '0'];
                const Coded &z = sizes[*si - '0'];
                // MyCode joins the colour code and the size code. For example, colour digit '2'
                // picks code "03" and size digit '1' picks code "02", giving MyCode "0302", and
                // for style A2301 an SpSn of "A23010302".
                const QString myCode = s(c.code) + s(z.code);
                Db::exec(db,
                         QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize,"
                                        " MyCode, SpSn, SpHi, SpLow) VALUES (?, ?, ?, ?, ?, ?,"
                                        " 0, 0)"),
                         {s(st.code), ++sh, s(c.name), s(z.name), myCode, s(st.code) + myCode});
            }
        }
    }
    t.commit();
}

void completeModuleCatalogue(const QSqlDatabase &db)
{
    // Most openings find the catalogue whole: one count decides.
    static const int size = catalogueSize();
    // A count at or above the full size is taken to mean the catalogue is complete, so most
    // openings cost a single query and no write.
    if (Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")).toInt() >= size)
        return;
    // Reading the keys already present and inserting the missing rows happen in one
    // Immediate-locked transaction and commit together.
    Transaction t(db, Transaction::Lock::Immediate);
    completeCatalogue(db);
    t.commit();
}

} // namespace AccountTemplate
