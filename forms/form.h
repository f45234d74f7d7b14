#pragma once

// A top-level window that components are placed on.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

class QWidget;

class TForm {
public:
    explicit TForm(std::string_view name);
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;
    virtual ~TForm();

    std::string Name() const;
    void SetCaption(std::string_view caption);

    // The outer frame's place on the screen and size. The frame's own margins are known only
    // once the window is shown; the client area is fitted then.
    void SetBounds(int left, int top, int width, int height);

    // The first family present is used; `pixelHeight` is the height of the font's characters.
    void SetFont(std::initializer_list<std::string_view> families, int pixelHeight);

    // Shows and activates the window and puts the focus on its first control in tab order.
    void Show();

    QWidget* Handle() const;

private:
    std::unique_ptr<QWidget> window_;
};
