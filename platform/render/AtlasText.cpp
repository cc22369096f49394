/*
 * Turns UTF-8 text into textured glyph rectangles taken from a prebuilt atlas, and measures or
 * shrinks the text to suit a box. Text is split into byte ranges with widths by one greedy line
 * breaker, which measuring and layout both use, so a size that was measured as fitting breaks the
 * same way when drawn. The line list is scratch state held by the object: a new measurement
 * overwrites it, so layout breaks the lines again after fitting, and two threads must not share
 * one object.
 */
#include "platform/render/AtlasText.h"

#include <algorithm>

#include "platform/render/GlyphAtlas.h"

namespace host::render {

// Decodes the code point at the given offset and moves the offset past it. The offset must be
// below the text's size. A bad lead byte, a cut-off sequence or a wrong continuation byte yields
// U+FFFD and advances one byte, so callers' loops always progress and decoding resumes at the next
// byte.
std::uint32_t nextCodepoint(std::string_view text, std::size_t& at) {
    const auto c = static_cast<unsigned char>(text[at]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || at + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++at;
        return extra == 0 ? c : 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. E2 82 AC
    // gives 2, then 0x82, then 0x20AC.
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto n = static_cast<unsigned char>(text[at + k]);
        if ((n & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    at += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// Clearing a vector keeps its capacity, so texts of up to 64 lines cause no further allocation
// here.
AtlasText::AtlasText(const GlyphAtlas& atlas) : atlas_(atlas) { lines_.reserve(64); }

// Glyph advance and kerning are in units of the font size: 0.6 with kerning -0.05 at size 20 moves
// the pen 11. A next of 0 means there is no following character and skips kerning.
float AtlasText::advance(std::uint32_t cp, std::uint32_t next, float size, bool bold) const {
    const GlyphAtlas::Face& face = atlas_.face(bold);
    const GlyphAtlas::Glyph* g = face.find(cp);
    if (g == nullptr) g = face.find('?');
    const float a = g != nullptr ? g->advance : 0.5f;
    return (a + (next != 0 ? face.kern(cp, next) : 0.0f)) * size;
}

// Fills the line list in one pass; a wrap width of 0 breaks at newlines only. Empty text still
// gives one empty line, as does the end of a text that closes with a newline.
void AtlasText::breakLines(std::string_view text, float size, bool bold, float wrapWidth, bool breakWords) {
    lines_.clear();
    Line line;
    float width = 0.0f;
    // The last place the line can break (after a run of spaces): the width before the run and
    // the width after it.
    std::size_t breakAt = 0;
    float widthBeforeSpaces = 0.0f;
    float widthAfterSpaces = 0.0f;
    bool lastWasSpace = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const std::uint32_t cp = nextCodepoint(text, at);
        if (cp == '\n') {
            line.end = start;
            line.width = lastWasSpace ? widthBeforeSpaces : width;
            lines_.push_back(line);
            line = Line{at, at, 0.0f};
            width = 0.0f;
            breakAt = 0;
            lastWasSpace = false;
            continue;
        }
        std::size_t peek = at;
        const std::uint32_t next = at < text.size() ? nextCodepoint(text, peek) : 0;
        const float step = advance(cp, next, size, bold);
        // Spaces never trigger a wrap; they may hang past the edge. The last condition keeps at
        // least one character on a line, however narrow the box. With steps of 10 and a wrap width
        // of 50, "ab cdef" overflows at "e": the first line ends after the space with width 20,
        // and "cd" carries over as 50 - 30 = 20.
        if (wrapWidth > 0.0f && cp != ' ' && width + step > wrapWidth && start > line.begin) {
            if (breakAt > line.begin) {
                line.end = breakAt;
                line.width = widthBeforeSpaces;
                lines_.push_back(line);
                width -= widthAfterSpaces;
                line = Line{breakAt, breakAt, 0.0f};
            } else if (breakWords) {
                // One word wider than the line breaks inside.
                line.end = start;
                line.width = width;
                lines_.push_back(line);
                line = Line{start, start, 0.0f};
                width = 0.0f;
            }
            // The old break point belongs to the line just closed, or there was none; a later
            // space sets a new one.
            breakAt = 0;
        }
        if (cp == ' ') {
            if (!lastWasSpace) widthBeforeSpaces = width;
            width += step;
            widthAfterSpaces = width;
            breakAt = at;
            lastWasSpace = true;
        } else {
            width += step;
            lastWasSpace = false;
        }
    }
    line.end = text.size();
    line.width = width;
    lines_.push_back(line);
}

float AtlasText::width(std::string_view text, float size, bool bold) {
    if (text.empty()) return 0.0f;
    breakLines(text, size, bold, 0.0f);
    float w = 0.0f;
    for (const Line& l : lines_) w = std::max(w, l.width);
    return w;
}

TextFit AtlasText::measure(const Rect& rect, std::string_view text, const TextLook& look, float size) {
    TextFit f;
    f.size = size;
    const float innerW = rect.width - 2.0f * look.padding;
    const float innerH = rect.height - 2.0f * look.padding;
    const bool wrap = look.wrap && innerW > 0.0f;
    // Only between words: a word too long for the line sticks out, and so does not fit.
    breakLines(text, size, look.bold, wrap ? innerW : 0.0f, false);
    for (const Line& l : lines_) f.width = std::max(f.width, l.width);
    const GlyphAtlas::Face& face = atlas_.face(look.bold);
    f.height = (face.ascender - face.descender) * size * static_cast<float>(lines_.size());
    // Half a pixel of slack, as the cairo backend allows.
    f.fits = f.width <= innerW + 0.5f && f.height <= innerH + 0.5f;
    return f;
}

// Tries the full size first and searches for a smaller one only if shrinking is enabled and that
// fails. Without shrinking, the result may report that the text does not fit.
TextFit AtlasText::fit(const Rect& rect, std::string_view text, const TextLook& look) {
    if (text.empty() || !(look.size > 0.0f)) return TextFit{look.size, true, 0.0f, 0.0f, 0};
    const TextFit full = measure(rect, text, look, look.size);
    if (!look.fit || full.fits) return full;
    // No cache, unlike the cairo backend: it costs a few line breaks and allocates nothing.
    return largestFittingSize(look, [&](float size) { return measure(rect, text, look, size); });
}

// Appends quads without clearing the output, so several texts can share one list.
void AtlasText::layout(const Rect& rect, std::string_view text, const TextLook& look, std::vector<GlyphQuad>& out) {
    if (text.empty() || !(look.size > 0.0f) || look.color.a <= 0.0f) return;
    // Starting as not fitting means that text with shrinking turned off may break inside words.
    TextFit fitted{look.size, false, 0.0f, 0.0f, 0};
    if (look.fit) fitted = fit(rect, text, look);
    const float size = fitted.size;
    const float innerW = rect.width - 2.0f * look.padding;
    const bool wrap = look.wrap && innerW > 0.0f;
    // Between words where the text fits so; a text too long for its box breaks inside words
    // rather than running out of it.
    breakLines(text, size, look.bold, wrap ? innerW : 0.0f, !fitted.fits);
    const GlyphAtlas::Face& face = atlas_.face(look.bold);
    const float ascent = face.ascender * size;
    const float lineHeight = (face.ascender - face.descender) * size;
    float textW = 0.0f;
    for (const Line& l : lines_) textW = std::max(textW, l.width);
    const float textH = lineHeight * static_cast<float>(lines_.size());

    const Vec2 origin = textOrigin(rect, look, wrap, textW, textH);
    const float x = origin.x;
    const float y = origin.y;

    // Converts glyph sizes and offsets from atlas pixels to the drawn size: an em of 48 drawn at
    // 24 gives 0.5.
    const float k = size / atlas_.em();
    const float iw = 1.0f / static_cast<float>(atlas_.width());
    const float ih = 1.0f / static_cast<float>(atlas_.height());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        // Lines align within the box's width when wrapped, as pango aligns them in the layout.
        float pen = x;
        if (wrap && alignedRight(look.alignment))
            pen = x + innerW - l.width;
        else if (wrap && !alignedLeft(look.alignment))
            pen = x + (innerW - l.width) * 0.5f;
        const float baseline = y + ascent + lineHeight * static_cast<float>(i);
        std::size_t at = l.begin;
        while (at < l.end) {
            const std::uint32_t cp = nextCodepoint(text, at);
            std::size_t peek = at;
            const std::uint32_t next = at < l.end ? nextCodepoint(text, peek) : 0;
            const GlyphAtlas::Glyph* g = face.find(cp);
            if (g == nullptr) g = face.find('?');
            // A glyph without a bitmap, or one missing along with its '?' substitute, emits no
            // quad, but the pen still advances below.
            if (g != nullptr && g->w > 0) {
                GlyphQuad q;
                // The glyph's top is measured upwards from the baseline while y grows downwards,
                // hence the subtraction.
                q.rect = Rect{pen + g->left * k, baseline - g->top * k, g->w * k, g->h * k};
                q.uv0 = Vec2(g->x * iw, g->y * ih);
                q.uv1 = Vec2((g->x + g->w) * iw, (g->y + g->h) * ih);
                out.push_back(q);
            }
            pen += advance(cp, next, size, look.bold);
        }
    }
}

}  // namespace host::render
