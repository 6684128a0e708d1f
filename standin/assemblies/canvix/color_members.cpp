// The managed side of System.Drawing.Color: colours from channels, packed
// ARGB values, known and named colours, hue, saturation and brightness.
//
// The state word of a colour made here says where it came from: 0 for a
// colour from channel values, 1 for the empty colour, and for a known colour
// (its KnownColor value << 8) | 2.
#include "value_records.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>
#include <utility>

namespace tovrin_standin::canvix {
namespace {

// A named pointer rather than a literal at each use, because ValueCasts takes its address as a
// template argument, which a string literal cannot be.
const char* const kColor = "WrpNs_System.WrpNs_Drawing.WrpCs_Color_ADFCB9C9";
const char* const kColorName = "System.Drawing.Color";

// One row of the list, with the colour packed as 0xAARRGGBB. The position of a row is its index,
// from which known_color_of derives the KnownColor value, so inserting or moving a row renumbers
// colours.
struct NamedColour {
    const char* name;
    std::uint32_t argb;
};

// The named colours in the order of the module's list; their KnownColor
// values follow the 26 system colours, from Transparent = 27 on.
const NamedColour kNamed[] = {
    {"Transparent", 0x00FFFFFFu},
    {"AliceBlue", 0xFFF0F8FFu},
    {"AntiqueWhite", 0xFFFAEBD7u},
    {"Aqua", 0xFF00FFFFu},
    {"Aquamarine", 0xFF7FFFD4u},
    {"Azure", 0xFFF0FFFFu},
    {"Beige", 0xFFF5F5DCu},
    {"Bisque", 0xFFFFE4C4u},
    {"Black", 0xFF000000u},
    {"BlanchedAlmond", 0xFFFFEBCDu},
    {"Blue", 0xFF0000FFu},
    {"BlueViolet", 0xFF8A2BE2u},
    {"Brown", 0xFFA52A2Au},
    {"BurlyWood", 0xFFDEB887u},
    {"CadetBlue", 0xFF5F9EA0u},
    {"Chartreuse", 0xFF7FFF00u},
    {"Chocolate", 0xFFD2691Eu},
    {"Coral", 0xFFFF7F50u},
    {"CornflowerBlue", 0xFF6495EDu},
    {"Cornsilk", 0xFFFFF8DCu},
    {"Crimson", 0xFFDC143Cu},
    {"Cyan", 0xFF00FFFFu},
    {"DarkBlue", 0xFF00008Bu},
    {"DarkCyan", 0xFF008B8Bu},
    {"DarkGoldenrod", 0xFFB8860Bu},
    {"DarkGray", 0xFFA9A9A9u},
    {"DarkGreen", 0xFF006400u},
    {"DarkKhaki", 0xFFBDB76Bu},
    {"DarkMagenta", 0xFF8B008Bu},
    {"DarkOliveGreen", 0xFF556B2Fu},
    {"DarkOrange", 0xFFFF8C00u},
    {"DarkOrchid", 0xFF9932CCu},
    {"DarkRed", 0xFF8B0000u},
    {"DarkSalmon", 0xFFE9967Au},
    {"DarkSeaGreen", 0xFF8FBC8Fu},
    {"DarkSlateBlue", 0xFF483D8Bu},
    {"DarkSlateGray", 0xFF2F4F4Fu},
    {"DarkTurquoise", 0xFF00CED1u},
    {"DarkViolet", 0xFF9400D3u},
    {"DeepPink", 0xFFFF1493u},
    {"DeepSkyBlue", 0xFF00BFFFu},
    {"DimGray", 0xFF696969u},
    {"DodgerBlue", 0xFF1E90FFu},
    {"Firebrick", 0xFFB22222u},
    {"FloralWhite", 0xFFFFFAF0u},
    {"ForestGreen", 0xFF228B22u},
    {"Fuchsia", 0xFFFF00FFu},
    {"Gainsboro", 0xFFDCDCDCu},
    {"GhostWhite", 0xFFF8F8FFu},
    {"Gold", 0xFFFFD700u},
    {"Goldenrod", 0xFFDAA520u},
    {"Gray", 0xFF808080u},
    {"Green", 0xFF008000u},
    {"GreenYellow", 0xFFADFF2Fu},
    {"Honeydew", 0xFFF0FFF0u},
    {"HotPink", 0xFFFF69B4u},
    {"IndianRed", 0xFFCD5C5Cu},
    {"Indigo", 0xFF4B0082u},
    {"Ivory", 0xFFFFFFF0u},
    {"Khaki", 0xFFF0E68Cu},
    {"Lavender", 0xFFE6E6FAu},
    {"LavenderBlush", 0xFFFFF0F5u},
    {"LawnGreen", 0xFF7CFC00u},
    {"LemonChiffon", 0xFFFFFACDu},
    {"LightBlue", 0xFFADD8E6u},
    {"LightCoral", 0xFFF08080u},
    {"LightCyan", 0xFFE0FFFFu},
    {"LightGoldenrodYellow", 0xFFFAFAD2u},
    {"LightGreen", 0xFF90EE90u},
    {"LightGray", 0xFFD3D3D3u},
    {"LightPink", 0xFFFFB6C1u},
    {"LightSalmon", 0xFFFFA07Au},
    {"LightSeaGreen", 0xFF20B2AAu},
    {"LightSkyBlue", 0xFF87CEFAu},
    {"LightSlateGray", 0xFF778899u},
    {"LightSteelBlue", 0xFFB0C4DEu},
    {"LightYellow", 0xFFFFFFE0u},
    {"Lime", 0xFF00FF00u},
    {"LimeGreen", 0xFF32CD32u},
    {"Linen", 0xFFFAF0E6u},
    {"Magenta", 0xFFFF00FFu},
    {"Maroon", 0xFF800000u},
    {"MediumAquamarine", 0xFF66CDAAu},
    {"MediumBlue", 0xFF0000CDu},
    {"MediumOrchid", 0xFFBA55D3u},
    {"MediumPurple", 0xFF9370DBu},
    {"MediumSeaGreen", 0xFF3CB371u},
    {"MediumSlateBlue", 0xFF7B68EEu},
    {"MediumSpringGreen", 0xFF00FA9Au},
    {"MediumTurquoise", 0xFF48D1CCu},
    {"MediumVioletRed", 0xFFC71585u},
    {"MidnightBlue", 0xFF191970u},
    {"MintCream", 0xFFF5FFFAu},
    {"MistyRose", 0xFFFFE4E1u},
    {"Moccasin", 0xFFFFE4B5u},
    {"NavajoWhite", 0xFFFFDEADu},
    {"Navy", 0xFF000080u},
    {"OldLace", 0xFFFDF5E6u},
    {"Olive", 0xFF808000u},
    {"OliveDrab", 0xFF6B8E23u},
    {"Orange", 0xFFFFA500u},
    {"OrangeRed", 0xFFFF4500u},
    {"Orchid", 0xFFDA70D6u},
    {"PaleGoldenrod", 0xFFEEE8AAu},
    {"PaleGreen", 0xFF98FB98u},
    {"PaleTurquoise", 0xFFAFEEEEu},
    {"PaleVioletRed", 0xFFDB7093u},
    {"PapayaWhip", 0xFFFFEFD5u},
    {"PeachPuff", 0xFFFFDAB9u},
    {"Peru", 0xFFCD853Fu},
    {"Pink", 0xFFFFC0CBu},
    {"Plum", 0xFFDDA0DDu},
    {"PowderBlue", 0xFFB0E0E6u},
    {"Purple", 0xFF800080u},
    {"Red", 0xFFFF0000u},
    {"RosyBrown", 0xFFBC8F8Fu},
    {"RoyalBlue", 0xFF4169E1u},
    {"SaddleBrown", 0xFF8B4513u},
    {"Salmon", 0xFFFA8072u},
    {"SandyBrown", 0xFFF4A460u},
    {"SeaGreen", 0xFF2E8B57u},
    {"SeaShell", 0xFFFFF5EEu},
    {"Sienna", 0xFFA0522Du},
    {"Silver", 0xFFC0C0C0u},
    {"SkyBlue", 0xFF87CEEBu},
    {"SlateBlue", 0xFF6A5ACDu},
    {"SlateGray", 0xFF708090u},
    {"Snow", 0xFFFFFAFAu},
    {"SpringGreen", 0xFF00FF7Fu},
    {"SteelBlue", 0xFF4682B4u},
    {"Tan", 0xFFD2B48Cu},
    {"Teal", 0xFF008080u},
    {"Thistle", 0xFFD8BFD8u},
    {"Tomato", 0xFFFF6347u},
    {"Turquoise", 0xFF40E0D0u},
    {"Violet", 0xFFEE82EEu},
    {"Wheat", 0xFFF5DEB3u},
    {"White", 0xFFFFFFFFu},
    {"WhiteSmoke", 0xFFF5F5F5u},
    {"Yellow", 0xFFFFFF00u},
    {"YellowGreen", 0xFF9ACD32u},
};
constexpr std::int32_t kFirstNamed = 27;
constexpr std::int32_t kNamedCount = sizeof(kNamed) / sizeof(kNamed[0]);
// The values run without a gap from 27 to 27 + 141 - 1 = 167. One row more or less would shift the
// colours behind it and the range that FromKnownColor and Name accept.
static_assert(kNamedCount == 141, "the named colours");

// Cuts the packed word into bytes from the top: 0xFF6495ED gives alpha 0xFF, red 0x64, green 0x95
// and blue 0xED. The caller supplies the state, as the channels alone cannot tell a named colour
// from a plain one.
ColorRec from_argb_word(std::uint32_t argb, std::int32_t state) {
    return ColorRec{static_cast<std::uint8_t>(argb >> 24), static_cast<std::uint8_t>(argb >> 16),
                    static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb), state};
}

// KnownColor numbers the named colours in the order of this list but for one
// pair: it has LightGray before LightGreen. The mapping is its own inverse.
std::int32_t swap_gray_green(std::int32_t index) {
    // Searched by name on the first call and then kept. The code below relies on LightGray being
    // the row right after LightGreen.
    static const std::int32_t green = [] {
        for (std::int32_t i = 0; i < kNamedCount; ++i) {
            if (std::string(kNamed[i].name) == "LightGreen") return i;
        }
        // With -2, neither green nor green + 1 equals an index of the list, so the mapping would
        // leave each row where it is.
        return -2;
    }();
    if (index == green) return green + 1;
    if (index == green + 1) return green;
    return index;
}

// LightGreen is row 68 and LightGray row 69, so LightGreen gets 27 + 69 = 96 and LightGray 27 + 68
// = 95; the other rows get 27 plus their own index. The way back turns 96 into 69 and then 68.
// Neither direction checks a range, so callers must.
std::int32_t known_color_of(std::int32_t index) { return kFirstNamed + swap_gray_green(index); }
std::int32_t index_of_known_color(std::int32_t value) { return swap_gray_green(value - kFirstNamed); }

// Transparent, index 0, gets the state (27 << 8) | 2 = 6914. The index goes straight into the list
// and must lie in 0..140.
ColorRec known(std::int32_t index) {
    return from_argb_word(kNamed[index].argb, (known_color_of(index) << 8) | 2);
}

// The states 0 and 1 both lack bit 1, so neither a plain nor the empty colour passes. For a known
// colour the shift by 8 drops the mark and leaves the KnownColor value; 0 stands for none.
bool is_known(const ColorRec& c) { return (c.state & 2) != 0; }
std::int32_t known_value(const ColorRec& c) { return is_known(c) ? c.state >> 8 : 0; }

// The channels are widened to unsigned before the shift, since an alpha of 128 or more moved up 24
// bits does not fit a signed int. Such colours come out negative: opaque red, 0xFFFF0000, is
// -65536.
std::int32_t to_argb(const ColorRec& c) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c.a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
                                     static_cast<std::uint32_t>(c.g) << 8 | c.b);
}

// A channel outside 0..255 is the managed ArgumentException.
bool check_channel(std::int32_t value, const char* name) {
    if (value >= 0 && value <= 255) return true;
    std::string text = "Value of '" + std::to_string(value) + "' is not valid for '" + name + "'. '" + name +
                       "' should be greater than or equal to 0 and less than or equal to 255.";
    raise_managed("System.ArgumentException", text.c_str());
    return false;
}

// The state is 0 even when the channels match a row of the list: 0xFFFF0000 looks like Red but is
// no known colour, and Name gives "ffff0000" for it.
void FromArgb0(std::int32_t argb, ColorRec* out) {
    Call call = enter(kColor, "call_000_FromArgb", argb, first_word(out));
    if (call.raised) return;
    *out = from_argb_word(static_cast<std::uint32_t>(argb), 0);
}

void FromArgb1(std::int32_t alpha, std::int32_t red, std::int32_t green, std::int32_t blue, ColorRec* out) {
    Call call = enter(kColor, "call_001_FromArgb", alpha, red, green, blue, first_word(out));
    if (call.raised) return;
    // The checks stop at the first bad channel, so only one exception is raised. They come before
    // the casts below, which would turn 256 into 0, and a failure leaves out unwritten.
    if (!check_channel(alpha, "alpha") || !check_channel(red, "red") || !check_channel(green, "green") ||
        !check_channel(blue, "blue")) {
        return;
    }
    *out = ColorRec{static_cast<std::uint8_t>(alpha), static_cast<std::uint8_t>(red),
                    static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue), 0};
}

// Only the three colour channels come from base. Its state is not copied, so Red with an alpha of
// 255 keeps its channels but loses its name.
void FromArgb2(std::int32_t alpha, const ColorRec* base, ColorRec* out) {
    Call call = enter(kColor, "call_002_FromArgb", alpha, first_word(base), first_word(out));
    if (call.raised || !check_channel(alpha, "alpha")) return;
    *out = ColorRec{static_cast<std::uint8_t>(alpha), base->r, base->g, base->b, 0};
}

void FromArgb3(std::int32_t red, std::int32_t green, std::int32_t blue, ColorRec* out) {
    Call call = enter(kColor, "call_003_FromArgb", red, green, blue, first_word(out));
    if (call.raised) return;
    if (!check_channel(red, "red") || !check_channel(green, "green") || !check_channel(blue, "blue")) return;
    *out = ColorRec{255, static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                    static_cast<std::uint8_t>(blue), 0};
}

// Only the named colours are known here; any other value gives a colour
// with nothing set.
void FromKnownColor(std::int32_t value, ColorRec* out) {
    Call call = enter(kColor, "call_000_FromKnownColor", value, first_word(out));
    if (call.raised) return;
    // The range test must come first, because known() indexes the list with the result unchecked.
    // The values of system colours lie outside 27..167 and leave out unwritten.
    if (value >= kFirstNamed && value < kFirstNamed + kNamedCount) *out = known(index_of_known_color(value));
}

void FromName(const StringArg* name, ColorRec* out) {
    Call call = enter(kColor, "call_000_FromName", name, first_word(out));
    if (call.raised || name->length < 0) return;
    std::string text = to_utf8(name);
    for (std::int32_t i = 0; i < kNamedCount; ++i) {
        // Case is ignored, so "red" and "RED" both find Red. The index is a position in the list,
        // not a KnownColor value, and needs no conversion before known(). A name without a match
        // leaves out unwritten.
        if (strcasecmp(kNamed[i].name, text.c_str()) == 0) {
            *out = known(i);
            return;
        }
    }
}

void rgb_unit(const ColorRec* c, double* r, double* g, double* b) {
    *r = c->r / 255.0;
    *g = c->g / 255.0;
    *b = c->b / 255.0;
}

float GetBrightness(const ColorRec* c) {
    Call call = enter(kColor, "call_000_GetBrightness", first_word(c));
    if (call.raised) return 0;
    double r, g, b;
    rgb_unit(c, &r, &g, &b);
    // The mean of the largest and smallest channel, the lightness of the HSL model: pure red gives
    // (1 + 0) / 2 = 0.5. Alpha plays no part.
    return static_cast<float>((std::max({r, g, b}) + std::min({r, g, b})) / 2);
}

float GetSaturation(const ColorRec* c) {
    Call call = enter(kColor, "call_000_GetSaturation", first_word(c));
    if (call.raised) return 0;
    double r, g, b;
    rgb_unit(c, &r, &g, &b);
    double high = std::max({r, g, b}), low = std::min({r, g, b});
    // Greys have no saturation, and leaving here also keeps the divisors below from being zero:
    // high + low is 0 for black, 2 - high - low is 0 for white.
    if (high == low) return 0;
    double lightness = (high + low) / 2;
    return static_cast<float>(lightness <= 0.5 ? (high - low) / (high + low) : (high - low) / (2 - high - low));
}

float GetHue(const ColorRec* c) {
    Call call = enter(kColor, "call_000_GetHue", first_word(c));
    if (call.raised) return 0;
    double r, g, b;
    rgb_unit(c, &r, &g, &b);
    double high = std::max({r, g, b}), low = std::min({r, g, b});
    if (high == low) return 0;
    double delta = high - low, hue;
    // The largest channel picks the sector of the colour circle: red is centred on 0, green on 2
    // and blue on 4, in steps of 60 degrees. The other two channels move the hue by at most one
    // step either way. Pure blue gives 4 * 60 = 240.
    if (r == high) hue = (g - b) / delta;
    else if (g == high) hue = 2 + (b - r) / delta;
    else hue = 4 + (r - g) / delta;
    hue *= 60;
    // Only the red sector can fall below zero: channels 255, 0 and 51 give -0.2 * 60 = -12, which
    // becomes 348.
    if (hue < 0) hue += 360;
    return static_cast<float>(hue);
}

std::int32_t ToArgb(const ColorRec* c) {
    Call call = enter(kColor, "call_000_ToArgb", first_word(c));
    if (call.raised) return 0;
    return call.result_or<std::int32_t>(to_argb(*c));
}

std::int32_t ToKnownColor(const ColorRec* c) {
    Call call = enter(kColor, "call_000_ToKnownColor", first_word(c));
    if (call.raised) return 0;
    return known_value(*c);
}

bool IsKnownColor(const ColorRec* c) {
    Call call = enter(kColor, "get_IsKnownColor", first_word(c));
    return !call.raised && is_known(*c);
}

bool IsEmpty(const ColorRec* c) {
    Call call = enter(kColor, "get_IsEmpty", first_word(c));
    return !call.raised && c->state == 1;
}

bool IsNamedColor(const ColorRec* c) {
    Call call = enter(kColor, "get_IsNamedColor", first_word(c));
    return !call.raised && is_known(*c);
}

// No system colour is made here.
bool IsSystemColor(const ColorRec* c) {
    Call call = enter(kColor, "get_IsSystemColor", first_word(c));
    (void)call;
    return false;
}

PyObj Name(const ColorRec* c) {
    Call call = enter(kColor, "get_Name", first_word(c));
    if (call.raised) return nullptr;
    std::int32_t value = known_value(*c);
    // A known state does not prove that the value is in this list: system colours carry the same
    // mark with values such as 5 or 168. Those fall through to the hex form below.
    if (value >= kFirstNamed && value < kFirstNamed + kNamedCount) {
        return build_str(kNamed[index_of_known_color(value)].name);
    }
    if (c->state == 1) return build_str("0");
    // Room for eight digits and the closing zero. Leading zeros are kept, so alpha 0 with channels
    // 1, 2 and 3 gives "00010203".
    char hex[9];
    std::snprintf(hex, sizeof(hex), "%08x", static_cast<std::uint32_t>(to_argb(*c)));
    return build_str(hex);
}

// One getter per named colour: "getsa_<Name>".
template <int Index>
void NamedGetter(ColorRec* out) {
    static const std::string method = std::string("getsa_") + kNamed[Index].name;
    Call call = enter(kColor, method.c_str(), first_word(out));
    if (call.raised) return;
    *out = known(Index);
}

using ColorCasts = ValueCasts<ColorRec, &kColor, &kColorName>;

// The number in a member name tells overloads apart, so each FromArgb entry must stay tied to its
// own parameter list. The casts to void* drop the signatures, and the compiler cannot notice a
// function that differs from what its caller expects.
const MemberTable color_members{
    {kColor, "call_000_FromArgb", reinterpret_cast<void*>(&FromArgb0)},
    {kColor, "call_001_FromArgb", reinterpret_cast<void*>(&FromArgb1)},
    {kColor, "call_002_FromArgb", reinterpret_cast<void*>(&FromArgb2)},
    {kColor, "call_003_FromArgb", reinterpret_cast<void*>(&FromArgb3)},
    {kColor, "call_000_FromKnownColor", reinterpret_cast<void*>(&FromKnownColor)},
    {kColor, "call_000_FromName", reinterpret_cast<void*>(&FromName)},
    {kColor, "call_000_GetBrightness", reinterpret_cast<void*>(&GetBrightness)},
    {kColor, "call_000_GetHue", reinterpret_cast<void*>(&GetHue)},
    {kColor, "call_000_GetSaturation", reinterpret_cast<void*>(&GetSaturation)},
    {kColor, "call_000_ToArgb", reinterpret_cast<void*>(&ToArgb)},
    {kColor, "call_000_ToKnownColor", reinterpret_cast<void*>(&ToKnownColor)},
    {kColor, "get_IsKnownColor", reinterpret_cast<void*>(&IsKnownColor)},
    {kColor, "get_IsEmpty", reinterpret_cast<void*>(&IsEmpty)},
    {kColor, "get_IsNamedColor", reinterpret_cast<void*>(&IsNamedColor)},
    {kColor, "get_IsSystemColor", reinterpret_cast<void*>(&IsSystemColor)},
    {kColor, "get_Name", reinterpret_cast<void*>(&Name)},
    CANVIX_VALUE_CASTS(kColor, ColorCasts),
};

template <int... Index>
void register_named(std::integer_sequence<int, Index...>) {
    // Static and declared before the table, because the rows point into these strings through
    // c_str(). All the packs expand in the same order, so methods[Index] belongs to
    // NamedGetter<Index>.
    static const std::string methods[] = {(std::string("getsa_") + kNamed[Index].name)...};
    static const MemberTable table{{kColor, methods[Index].c_str(), reinterpret_cast<void*>(&NamedGetter<Index>)}...};
    (void)table;
}

// Runs the registration while the globals are initialised; the comma operator turns the void call
// into a value that can initialise a variable. The sequence 0..140 makes one getter for each row
// of the list.
const bool named_registered = (register_named(std::make_integer_sequence<int, kNamedCount>{}), true);

}  // namespace
}  // namespace tovrin_standin::canvix
