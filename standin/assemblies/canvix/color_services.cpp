// The managed side of the classes that hand out or translate colours:
// SystemColors, ColorTranslator and the from_system_color members of
// SystemBrushes and SystemPens. The generated entry points log each call and
// run scripted raises and results; these are the behaviours behind them.
//
// A system colour carries its KnownColor value in the state word as the
// named colours do ((value << 8) | 2): the first 26 system colours are 1 to
// 26, the seven later ones 168 to 174.
#include "WrpInterop.Tovrin.Canvix.h"
#include "value_records.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace tovrin_standin::generated::canvix {
namespace {

using tovrin_standin::canvix::ColorRec;

constexpr std::int32_t kLaterSystemColours = 168;

// A system colour's channels are made up from its value, so that every
// colour differs from the others.
ColorRec system_colour(std::int32_t known) {
    auto low = static_cast<std::uint8_t>(known);
    return ColorRec{255, low, static_cast<std::uint8_t>(255 - low), static_cast<std::uint8_t>(known * 7), (known << 8) | 2};
}

void write(void* out, const ColorRec& colour) { std::memcpy(out, &colour, sizeof(colour)); }

ColorRec read(const void* in) {
    ColorRec colour;
    std::memcpy(&colour, in, sizeof(colour));
    return colour;
}

std::int32_t system_value(const ColorRec& c) {
    if ((c.state & 2) == 0) return 0;
    std::int32_t value = c.state >> 8;
    bool first = value >= 1 && value <= 26;
    bool later = value >= kLaterSystemColours && value < kLaterSystemColours + 7;
    return first || later ? value : 0;
}

std::int32_t win32_of(const ColorRec& c) { return c.r | c.g << 8 | c.b << 16; }

ColorRec from_win32(std::int32_t value) {
    return ColorRec{255, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                    static_cast<std::uint8_t>(value >> 16), 0};
}

void* from_system_color(const void* colour, const RuntimeType& (*declared)()) {
    ColorRec c = read(colour);
    if (system_value(c) == 0) {
        raise_managed("System.ArgumentException", "The color is not a system color.");
        return nullptr;
    }
    return new_handle(make_object(declared()));
}

}  // namespace

#define TOVRIN_SYSTEM_COLOUR(Member, value) \
    void SystemColors_getsa_##Member(void* out) { write(out, system_colour(value)); }
TOVRIN_SYSTEM_COLOUR(ActiveBorder, 1)
TOVRIN_SYSTEM_COLOUR(ActiveCaption, 2)
TOVRIN_SYSTEM_COLOUR(ActiveCaptionText, 3)
TOVRIN_SYSTEM_COLOUR(AppWorkspace, 4)
TOVRIN_SYSTEM_COLOUR(Control, 5)
TOVRIN_SYSTEM_COLOUR(ControlDark, 6)
TOVRIN_SYSTEM_COLOUR(ControlDarkDark, 7)
TOVRIN_SYSTEM_COLOUR(ControlLight, 8)
TOVRIN_SYSTEM_COLOUR(ControlLightLight, 9)
TOVRIN_SYSTEM_COLOUR(ControlText, 10)
TOVRIN_SYSTEM_COLOUR(Desktop, 11)
TOVRIN_SYSTEM_COLOUR(GrayText, 12)
TOVRIN_SYSTEM_COLOUR(Highlight, 13)
TOVRIN_SYSTEM_COLOUR(HighlightText, 14)
TOVRIN_SYSTEM_COLOUR(HotTrack, 15)
TOVRIN_SYSTEM_COLOUR(InactiveBorder, 16)
TOVRIN_SYSTEM_COLOUR(InactiveCaption, 17)
TOVRIN_SYSTEM_COLOUR(InactiveCaptionText, 18)
TOVRIN_SYSTEM_COLOUR(Info, 19)
TOVRIN_SYSTEM_COLOUR(InfoText, 20)
TOVRIN_SYSTEM_COLOUR(Menu, 21)
TOVRIN_SYSTEM_COLOUR(MenuText, 22)
TOVRIN_SYSTEM_COLOUR(ScrollBar, 23)
TOVRIN_SYSTEM_COLOUR(Window, 24)
TOVRIN_SYSTEM_COLOUR(WindowFrame, 25)
TOVRIN_SYSTEM_COLOUR(WindowText, 26)
TOVRIN_SYSTEM_COLOUR(ButtonFace, 168)
TOVRIN_SYSTEM_COLOUR(ButtonHighlight, 169)
TOVRIN_SYSTEM_COLOUR(ButtonShadow, 170)
TOVRIN_SYSTEM_COLOUR(GradientActiveCaption, 171)
TOVRIN_SYSTEM_COLOUR(GradientInactiveCaption, 172)
TOVRIN_SYSTEM_COLOUR(MenuBar, 173)
TOVRIN_SYSTEM_COLOUR(MenuHighlight, 174)
#undef TOVRIN_SYSTEM_COLOUR

void* SystemBrushes_call_000_FromSystemColor(const void* colour) { return from_system_color(colour, &type_Brush); }
void* SystemPens_call_000_FromSystemColor(const void* colour) { return from_system_color(colour, &type_Pen); }

// The Win32 value is 0x00BBGGRR; an OLE value with the top bit set names a
// system colour by its index instead.
std::int32_t ColorTranslator_call_000_ToWin32(const void* colour) { return win32_of(read(colour)); }

std::int32_t ColorTranslator_call_000_ToOle(const void* colour) {
    ColorRec c = read(colour);
    std::int32_t system = system_value(c);
    if (system != 0) return static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(system));
    return win32_of(c);
}

void ColorTranslator_call_000_FromOle(std::int32_t value, void* out) {
    if (value < 0) {
        std::int32_t system = value & 0x7FFFFFFF;
        const auto state = static_cast<std::int32_t>((static_cast<std::uint32_t>(system) << 8) | 2u);
        if (system_value(ColorRec{0, 0, 0, 0, state}) == 0) {
            raise_managed("System.ArgumentException", "The value is not a system color index.");
            return;
        }
        write(out, system_colour(system));
        return;
    }
    write(out, from_win32(value));
}

void ColorTranslator_call_000_FromWin32(std::int32_t value, void* out) { write(out, from_win32(value)); }

// "#RRGGBB" only; no text (or an empty one) is the empty colour.
void ColorTranslator_call_000_FromHtml(const StringArg* text, void* out) {
    if (text->length <= 0) {
        write(out, ColorRec{0, 0, 0, 0, 1});
        return;
    }
    std::string html = to_utf8(text);
    bool hex = html.size() == 7 && html[0] == '#';
    for (size_t i = 1; hex && i < html.size(); ++i) hex = std::isxdigit(static_cast<unsigned char>(html[i])) != 0;
    if (!hex) {
        raise_managed("System.Exception", (html + " is not a valid value for Int32.").c_str());
        return;
    }
    auto rgb = static_cast<std::uint32_t>(std::stoul(html.substr(1), nullptr, 16));
    write(out, ColorRec{255, static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb), 0});
}

PyObj ColorTranslator_call_000_ToHtml(const void* colour) {
    ColorRec c = read(colour);
    if (c.state == 1) return build_str("");
    char html[8];
    std::snprintf(html, sizeof(html), "#%02X%02X%02X", c.r, c.g, c.b);
    return build_str(html);
}

}  // namespace tovrin_standin::generated::canvix
