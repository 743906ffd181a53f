/*
 * Reads and changes an operator's password and recovery question in ZlUserInfo. The private
 * stored() fetch feeds every check: it returns the password hash, the trimmed question and the
 * answer hash, or nothing for an unknown code. answerMatches compares the question as plain text
 * and the answer by its hash. resetPassword and changeQuestion each run their check and their
 * update under one Transaction, and reach commit() only when the check passed.
 */
#include "credentials.h"

#include "core/data/database.h"
#include "core/util/passwordhash.h"

namespace Credentials {
namespace {

struct Stored
{
    QString password; // hash
    QString question;
    QString answer;   // hash
};

// The code is trimmed before the lookup, and only the first row read is used; an unknown code
// yields nullopt.
std::optional<Stored> stored(const QSqlDatabase &db, const QString &code)
{
    auto q = Db::exec(db, QStringLiteral("SELECT UserPassWord, UserWenTi, UserDaan"
                                              " FROM ZlUserInfo WHERE UserCode = ?"),
                           {code.trimmed()});
    if (!q.next())
        return std::nullopt;
    return Stored{q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString()};
}

// The question must equal the stored one after trimming both, while the answer goes to
// PasswordHash::verify as given.
bool answerMatches(const Stored &s, const QString &question, const QString &answer)
{
    return s.question == question.trimmed() && PasswordHash::verify(s.answer, answer);
}

} // namespace

const QStringList &questions()
{
    // A function-local static, built on the first call; every call returns the same list by
    // reference.
    static const QStringList list{
        QStringLiteral("我最爱的人是谁"),     QStringLiteral("我爸爸的名字是什么"),
        QStringLiteral("我妈妈的名字是什么"), QStringLiteral("我的家乡在那里"),
        QStringLiteral("我的生日是多少"),     QStringLiteral("我小学的名字是什么"),
        QStringLiteral("我大学的名字是什么"), QStringLiteral("我配偶的名字是什么"),
        QStringLiteral("我的小学老师是谁"),   QStringLiteral("我的中学老师是谁"),
    };
    return list;
}

std::optional<QString> question(const QSqlDatabase &db, const QString &code)
{
    const std::optional<Stored> s = stored(db, code);
    if (!s)
        return std::nullopt;
    return s->question;
}

bool recoveryMatches(const QSqlDatabase &db, const QString &code, const QString &question,
                     const QString &answer)
{
    // Without this an operator who never chose a question could be "recovered" by anyone.
    if (question.trimmed().isEmpty() || answer.trimmed().isEmpty())
        return false;
    const std::optional<Stored> s = stored(db, code);
    return s && answerMatches(*s, question, answer);
}

bool setPassword(const QSqlDatabase &db, const QString &code, const QString &newPassword)
{
    const auto q = Db::exec(db, QStringLiteral("UPDATE ZlUserInfo SET UserPassWord = ?"
                                                    " WHERE UserCode = ?"),
                                 {PasswordHash::hash(newPassword), code.trimmed()});
    // True only when the UPDATE touched at least one row, which is how a missing code shows up
    // here.
    return q.numRowsAffected() > 0;
}

bool resetPassword(const QSqlDatabase &db, const QString &code, const QString &question,
                   const QString &answer, const QString &newPassword)
{
    // Both the check and the update run under t; commit() is reached only when the answer matched
    // and a row was updated.
    Transaction t(db);
    if (!recoveryMatches(db, code, question, answer) || !setPassword(db, code, newPassword))
        return false;
    t.commit();
    return true;
}

bool checkPassword(const QSqlDatabase &db, const QString &code, const QString &password)
{
    const std::optional<Stored> s = stored(db, code);
    return s && PasswordHash::verify(s->password, password);
}

bool changeQuestion(const QSqlDatabase &db, const QString &code, const QString &password,
                    const QString &oldQuestion, const QString &oldAnswer,
                    const QString &newQuestion, const QString &newAnswer)
{
    Transaction t(db);
    const std::optional<Stored> s = stored(db, code);
    if (!s || !PasswordHash::verify(s->password, password)
        || !answerMatches(*s, oldQuestion, oldAnswer))
        return false;
    // The update's row count is not checked, since stored() has just found the code inside the
    // same transaction.
    Db::exec(db, QStringLiteral("UPDATE ZlUserInfo SET UserWenTi = ?, UserDaan = ?"
                                " WHERE UserCode = ?"),
             {newQuestion.trimmed(), PasswordHash::hash(newAnswer), code.trimmed()});
    t.commit();
    return true;
}

} // namespace Credentials
