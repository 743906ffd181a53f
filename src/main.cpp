#include "ui/app/modules.h"
#include "ui/app/startup.h"
#include "ui/app/tfrmmain.h"
#include "ui/common/prompter.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    Modules::installEditors();
    if (const QStringList missing = Modules::missingWiring(); !missing.isEmpty()) {
        ShowError(QStringLiteral("程序组件未接通，无法启动：") + missing.join(QStringLiteral("、")));
        return 1;
    }
    if (!Startup::run())
        return 0;
    TfrmMain main;
    main.showHomePage();
    main.showMaximized();
    return app.exec();
}
