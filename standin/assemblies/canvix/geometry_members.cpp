// The managed side of System.Drawing.Point, PointF, Size, SizeF, Rectangle
// and RectangleF. Integer arithmetic wraps as unchecked managed arithmetic
// does; the float members compute in 32-bit floats, as the managed types'
// fields are. The instance members that move or resize a value (Offset,
// Inflate, Intersect) update the record they are given, as a managed
// instance method updates the structure it runs on.
#include "value_records.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tovrin_standin::canvix {
namespace {

// These six are the wrapper names that enter and the member tables use; the six after them are the
// managed type names for ValueCasts. They are named pointers because templates here take their
// addresses, which a string literal does not allow.
const char* const kPoint = "WrpNs_System.WrpNs_Drawing.WrpCs_Point_DC6A195F";
const char* const kPointF = "WrpNs_System.WrpNs_Drawing.WrpCs_PointF_2A1D6ECF";
const char* const kSize = "WrpNs_System.WrpNs_Drawing.WrpCs_Size_CD3898A9";
const char* const kSizeF = "WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_036F772D";
const char* const kRect = "WrpNs_System.WrpNs_Drawing.WrpCs_Rectangl_D94E3781";
const char* const kRectF = "WrpNs_System.WrpNs_Drawing.WrpCs_Rectangl_37056592";
const char* const kPointName = "System.Drawing.Point";
const char* const kPointFName = "System.Drawing.PointF";
const char* const kSizeName = "System.Drawing.Size";
const char* const kSizeFName = "System.Drawing.SizeF";
const char* const kRectName = "System.Drawing.Rectangle";
const char* const kRectFName = "System.Drawing.RectangleF";

// Adds as unsigned, where overflow wraps by definition, while signed overflow is undefined in C++:
// 2147483647 + 1 gives -2147483648.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
// Managed single arithmetic.
double fadd(double a, double b) { return static_cast<float>(static_cast<float>(a) + static_cast<float>(b)); }
// Each operand is rounded to float before the operation and the result once more: 16777217 - 1
// gives 16777215, because 16777217 first becomes 16777216. The return type is double again to
// match the record fields, which lets RectMembers declare an edge from a field and one from a sum
// in a single auto.
double fsub(double a, double b) { return static_cast<float>(static_cast<float>(a) - static_cast<float>(b)); }

// Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. C++ defines the cast only for
// results that fit in 32 bits.
std::int32_t to_int(double value) { return static_cast<std::int32_t>(value); }
// Rounding to nearest, ties to even, as the managed default is.
std::int32_t round_even(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }
std::int32_t ceil_int(double v) { return to_int(std::ceil(v)); }

// A floating record's fields in order, for the call log and the conversions below.
auto fields(const PointFRec& v) { return std::make_tuple(v.x, v.y); }
// The order must stay that of the integer record's members, since from_floats fills the result by
// position.
auto fields(const SizeFRec& v) { return std::make_tuple(v.width, v.height); }
auto fields(const RectFRec& v) { return std::make_tuple(v.x, v.y, v.width, v.height); }

// Ceiling, Truncate and Round of Point, Size and Rectangle: the integer
// record from the floating one, every field through Convert.
template <std::int32_t (*Convert)(double), class F, class I>
void from_floats(const char* wrapper, const char* method, const F* v, I* out) {
    // The number of fields differs between records, two or four, so the arguments of enter are
    // gathered in a tuple and unpacked by std::apply. This lets one template serve points, sizes
    // and rectangles.
    auto logged = std::tuple_cat(std::make_tuple(wrapper, method), fields(*v), std::make_tuple(first_word(out)));
    if (std::apply([](const auto&... args) { return enter(args...); }, logged).raised) return;
    *out = std::apply([](auto... field) { return I{Convert(field)...}; }, fields(*v));
}

// A two-field record's fields in order.
auto both(const PointRec& v) { return std::make_tuple(v.x, v.y); }
// These overloads hide whether a record calls its fields x and y or width and height, which is
// what lets combine add a size to a point.
auto both(const PointFRec& v) { return std::make_tuple(v.x, v.y); }
auto both(const SizeRec& v) { return std::make_tuple(v.width, v.height); }
auto both(const SizeFRec& v) { return std::make_tuple(v.width, v.height); }

// Add and Subtract of points and sizes: a point moved by a size, or two sizes
// combined, field by field through Op.
template <class A, class B, class Out, class Op>
void combine(const char* wrapper, const char* method, const A* a, const B* b, Out* out, Op op) {
    // The fields are copied out before anything is written, so out may be the same record as a or
    // b. Op decides the arithmetic: the wrapping integer functions for Point and Size, the float
    // ones for PointF and SizeF.
    auto [a1, a2] = both(*a);
    auto [b1, b2] = both(*b);
    if (enter(wrapper, method, a1, a2, b1, b2, first_word(out)).raised) return;
    *out = Out{op(a1, b1), op(a2, b2)};
}

// ---- Point ---------------------------------------------------------------------------

void Point_Offset0(PointRec* p, std::int32_t dx, std::int32_t dy) {
    // Both Offset overloads log the position before the move, and a raised call leaves the point
    // where it was.
    if (enter(kPoint, "call_000_Offset", p->x, p->y, dx, dy).raised) return;
    *p = PointRec{wrap_add(p->x, dx), wrap_add(p->y, dy)};
}
void Point_Offset1(PointRec* p, const PointRec* q) {
    if (enter(kPoint, "call_001_Offset", p->x, p->y, q->x, q->y).raised) return;
    *p = PointRec{wrap_add(p->x, q->x), wrap_add(p->y, q->y)};
}
void Point_Add(const PointRec* p, const SizeRec* s, PointRec* out) {
    combine(kPoint, "call_000_Add", p, s, out, &wrap_add);
}
void Point_Subtract(const PointRec* p, const SizeRec* s, PointRec* out) {
    combine(kPoint, "call_000_Subtract", p, s, out, &wrap_sub);
}
// The three conversions differ only in the function given to from_floats. For (2.5, -2.5) Ceiling
// gives (3, -2), while Truncate and Round both give (2, -2), Round because a tie goes to the even
// number.
void Point_Ceiling(const PointFRec* v, PointRec* out) { from_floats<&ceil_int>(kPoint, "call_000_Ceiling", v, out); }
void Point_Truncate(const PointFRec* v, PointRec* out) { from_floats<&to_int>(kPoint, "call_000_Truncate", v, out); }
void Point_Round(const PointFRec* v, PointRec* out) { from_floats<&round_even>(kPoint, "call_000_Round", v, out); }
bool Point_IsEmpty(const PointRec* p) {
    Call call = enter(kPoint, "get_IsEmpty", p->x, p->y);
    return !call.raised && call.result_or<bool>(p->x == 0 && p->y == 0);
}

using PointCasts = ValueCasts<PointRec, &kPoint, &kPointName>;

// Ties each wrapper and member name to a function. For Offset, number 000 takes two integers and
// 001 a point. The signatures are lost in the casts to void*, so a swapped pair would still
// compile.
const MemberTable point_members{
    {kPoint, "call_000_Offset", reinterpret_cast<void*>(&Point_Offset0)},
    {kPoint, "call_001_Offset", reinterpret_cast<void*>(&Point_Offset1)},
    {kPoint, "call_000_Add", reinterpret_cast<void*>(&Point_Add)},
    {kPoint, "call_000_Subtract", reinterpret_cast<void*>(&Point_Subtract)},
    {kPoint, "call_000_Ceiling", reinterpret_cast<void*>(&Point_Ceiling)},
    {kPoint, "call_000_Truncate", reinterpret_cast<void*>(&Point_Truncate)},
    {kPoint, "call_000_Round", reinterpret_cast<void*>(&Point_Round)},
    {kPoint, "get_IsEmpty", reinterpret_cast<void*>(&Point_IsEmpty)},
    {kPoint, "btp_CastFrom", reinterpret_cast<void*>(&PointCasts::CastFrom)},
    CANVIX_VALUE_CASTS(kPoint, PointCasts),
};

// ---- PointF --------------------------------------------------------------------------

void PointF_Add0(const PointFRec* p, const SizeRec* s, PointFRec* out) {
    // The integer width and height widen to double without loss and are rounded only inside fadd,
    // so a width of 16777217 counts as 16777216.
    combine(kPointF, "call_000_Add", p, s, out, &fadd);
}
void PointF_Add1(const PointFRec* p, const SizeFRec* s, PointFRec* out) {
    combine(kPointF, "call_001_Add", p, s, out, &fadd);
}
void PointF_Subtract0(const PointFRec* p, const SizeRec* s, PointFRec* out) {
    combine(kPointF, "call_000_Subtract", p, s, out, &fsub);
}
void PointF_Subtract1(const PointFRec* p, const SizeFRec* s, PointFRec* out) {
    combine(kPointF, "call_001_Subtract", p, s, out, &fsub);
}
bool PointF_IsEmpty(const PointFRec* p) {
    Call call = enter(kPointF, "get_IsEmpty", p->x, p->y);
    // Negative zero compares equal to 0 and counts as empty; a NaN field does not.
    return !call.raised && p->x == 0 && p->y == 0;
}

using PointFCasts = ValueCasts<PointFRec, &kPointF, &kPointFName>;

const MemberTable pointf_members{
    {kPointF, "call_000_Add", reinterpret_cast<void*>(&PointF_Add0)},
    {kPointF, "call_001_Add", reinterpret_cast<void*>(&PointF_Add1)},
    {kPointF, "call_000_Subtract", reinterpret_cast<void*>(&PointF_Subtract0)},
    {kPointF, "call_001_Subtract", reinterpret_cast<void*>(&PointF_Subtract1)},
    {kPointF, "get_IsEmpty", reinterpret_cast<void*>(&PointF_IsEmpty)},
    CANVIX_VALUE_CASTS(kPointF, PointFCasts),
};

// ---- Size ----------------------------------------------------------------------------

void Size_Add(const SizeRec* a, const SizeRec* b, SizeRec* out) {
    // With two sizes in and one out, the same combine does the work, and a sum beyond 32 bits
    // wraps instead of saturating.
    combine(kSize, "call_000_Add", a, b, out, &wrap_add);
}
void Size_Subtract(const SizeRec* a, const SizeRec* b, SizeRec* out) {
    combine(kSize, "call_000_Subtract", a, b, out, &wrap_sub);
}
void Size_Ceiling(const SizeFRec* v, SizeRec* out) { from_floats<&ceil_int>(kSize, "call_000_Ceiling", v, out); }
void Size_Truncate(const SizeFRec* v, SizeRec* out) { from_floats<&to_int>(kSize, "call_000_Truncate", v, out); }
void Size_Round(const SizeFRec* v, SizeRec* out) { from_floats<&round_even>(kSize, "call_000_Round", v, out); }
bool Size_IsEmpty(const SizeRec* s) {
    Call call = enter(kSize, "get_IsEmpty", s->width, s->height);
    return !call.raised && s->width == 0 && s->height == 0;
}

using SizeCasts = ValueCasts<SizeRec, &kSize, &kSizeName>;

const MemberTable size_members{
    {kSize, "call_000_Add", reinterpret_cast<void*>(&Size_Add)},
    {kSize, "call_000_Ceiling", reinterpret_cast<void*>(&Size_Ceiling)},
    {kSize, "call_000_Subtract", reinterpret_cast<void*>(&Size_Subtract)},
    {kSize, "call_000_Truncate", reinterpret_cast<void*>(&Size_Truncate)},
    {kSize, "call_000_Round", reinterpret_cast<void*>(&Size_Round)},
    {kSize, "get_IsEmpty", reinterpret_cast<void*>(&Size_IsEmpty)},
    {kSize, "btp_CastFrom", reinterpret_cast<void*>(&SizeCasts::CastFrom)},
    CANVIX_VALUE_CASTS(kSize, SizeCasts),
};

// ---- SizeF ---------------------------------------------------------------------------

void SizeF_Add(const SizeFRec* a, const SizeFRec* b, SizeFRec* out) {
    combine(kSizeF, "call_000_Add", a, b, out, &fadd);
}
void SizeF_Subtract(const SizeFRec* a, const SizeFRec* b, SizeFRec* out) {
    combine(kSizeF, "call_000_Subtract", a, b, out, &fsub);
}
void SizeF_ToPointF(const SizeFRec* s, PointFRec* out) {
    if (enter(kSizeF, "call_000_ToPointF", s->width, s->height, first_word(out)).raised) return;
    *out = PointFRec{s->width, s->height};
}
void SizeF_ToSize(const SizeFRec* s, SizeRec* out) {
    // Truncates as Size_Truncate does, so (3.9, -3.9) becomes (3, -3).
    if (enter(kSizeF, "call_000_ToSize", s->width, s->height, first_word(out)).raised) return;
    *out = SizeRec{to_int(s->width), to_int(s->height)};
}
bool SizeF_IsEmpty(const SizeFRec* s) {
    Call call = enter(kSizeF, "get_IsEmpty", s->width, s->height);
    return !call.raised && s->width == 0 && s->height == 0;
}

using SizeFCasts = ValueCasts<SizeFRec, &kSizeF, &kSizeFName>;

const MemberTable sizef_members{
    {kSizeF, "call_000_Add", reinterpret_cast<void*>(&SizeF_Add)},
    {kSizeF, "call_000_Subtract", reinterpret_cast<void*>(&SizeF_Subtract)},
    {kSizeF, "call_000_ToPointF", reinterpret_cast<void*>(&SizeF_ToPointF)},
    {kSizeF, "call_000_ToSize", reinterpret_cast<void*>(&SizeF_ToSize)},
    {kSizeF, "get_IsEmpty", reinterpret_cast<void*>(&SizeF_IsEmpty)},
    {kSizeF, "btp_CastFrom", reinterpret_cast<void*>(&SizeFCasts::CastFrom)},
    CANVIX_VALUE_CASTS(kSizeF, SizeFCasts),
};

// ---- Rectangle and RectangleF: one body over the scalar arithmetic -------------------

struct IntMath {
    using Scalar = std::int32_t;
    // Scalar is both operand and result here, so sums stay 32-bit integers and wrap.
    static Scalar add(Scalar a, Scalar b) { return wrap_add(a, b); }
    static Scalar sub(Scalar a, Scalar b) { return wrap_sub(a, b); }
};
// Scalar is the type of a loose argument, float, while the sums are doubles that hold a float
// value, the form in which the records keep their fields.
struct FloatMath {
    using Scalar = float;
    static double add(double a, double b) { return fadd(a, b); }
    static double sub(double a, double b) { return fsub(a, b); }
};

// One body for both rectangle types. R, P and S are the rectangle, point and size records, M
// supplies the arithmetic, and Wrapper points to the name constant that is logged. N is the type
// of the loose coordinates and thus part of the signatures the member table exposes. Members
// without an out parameter that take a non-const R change the rectangle in place.
template <class R, class P, class S, class M, const char* const* Wrapper>
struct RectMembers {
    using N = typename M::Scalar;

    // The far edges are computed through M on each use, not stored. For integers they wrap: x
    // 2147483647 with width 1 has its right edge at -2147483648.
    static auto right(const R& r) { return M::add(r.x, r.width); }
    static auto bottom(const R& r) { return M::add(r.y, r.height); }

    // The left and top edges belong to the rectangle, the right and bottom ones do not: (0, 0, 10,
    // 10) contains (0, 0) but not (10, 5). Taking doubles serves both types, as every 32-bit
    // integer and every float fits one exactly.
    static bool contains_point(const R& r, double x, double y) {
        return r.x <= x && x < right(r) && r.y <= y && y < bottom(r);
    }

    static bool Contains0(const R* r, N x, N y) {
        // The coordinates are logged as doubles for both rectangle types, whatever N is.
        Call call = enter(*Wrapper, "call_000_Contains", first_word(r), static_cast<double>(x), static_cast<double>(y));
        return !call.raised && contains_point(*r, x, y);
    }
    static bool Contains1(const R* r, const P* p) {
        Call call = enter(*Wrapper, "call_001_Contains", first_word(r), static_cast<double>(p->x),
                          static_cast<double>(p->y));
        return !call.raised && contains_point(*r, p->x, p->y);
    }
    static bool Contains2(const R* r, const R* o) {
        Call call = enter(*Wrapper, "call_002_Contains", first_word(r), first_word(o));
        // Shared edges are allowed on all four sides, so a rectangle contains itself, unlike the
        // test for a point.
        return !call.raised && r->x <= o->x && right(*o) <= right(*r) && r->y <= o->y && bottom(*o) <= bottom(*r);
    }

    // Moves each edge outward by w or h, so the extent grows by twice the amount and the centre
    // stays: (10, 10, 20, 20) inflated by 5 and 5 becomes (5, 5, 30, 30). Negative amounts shrink
    // the rectangle, and nothing stops the extent from going below zero: width 4 with w = -5
    // becomes -6.
    static void inflate(R* r, N w, N h) {
        r->x = M::sub(r->x, w);
        r->y = M::sub(r->y, h);
        r->width = M::add(r->width, M::add(w, w));
        r->height = M::add(r->height, M::add(h, h));
    }
    static void Inflate0(R* r, N w, N h) {
        if (enter(*Wrapper, "call_000_Inflate", first_word(r), static_cast<double>(w), static_cast<double>(h)).raised)
            return;
        inflate(r, w, h);
    }
    static void Inflate1(R* r, const S* s) {
        if (enter(*Wrapper, "call_001_Inflate", first_word(r), static_cast<double>(s->width),
                  static_cast<double>(s->height)).raised)
            return;
        // The cast to N turns a SizeF field from double back to float, the type that inflate
        // takes; for integers it changes nothing.
        inflate(r, static_cast<N>(s->width), static_cast<N>(s->height));
    }
    static void Inflate2(const R* r, N x, N y, R* out) {
        if (enter(*Wrapper, "call_002_Inflate", first_word(r), static_cast<double>(x), static_cast<double>(y),
                  first_word(out)).raised)
            return;
        *out = *r;
        // Works on the copy made just above, so the rectangle behind r stays as it was, unlike in
        // the two overloads before.
        inflate(out, x, y);
    }

    // The overlap of two rectangles, or the empty rectangle.
    static R intersection(const R& a, const R& b) {
        auto x1 = std::max(a.x, b.x), x2 = std::min(right(a), right(b));
        auto y1 = std::max(a.y, b.y), y2 = std::min(bottom(a), bottom(b));
        // The comparison allows equality, so rectangles that merely touch give a strip without
        // area: (0, 0, 10, 10) and (10, 0, 5, 10) have x1 = x2 = 10 and give (10, 0, 0, 10). Only
        // a real gap leads to the all-zero rectangle below.
        if (x2 >= x1 && y2 >= y1) return R{x1, y1, M::sub(x2, x1), M::sub(y2, y1)};
        return R{};
    }
    static void Intersect0(R* r, const R* o) {
        // The overlap is complete before r is overwritten, so o may be the same rectangle as r.
        if (enter(*Wrapper, "call_000_Intersect", first_word(r), first_word(o)).raised) return;
        *r = intersection(*r, *o);
    }
    static void Intersect1(const R* a, const R* b, R* out) {
        if (enter(*Wrapper, "call_001_Intersect", first_word(a), first_word(b), first_word(out)).raised) return;
        *out = intersection(*a, *b);
    }

    static void Offset0(R* r, const P* p) {
        // The numbering is the reverse of Point's: here 000 takes the point and 001 the two
        // coordinates. Only the position changes; width and height stay.
        if (enter(*Wrapper, "call_000_Offset", first_word(r), static_cast<double>(p->x), static_cast<double>(p->y))
                .raised)
            return;
        r->x = M::add(r->x, p->x);
        r->y = M::add(r->y, p->y);
    }
    static void Offset1(R* r, N x, N y) {
        if (enter(*Wrapper, "call_001_Offset", first_word(r), static_cast<double>(x), static_cast<double>(y)).raised)
            return;
        r->x = M::add(r->x, x);
        r->y = M::add(r->y, y);
    }
    // Turns edges into position and extent: (2, 3, 10, 8) gives x 2, y 3, width 8 and height 5.
    // The edges are not sorted, so a right edge left of l gives a negative width.
    static void FromLTRB(N l, N t, N r, N b, R* out) {
        if (enter(*Wrapper, "call_000_FromLTRB", static_cast<double>(l), static_cast<double>(t),
                  static_cast<double>(r), static_cast<double>(b), first_word(out)).raised)
            return;
        *out = R{l, t, M::sub(r, l), M::sub(b, t)};
    }
    static bool IntersectsWith(const R* a, const R* b) {
        Call call = enter(*Wrapper, "call_000_IntersectsWith", first_word(a), first_word(b));
        // The comparisons are strict, so rectangles that share only an edge do not count as
        // intersecting, although intersection still returns the zero-width strip for them.
        return !call.raised && b->x < right(*a) && a->x < right(*b) && b->y < bottom(*a) && a->y < bottom(*b);
    }
    static void Union(const R* a, const R* b, R* out) {
        if (enter(*Wrapper, "call_000_Union", first_word(a), first_word(b), first_word(out)).raised) return;
        // The smallest rectangle around both, from the outer edges. An all-zero rectangle gets no
        // special treatment and pulls the result to the origin: with (10, 10, 5, 5) it gives (0,
        // 0, 15, 15).
        auto x1 = std::min(a->x, b->x), x2 = std::max(right(*a), right(*b));
        auto y1 = std::min(a->y, b->y), y2 = std::max(bottom(*a), bottom(*b));
        *out = R{x1, y1, M::sub(x2, x1), M::sub(y2, y1)};
    }
    static bool IsEmpty(const R* r) {
        Call call = enter(*Wrapper, "get_IsEmpty", first_word(r));
        return !call.raised && r->x == 0 && r->y == 0 && r->width == 0 && r->height == 0;
    }
};

using Rect = RectMembers<RectRec, PointRec, SizeRec, IntMath, &kRect>;
using RectF = RectMembers<RectFRec, PointFRec, SizeFRec, FloatMath, &kRectF>;

// These conversions stand outside RectMembers because they exist only toward the integer
// rectangle. Position and extent are converted separately, so the right edge is not itself
// rounded: x 0.5 and width 1.0 give x 1 and width 1 under Ceiling.
void Rect_Ceiling(const RectFRec* v, RectRec* out) { from_floats<&ceil_int>(kRect, "call_000_Ceiling", v, out); }
void Rect_Truncate(const RectFRec* v, RectRec* out) { from_floats<&to_int>(kRect, "call_000_Truncate", v, out); }
void Rect_Round(const RectFRec* v, RectRec* out) { from_floats<&round_even>(kRect, "call_000_Round", v, out); }

// The rows that both rectangle tables share. The last row has no comma, so the table that uses the
// macro writes one after it. Members must be an alias without a comma in it, since the
// preprocessor would split a template argument list.
#define CANVIX_RECT_MEMBERS(Wrapper, Members)                                                   \
    {Wrapper, "call_000_Contains", reinterpret_cast<void*>(&Members::Contains0)},               \
        {Wrapper, "call_001_Contains", reinterpret_cast<void*>(&Members::Contains1)},           \
        {Wrapper, "call_002_Contains", reinterpret_cast<void*>(&Members::Contains2)},           \
        {Wrapper, "call_000_Inflate", reinterpret_cast<void*>(&Members::Inflate0)},             \
        {Wrapper, "call_001_Inflate", reinterpret_cast<void*>(&Members::Inflate1)},             \
        {Wrapper, "call_002_Inflate", reinterpret_cast<void*>(&Members::Inflate2)},             \
        {Wrapper, "call_000_Intersect", reinterpret_cast<void*>(&Members::Intersect0)},         \
        {Wrapper, "call_001_Intersect", reinterpret_cast<void*>(&Members::Intersect1)},         \
        {Wrapper, "call_000_Offset", reinterpret_cast<void*>(&Members::Offset0)},               \
        {Wrapper, "call_001_Offset", reinterpret_cast<void*>(&Members::Offset1)},               \
        {Wrapper, "call_000_FromLTRB", reinterpret_cast<void*>(&Members::FromLTRB)},            \
        {Wrapper, "call_000_IntersectsWith", reinterpret_cast<void*>(&Members::IntersectsWith)}, \
        {Wrapper, "call_000_Union", reinterpret_cast<void*>(&Members::Union)},                  \
        {Wrapper, "get_IsEmpty", reinterpret_cast<void*>(&Members::IsEmpty)}

using RectCasts = ValueCasts<RectRec, &kRect, &kRectName>;
using RectFCasts = ValueCasts<RectFRec, &kRectF, &kRectFName>;

// Adds the three conversions from RectangleF to the shared rows.
const MemberTable rect_members{
    CANVIX_RECT_MEMBERS(kRect, Rect),
    {kRect, "call_000_Ceiling", reinterpret_cast<void*>(&Rect_Ceiling)},
    {kRect, "call_000_Truncate", reinterpret_cast<void*>(&Rect_Truncate)},
    {kRect, "call_000_Round", reinterpret_cast<void*>(&Rect_Round)},
    CANVIX_VALUE_CASTS(kRect, RectCasts),
};

// The same shared rows with the float instantiation, so loose coordinates arrive here as floats
// instead of 32-bit integers.
const MemberTable rectf_members{
    CANVIX_RECT_MEMBERS(kRectF, RectF),
    CANVIX_VALUE_CASTS(kRectF, RectFCasts),
};

}  // namespace
}  // namespace tovrin_standin::canvix
