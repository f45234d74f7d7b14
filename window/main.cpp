#include "forms/application.h"
#include "window/form1.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TApplication::SetDesktopEntry("cz.stromy.stromy");
    TApplication::SetIcon("stromy");
    application.CreateForm<TForm1>();
    return application.Run();
}
