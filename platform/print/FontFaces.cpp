/*
 * Picks a font file for a font description, loads it through FreeType as a cairo face, and
 * measures and wraps text with it. ApplyFont gets its face from FaceFor, which keeps one face per
 * file path in a cache shared by all threads. The measuring functions use a context private to the
 * thread and call ApplyFont only when the font differs from the last one. WrapText breaks lines by
 * the widths TextWidth returns, so wrapping and measuring agree.
 */
#include "platform/print/FontFaces.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>

namespace print {
namespace {

std::string FontDir() {
    // An empty variable counts as unset, so the default folder applies.
    if (const char* dir = std::getenv("ZV_FONT_DIR"); dir && *dir) return dir;
    return "/usr/share/fonts/truetype/dejavu";
}

// Arial, Times New Roman and Courier New, the families the layouts were measured in, get faces with
// the same metrics, so texts keep their widths.
std::string LiberationDir() {
    if (const char* dir = std::getenv("ZV_LIBERATION_FONT_DIR"); dir && *dir) return dir;
    return "/usr/share/fonts/truetype/liberation2";
}

std::string Lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which bytes of
    // accented letters can be.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The mutex guards both the library handle and the map. The map keeps its reference to each face,
// and FaceFor returns the pointer without adding one, so callers must not destroy it.
struct FaceCache {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::map<std::string, cairo_font_face_t*> faces;
};

FaceCache& Cache() {
    static FaceCache* cache = new FaceCache;  // lives to the end of the process, like the fonts
    return *cache;
}

// One measuring context a thread, freed when the thread ends (a document server's worker measures too).
struct Measurer {
    // One pixel is enough because nothing is drawn here. The surface is declared before the
    // context because members are initialised in that order.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    Font last;
    bool set = false;
    Measurer() = default;
    // A copy would destroy the same context and surface a second time.
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;
    ~Measurer() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// The measuring context keeps the last font set on it, since most measurements repeat one font.
cairo_t* MeasureContext(const Font& font) {
    thread_local Measurer m;
    // The flag covers the first call, when the default Font could equal the requested one though
    // none has been applied yet.
    if (!m.set || m.last.size != font.size || m.last.bold != font.bold || m.last.italic != font.italic ||
        m.last.family != font.family) {
        ApplyFont(m.cr, font);
        // Remembered only after ApplyFont has returned, so a font whose loading threw is tried
        // again next time.
        m.last = font;
        m.set = true;
    }
    return m.cr;
}

}  // namespace

std::string FontFileFor(const Font& font) {
    std::string family = Lower(font.family);
    std::string liberation;
    // These names must match in full: "Arial Narrow" passes on to the search by substring and ends
    // as DejaVuSans.
    if (family == "arial") liberation = "LiberationSans";
    else if (family == "times new roman") liberation = "LiberationSerif";
    else if (family == "courier new") liberation = "LiberationMono";
    if (!liberation.empty()) {
        std::string style = font.bold && font.italic ? "-BoldItalic" : font.bold ? "-Bold" : font.italic ? "-Italic" : "-Regular";
        return LiberationDir() + "/" + liberation + style + ".ttf";
    }
    // Sans is the fallback for unknown names. "MS Sans Serif" contains "serif" but stays here
    // because it also contains "sans".
    std::string base = "DejaVuSans";
    if (family.find("courier") != std::string::npos || family.find("mono") != std::string::npos ||
        family.find("lucida console") != std::string::npos)
        base = "DejaVuSansMono";
    else if (family.find("times") != std::string::npos ||
             (family.find("serif") != std::string::npos && family.find("sans") == std::string::npos))
        base = "DejaVuSerif";
    // The slanted serif files are named Italic and the others Oblique; an upright regular face has
    // no suffix at all, unlike the Liberation files.
    bool serif = base == "DejaVuSerif";
    std::string style;
    if (font.bold && font.italic) style = serif ? "-BoldItalic" : "-BoldOblique";
    else if (font.bold) style = "-Bold";
    else if (font.italic) style = serif ? "-Italic" : "-Oblique";
    return FontDir() + "/" + base + style + ".ttf";
}

cairo_font_face_t* FaceFor(const Font& font) {
    std::string file = FontFileFor(font);
    FaceCache& cache = Cache();
    // Held through loading, so two threads cannot load one file twice or use the shared library
    // handle at once.
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.faces.find(file); it != cache.faces.end()) return it->second;
    if (!cache.library && FT_Init_FreeType(&cache.library) != 0)
        throw std::runtime_error("FreeType não inicializou");
    FT_Face face = nullptr;
    // Thrown before anything is cached, so a later call looks for the file again.
    if (FT_New_Face(cache.library, file.c_str(), 0, &face) != 0)
        throw std::runtime_error("Fonte não encontrada: " + file);
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    static cairo_user_data_key_t key;
    // Ties the FreeType face to the cairo face: cairo does not close it itself, and it must stay
    // open while the cairo face is in use. The address of the static key identifies the entry.
    cairo_font_face_set_user_data(cf, &key, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
    cache.faces.emplace(file, cf);
    return cf;
}

void ApplyFont(cairo_t* cr, const Font& font) {
    cairo_set_font_face(cr, FaceFor(font));
    // The size is converted to the context's units here, so widths and heights are measured in
    // those units too.
    cairo_set_font_size(cr, font.size / kPointsPerUnit);
    cairo_font_options_t* options = cairo_font_options_create();
    // With hinting off, metrics are not rounded to device pixels, so widths measured on the tiny
    // surface also hold for other targets.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double TextWidth(const Font& font, const std::string& text) {
    cairo_t* cr = MeasureContext(font);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // The advance counts blanks at the ends, which the inked width would leave out.
    return ext.x_advance;
}

double LineHeight(const Font& font) {
    cairo_t* cr = MeasureContext(font);
    cairo_font_extents_t ext;
    cairo_font_extents(cr, &ext);
    return ext.height;
}

double Ascent(const Font& font) {
    cairo_t* cr = MeasureContext(font);
    cairo_font_extents_t ext;
    cairo_font_extents(cr, &ext);
    return ext.ascent;
}

std::vector<std::string> WrapText(const Font& font, const std::string& text, double width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets empty text give one empty line, and text ending in a line break a last empty
    // one.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        std::string line;
        size_t i = 0;
        while (i < para.size()) {
            size_t sp = para.find(' ', i);
            std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
            std::string candidate = line.empty() ? word : line + " " + word;
            // The whole candidate is measured each time. A word wider than the limit is not cut:
            // it stands alone on its line, since an empty line accepts whatever comes first.
            if (!line.empty() && TextWidth(font, candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            if (sp == std::string::npos) break;
            // Each blank ends a word, so two in a row give an empty word and both survive inside a
            // line, while leading blanks are lost.
            i = sp + 1;
        }
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace print
