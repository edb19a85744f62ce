/*
 * Starts the guarded application with its title and icon, shows the initialised main frame and
 * runs events.
 */
#include "app/appimages.h"
#include "app/trxframe.h"
#include "editor/application.h"

int main(int argc, char** argv)
{
    TGuardedApplication app(argc, argv);
    Application().SetTitle(QStringLiteral("TERVIX Configurator"));
    app.setWindowIcon(applicationIcon());
    TTrxFrame frame;
    frame.Init();
    frame.show();
    return app.exec();
}
