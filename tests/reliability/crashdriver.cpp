// The crash driver: works on an account set until it is killed, or checks one.
//
//   mirelo_crashdriver run <target> <seed>   random bills in a loop, forever; prints "working"
//                                           once the account set is open
//   mirelo_crashdriver check <target>        exit 0 when every invariant holds, 1 with one line
//                                           per broken invariant otherwise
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
    std::fputs("usage: mirelo_crashdriver run <target> <seed> | check <target>\n", stderr);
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
