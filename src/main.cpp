/*
 * Builds the data connection, session and services in that order. It stops with code 1 when any
 * module wiring is missing, exits with 0 when startup does not go on, and otherwise runs the main
 * window until the event loop ends.
 */
#include "core/app/appstate.h"
#include "core/app/session.h"
#include "core/data/tdm.h"
#include "ui/app/modules.h"
#include "ui/app/startup.h"
#include "ui/app/tfrmmain.h"
#include "ui/common/prompter.h"
#include "ui/common/services.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    // The one connection of the run: its owner closes it when the run ends.
    Tdm data;
    Session session(data, appState());
    Services services(session);
    Modules::installEditors(services);
    if (const QStringList missing = Modules::missingWiring(services); !missing.isEmpty()) {
        ShowError(QStringLiteral("程序组件未接通，无法启动：") + missing.join(QStringLiteral("、")));
        return 1;
    }
    if (!Startup::run(services))
        return 0;
    // Declared last, the main window is destroyed before the services, the session and the
    // connection.
    TfrmMain main(services);
    main.showHomePage();
    main.showMaximized();
    return app.exec();
}
