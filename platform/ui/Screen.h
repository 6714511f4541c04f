#pragma once
// The screen the forms are placed on. There is no display here: the size is a fixed default that the
// host or a test may set, so that forms which keep themselves inside the screen have one to keep to.
namespace ui {

struct Screen {
    int Width = 1366;
    int Height = 768;
};

// The one screen of the process.
Screen& screen();

}  // namespace ui
