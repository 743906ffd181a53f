#include "ui/app/modules.h"
#include "ui/app/startup.h"
#include "ui/app/tfrmmain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    Modules::installEditors();
    if (!Startup::run())
        return 0;
    TfrmMain main;
    main.showHomePage();
    main.showMaximized();
    return app.exec();
}
