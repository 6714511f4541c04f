#pragma once
// Small steps on PNG bytes that the report pictures need after a page was drawn.
#include <string>

namespace print {

// The picture at one bit per pixel (a cairo A1 surface): pixels darker than mid-grey become black,
// the others white.
std::string MonochromePng(const std::string& png);

// The rectangle (x0, y0)-(x1, y1) of the picture, in its pixels, stretched onto a new picture of
// width x height.
std::string StretchRectPng(const std::string& png, double x0, double y0, double x1, double y1, int width,
                           int height);

// Width and height of the picture in pixels, and whether it holds one bit per pixel.
struct PngInfo {
    int width = 0, height = 0, bitDepth = 0, colorType = 0;
};
PngInfo ReadPngInfo(const std::string& png);

}  // namespace print
