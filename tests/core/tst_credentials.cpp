// An operator's own credentials on both engines: recovery matching after trimming, hashes in
// place of passwords and answers, password changes and the refusals of a question change.
#include "core/app/credentials.h"
#include "core/app/loginservice.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "testdb.h"

#include <QTest>

namespace {

// The operator that addOperator creates: code, display name, password and recovery answer, used
// both to set up and to check.
const QString Code = QStringLiteral("lin");
const QString Name = QStringLiteral("林小姐");
const QString Password = QStringLiteral("pw1");
const QString Answer = QStringLiteral("外婆");

QString q(int i)
{
    // Picks a question by position; q(0) is lin's question and q(9), the last of ten, is the one
    // questionChange moves to.
    return Credentials::questions().at(i);
}

// Adds to a new account set the operator "lin" (password pw1, question 0, answer 外婆) beside
// admin, who has never chosen a question.
bool addOperator(const QSqlDatabase &db)
{
    // The row starts with an empty question and answer, the same state as admin, so the
    // changeQuestion below can set the first pair with empty old values.
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UseState, UserWenTi,"
                                " UserDaan) VALUES (?, ?, 1, '', '')"),
             {Code, Name});
    // The && skips the question change when the password could not be set, so false means that
    // either step failed.
    return Credentials::setPassword(db, Code, Password)
           && Credentials::changeQuestion(db, Code, Password, QString(), QString(), q(0),
                                          Answer);
}

QStringList storedRow(const QSqlDatabase &db, const QString &code)
{
    // Reads the raw stored values without going through Credentials: password, question and
    // answer, in that order.
    auto q = Db::exec(db, QStringLiteral("SELECT UserPassWord, UserWenTi, UserDaan"
                                              " FROM ZlUserInfo WHERE UserCode = ?"),
                           {code});
    // An unknown code gives an empty list; callers index it only for operators that exist.
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

} // namespace

class TstCredentials : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per engine this run covers.
    void initTestCase_data()
    {
        // Declares the engine column that every test reads back with QFETCH_GLOBAL(int, engine).
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void questionsInOrder();
    void storesHashesOnly();
    void lookUpQuestion();
    void recovery_data();
    void recovery();
    void passwordChange_data();
    void passwordChange();
    void resetNeedsTheAnswer();
    void questionChange_data();
    void questionChange();
    void firstQuestionOfAdmin();
};

void TstCredentials::questionsInOrder()
{
    // Exactly ten questions in this order; the tests pick them by index, so a reordering changes
    // which text each q(i) means.
    const QStringList expected{
        QStringLiteral("我最爱的人是谁"),     QStringLiteral("我爸爸的名字是什么"),
        QStringLiteral("我妈妈的名字是什么"), QStringLiteral("我的家乡在那里"),
        QStringLiteral("我的生日是多少"),     QStringLiteral("我小学的名字是什么"),
        QStringLiteral("我大学的名字是什么"), QStringLiteral("我配偶的名字是什么"),
        QStringLiteral("我的小学老师是谁"),   QStringLiteral("我的中学老师是谁"),
    };
    QCOMPARE(Credentials::questions(), expected);
}

void TstCredentials::storesHashesOnly()
{
    QFETCH_GLOBAL(int, engine);
    // Each test builds its own scratch account set on that engine, which already holds admin.
    TestDb::Scratch s(Engine(engine), QStringLiteral("cred"), TestDb::Content::AccountSet);
    QVERIFY(addOperator(s.db()));
    const QStringList row = storedRow(s.db(), Code);
    QCOMPARE(row.size(), 3);
    // Password and answer are Argon2id hashes; the question stays readable.
    QVERIFY2(row[0].startsWith(QLatin1String("$argon2id$")), qPrintable(row[0]));
    QVERIFY2(row[2].startsWith(QLatin1String("$argon2id$")), qPrintable(row[2]));
    // Neither the password nor the answer appears inside its hash.
    QVERIFY(!row[0].contains(Password));
    QVERIFY(!row[2].contains(Answer));
    QCOMPARE(row[1], q(0));
    // Two operators with the same password get different hashes (own salt).
    Db::exec(s.db(), QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UseState)"
                                    " VALUES ('wang', '王', 1)"));
    QVERIFY(Credentials::setPassword(s.db(), QStringLiteral("wang"), Password));
    // A separate salt for each hash means that equal passwords never give equal stored text, yet
    // checkPassword still accepts the password.
    QVERIFY(storedRow(s.db(), QStringLiteral("wang"))[0] != row[0]);
    QVERIFY(Credentials::checkPassword(s.db(), QStringLiteral("wang"), Password));
}

void TstCredentials::lookUpQuestion()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("cred"), TestDb::Content::AccountSet);
    QVERIFY(addOperator(s.db()));
    // The code is trimmed before the lookup.
    QCOMPARE(Credentials::question(s.db(), QStringLiteral(" lin ")), q(0));
    // admin exists but has chosen no question, so it gives an empty string, unlike an unknown
    // code, which gives no value at all.
    QCOMPARE(Credentials::question(s.db(), QStringLiteral("admin")), QString());
    QVERIFY(!Credentials::question(s.db(), QStringLiteral("nobody")).has_value());
}

void TstCredentials::recovery_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("matches");
    struct Case
    {
        const char *name;
        QString code, question, answer;
        bool matches;
    };
    // A null string, passed by the admin rows where a question and an answer would go.
    const QString blank;
    // Matching trims code, question and answer at both ends, but a blank inside the answer,
    // another question, a code that belongs to no operator (even one holding quotes) or an answer
    // that is blank after trimming never matches.
    const Case cases[] = {
        {"exact", Code, q(0), Answer, true},
        {"blanks around everything", QStringLiteral("  lin "), QStringLiteral(" ") + q(0),
         QStringLiteral("\t外婆  "), true},
        {"wrong answer", Code, q(0), QStringLiteral("外公"), false},
        {"answer with a blank inside", Code, q(0), QStringLiteral("外 婆"), false},
        {"other question", Code, q(1), Answer, false},
        {"unknown code", QStringLiteral("nobody"), q(0), Answer, false},
        {"sql in code", QStringLiteral("' OR '1'='1"), q(0), Answer, false},
        {"empty answer", Code, q(0), QStringLiteral("  "), false},
        // admin never chose a question: the empty stored values must not open recovery.
        {"operator without question", QStringLiteral("admin"), blank, blank, false},
        {"operator without question, any answer", QStringLiteral("admin"), q(0), Answer,
         false},
    };
    for (const Case &c : cases) {
        // addRow takes a printf-style format, so each case's name goes through %s.
        QTest::addRow("%s", c.name) << c.code << c.question << c.answer << c.matches;
    }
}

void TstCredentials::recovery()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, code);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, matches);
    // Every data row builds a fresh scratch set, so no row sees the changes of another.
    TestDb::Scratch s(Engine(engine), QStringLiteral("cred"), TestDb::Content::AccountSet);
    QVERIFY(addOperator(s.db()));
    QCOMPARE(Credentials::recoveryMatches(s.db(), code, question, answer), matches);
}

void TstCredentials::passwordChange_data()
{
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("loginWith");
    // Passwords are trimmed both when set and when checked: " n2 " is accepted as "n2  ", and an
    // all-blank password is the same as an empty one.
    const struct
    {
        const char *name;
        QString newPassword, loginWith;
    } cases[] = {
        {"plain", QStringLiteral("新密码9"), QStringLiteral("新密码9")},
        {"blanks never matter", QStringLiteral(" n2 "), QStringLiteral("n2  ")},
        {"empty password", QString(), QString()},
        {"blank password is empty", QStringLiteral("   "), QString()},
    };
    for (const auto &c : cases) {
        QTest::addRow("%s", c.name) << c.newPassword << c.loginWith;
    }
}

void TstCredentials::passwordChange()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, newPassword);
    QFETCH(QString, loginWith);
    TestDb::Scratch s(Engine(engine), QStringLiteral("cred"), TestDb::Content::AccountSet);
    QVERIFY(addOperator(s.db()));
    // Before the change, lin's password still works with a leading blank.
    QVERIFY(Credentials::checkPassword(s.db(), Code, QStringLiteral(" pw1")));
    QVERIFY(Credentials::setPassword(s.db(), Code, newPassword));
    QVERIFY(Credentials::checkPassword(s.db(), Code, loginWith));
    // The old password stops working once the new one is set.
    QVERIFY(!Credentials::checkPassword(s.db(), Code, Password));
    // LoginService, which also takes the operator's name, agrees with Credentials on both
    // passwords.
    QCOMPARE(LoginService::check(s.db(), Code, Name, loginWith), LoginService::Result::Ok);
    QCOMPARE(LoginService::check(s.db(), Code, Name, Password),
             LoginService::Result::WrongPassword);
    // Nobody else was touched, and an unknown code changes nothing.
    QVERIFY(Credentials::checkPassword(s.db(), QStringLiteral("admin"), QString()));
    QVERIFY(!Credentials::setPassword(s.db(), QStringLiteral("nobody"), newPassword));
    // An empty password does not open a code that has no row.
    QVERIFY(!Credentials::checkPassword(s.db(), QStringLiteral("nobody"), QString()));
}

void TstCredentials::resetNeedsTheAnswer()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("cred"), TestDb::Content::AccountSet);
    QVERIFY(addOperator(s.db()));
    // A wrong answer refuses the reset, and so do admin's empty question and answer; both
    // passwords stay as they were.
    QVERIFY(!Credentials::resetPassword(s.db(), Code, q(0), QStringLiteral("外公"),
                                        QStringLiteral("taken")));
    QVERIFY(!Credentials::resetPassword(s.db(), QStringLiteral("admin"), QString(), QString(),
                                        QStringLiteral("taken")));
    QVERIFY(Credentials::checkPassword(s.db(), Code, Password));
    QVERIFY(Credentials::checkPassword(s.db(), QStringLiteral("admin"), QString()));
    // Code and answer are trimmed here too, and the new password then logs in.
    QVERIFY(Credentials::resetPassword(s.db(), QStringLiteral(" lin"), q(0),
                                       QStringLiteral("外婆 "), QStringLiteral("again")));
    QCOMPARE(LoginService::check(s.db(), Code, Name, QStringLiteral("again")),
             LoginService::Result::Ok);
}

void TstCredentials::questionChange_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("oldQuestion");
    QTest::addColumn<QString>("oldAnswer");
    QTest::addColumn<bool>("changed");
    // A change needs lin's own password and the stored question and answer, each trimmed; an empty
    // password fails for lin, whose password is not empty.
    const struct
    {
        const char *name;
        QString code, password, oldQuestion, oldAnswer;
        bool changed;
    } cases[] = {
        {"all right", Code, Password, q(0), Answer, true},
        {"all right, with blanks", QStringLiteral(" lin"), QStringLiteral(" pw1 "),
         q(0) + QLatin1Char(' '), QStringLiteral(" 外婆"), true},
        {"wrong password", Code, QStringLiteral("pw2"), q(0), Answer, false},
        {"empty password", Code, QString(), q(0), Answer, false},
        {"wrong old question", Code, Password, q(3), Answer, false},
        {"wrong old answer", Code, Password, q(0), QStringLiteral("外公"), false},
        {"unknown code", QStringLiteral("nobody"), Password, q(0), Answer, false},
    };
    for (const auto &c : cases) {
        QTest::addRow("%s", c.name)
            << c.code << c.password << c.oldQuestion << c.oldAnswer << c.changed;
    }
}

void TstCredentials::questionChange()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, oldQuestion);
    QFETCH(QString, oldAnswer);
    QFETCH(bool, changed);
    TestDb::Scratch s(Engine(engine), QStringLiteral("cred"), TestDb::Content::AccountSet);
    QVERIFY(addOperator(s.db()));
    const QString newQuestion = q(9);
    const QString newAnswer = QStringLiteral("张老师");
    // The new question and answer carry blanks at their ends, which the stored values must not
    // keep.
    QCOMPARE(Credentials::changeQuestion(s.db(), code, password, oldQuestion, oldAnswer,
                                         QStringLiteral(" ") + newQuestion,
                                         newAnswer + QStringLiteral(" ")),
             changed);
    if (changed) {
        // question() returns the trimmed new question, and recovery works with the new pair but no
        // longer with the old one.
        QCOMPARE(Credentials::question(s.db(), Code), newQuestion);
        QVERIFY(Credentials::recoveryMatches(s.db(), Code, newQuestion, newAnswer));
        QVERIFY(!Credentials::recoveryMatches(s.db(), Code, q(0), Answer));
        // The new answer is stored as a hash, not as text.
        QVERIFY(!storedRow(s.db(), Code)[2].contains(newAnswer));
    } else {
        // A refusal leaves question and answer as they were.
        QCOMPARE(Credentials::question(s.db(), Code), q(0));
        QVERIFY(Credentials::recoveryMatches(s.db(), Code, q(0), Answer));
        QVERIFY(!Credentials::recoveryMatches(s.db(), Code, newQuestion, newAnswer));
    }
    // The password is never touched by a question change.
    QVERIFY(Credentials::checkPassword(s.db(), Code, Password));
}

void TstCredentials::firstQuestionOfAdmin()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("cred"), TestDb::Content::AccountSet);
    const QString admin = QStringLiteral("admin");
    // The new account set's operator has no question yet: the old ones are empty.
    QVERIFY(!Credentials::changeQuestion(s.db(), admin, QString(), q(0), QString(),
                                         q(4), QStringLiteral("0101")));
    // Naming q(0) as the old question failed because none is stored; only an empty old question
    // and answer match admin's empty ones, and admin's empty password is accepted as its password.
    QVERIFY(Credentials::changeQuestion(s.db(), admin, QString(), QString(), QString(),
                                        q(4), QStringLiteral("0101")));
    // Recovery now opens for admin with the pair just chosen, unlike the empty pair in
    // recovery_data.
    QVERIFY(Credentials::recoveryMatches(s.db(), admin, q(4), QStringLiteral("0101")));
}

QTEST_GUILESS_MAIN(TstCredentials)
#include "tst_credentials.moc"
