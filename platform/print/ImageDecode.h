#pragma once
// Pictures of the layouts (logos, photos) arrive as PNG or JPEG bytes, from a file or a blob field.
#include <cairo.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace print {

// Bytes that give no picture: not PNG or JPEG, damaged, or larger than the pixel limit allows.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most pixels a picture may declare: the setting "image_max_pixels" (ZARVENTO_IMAGE_MAX_PIXELS
// or settings.conf), 50,000,000 by default, far above any logo, photo or signature of a layout.
// A value that is no positive integer raises ImageError naming the setting.
std::uint64_t ImagePixelLimit();

// A new image surface (caller destroys it). The declared size is checked against the limit (and
// against what a cairo surface can hold) before anything is decoded; every refusal is ImageError.
cairo_surface_t* DecodeImage(const std::string& data);
cairo_surface_t* DecodeImage(const std::string& data, std::uint64_t maxPixels);
std::string ReadFileBytes(const std::string& path);

}  // namespace print
