#pragma once
// Pictures of the layouts (logos, photos) arrive as PNG or JPEG bytes, from a file or a blob field.
#include <cairo.h>

#include <string>

namespace print {

// A new image surface (caller destroys it); throws on bytes that are neither PNG nor JPEG.
cairo_surface_t* DecodeImage(const std::string& data);
std::string ReadFileBytes(const std::string& path);

}  // namespace print
