#pragma once

// The application object: owns the forms and runs the message loop. Errors that leave an
// event handler are shown by the default error report (forms/error_report.h).

#include "forms/form.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QApplication;

class TApplication {
public:
    TApplication(int& argc, char** argv);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    // Creates a form; the first one created is the main form.
    template <typename Form>
    Form& CreateForm()
    {
        auto form = std::make_unique<Form>();
        Form& created = *form;
        forms_.push_back(std::move(form));
        return created;
    }

    // Shows the main form and runs the message loop until it is closed; the loop's exit code.
    int Run();

    // The application's title: its executable's file name.
    static std::string Title();

    // Gives every window the icon `name` from the desktop's icon theme or, where the theme
    // lacks it (the program is not installed), the images the program embeds as Qt resources
    // under ":/icons/<name>/", one file per size. An icon found nowhere leaves Qt's default.
    // Reads the theme's index and the images once; call it before the first window shows.
    static void SetIcon(std::string_view name);

    // Names the program's desktop entry, its file name without ".desktop"; the window system
    // matches the windows to that entry's name and icon.
    static void SetDesktopEntry(std::string_view id);

private:
    std::unique_ptr<QApplication> application_;
    std::vector<std::unique_ptr<TForm>> forms_;
};
