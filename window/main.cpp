/*
 * Prepares the application, creates its window and returns Run's result as the exit status.
 */
#include "forms/application.h"
#include "forms/translations.h"
#include "window/form1.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    // Comes before CreateForm, whose TForm1 constructor already sets captions.
    InstallTranslations("stromy");
    TApplication::SetDesktopEntry("cz.stromy.stromy");
    TApplication::SetIcon("stromy");
    application.CreateForm<TForm1>();
    return application.Run();
}
