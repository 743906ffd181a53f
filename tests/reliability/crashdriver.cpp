// The crash driver: works on an account set until it is killed, or checks one.
//
//   mirelo_crashdriver run <target> <seed>   random bills in a loop, forever; prints "working"
//                                           once the account set is open
//   mirelo_crashdriver check <target>        exit 0 when every invariant holds, 1 with one line
//                                           per broken invariant otherwise
//   mirelo_crashdriver work <target> <seed> <steps>
//                                           that many random operations, then exit 0; the
//                                           first fault is printed and ends it with 2
//   mirelo_crashdriver serve <target>        a program a person drives, one command a line on
//                                           stdin, one answer a line: "list" opens a list as a
//                                           list window does (a second connection, kept open)
//                                           and answers "listed"; "save" saves a new bill and
//                                           answers its code; prints "ready" once open
//
// <target> is "sqlite:/path/file.db" or "pg://user@host:port/database". The crash-safety
// suite kills `run` with SIGKILL at random moments and runs `check` after each kill.
#include "workload.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: mirelo_crashdriver run <target> <seed> | check <target>"
               " | work <target> <seed> <steps> | serve <target>\n",
               stderr);
    return 64;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    QTextStream out(stdout), err(stderr);
    try {
        const QSqlDatabase db = Db::open(QStringLiteral("crash"), Reliability::parseTarget(args.at(1)));
        if (args.at(0) == QLatin1String("check")) {
            const QStringList broken = Reliability::brokenInvariants(db);
            for (const QString &b : broken)
                out << b << '\n';
            return broken.isEmpty() ? 0 : 1;
        }
        if (args.at(0) == QLatin1String("serve")) {
            Reliability::Workload work(db, 1, QStringLiteral("serve"));
            QTextStream in(stdin);
            QStringList lists;
            out << "ready" << Qt::endl;
            QString command;
            while (in.readLineInto(&command)) {
                if (command == QLatin1String("list")) {
                    const QString name = QStringLiteral("list%1").arg(lists.size());
                    const QSqlDatabase list = Db::open(name, Db::specOf(db));
                    Db::scalar(list, QStringLiteral("SELECT COUNT(*) FROM CKJH"));
                    lists << name;
                    out << "listed" << Qt::endl;
                } else if (command == QLatin1String("save")) {
                    out << work.saveDraft() << Qt::endl;
                } else {
                    return usage();
                }
            }
            for (const QString &name : lists)
                Db::close(name);
            return 0;
        }
        if (args.at(0) == QLatin1String("work") && args.size() >= 4) {
            Reliability::Workload work(db, args.at(2).toULongLong(), QStringLiteral("work") + args.at(2));
            work.fault = [&err](const QString &what) {
                err << what << Qt::endl;
                std::_Exit(2);
            };
            const int steps = args.at(3).toInt();
            for (int i = 0; i < steps; ++i)
                work.step();
            return 0;
        }
        if (args.at(0) != QLatin1String("run") || args.size() < 3)
            return usage();
        Reliability::Workload work(db, args.at(2).toULongLong(), QStringLiteral("crash"));
        // A fault here is one with no other workstation to blame: stop so the suite sees it.
        work.fault = [&err](const QString &what) {
            err << what << Qt::endl;
            std::_Exit(2);
        };
        out << "working" << Qt::endl;
        for (;;)
            work.step();
    } catch (const DbError &e) {
        err << e.text() << Qt::endl;
        return 3;
    }
}
