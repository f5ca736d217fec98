/*
 * Turns metafile records into calls on a device context. BeginPlay saves the context and empties
 * the object table, PlayRecord carries out one record at a time, and EndPlay puts the caller's
 * state back, so the two must be paired around a picture. Create records fill the table, and
 * select and delete records refer to it by slot number. A drawing or state record too short for
 * its fields is skipped.
 */
#include "regwizard/print/WmfPlayer.h"

namespace pelreg::print {
namespace {

// Keeps the three colour bytes and drops the top one. A missing field reads as black, so callers
// check for it first.
gdi::Colour ColourAt(const wmf::RecordView& r, size_t offset) { return r.U32(offset).value_or(0) & 0xFFFFFF; }

} // namespace

std::string FontFaceOf(const wmf::RecordView& record) {
    const auto bytes = record.Bytes();
    std::string face;
    // The name ends at a zero byte, after 32 bytes or at the record's end, whichever comes first;
    // a record of 24 bytes or fewer gives an empty name.
    for (size_t i = 24; i < bytes.size() && i < 24 + 32 && bytes[i] != 0; ++i)
        face.push_back(static_cast<char>(bytes[i]));
    return face;
}

void GdiRecordTarget::BeginPlay(uint16_t objectCount) {
    // The table's size is fixed for the whole picture; AddObject does not grow it.
    objects_.assign(objectCount, std::monostate{});
    saved_ = dc_.SaveDC();
}

void GdiRecordTarget::EndPlay() {
    objects_.clear();
    // Objects selected by the picture go with it: the caller's pen, brush and font come back.
    dc_.RestoreDC(saved_);
}

void GdiRecordTarget::ForceMonochrome() {
    // Keeps the pen's style and width and leaves the brush alone. Colour and pen records played
    // afterwards still replace these settings.
    gdi::Pen pen = dc_.CurrentPen();
    pen.colour = gdi::Rgb(0, 0, 0);
    dc_.SelectPen(pen);
    dc_.SetTextColour(gdi::Rgb(0, 0, 0));
    dc_.SetBackgroundColour(gdi::Rgb(255, 255, 255));
}

void GdiRecordTarget::AddObject(Object object) {
    // A full table drops the object, as the system did when a picture created more than it declared.
    for (Object& slot : objects_) {
        // The lowest free slot is taken, because pictures number their objects that way: after
        // creating 0 and 1 and deleting 0, the next object becomes 0.
        if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(object);
            return;
        }
    }
}

bool GdiRecordTarget::Point2(const wmf::RecordView& r, size_t offset, int& first, int& second) const {
    auto a = r.S16(offset);
    auto b = r.S16(offset + 2);
    if (!a || !b)
        return false;
    // The outputs are written only when both values could be read.
    first = *a;
    second = *b;
    return true;
}

void GdiRecordTarget::PlayRecord(const wmf::RecordView& r) {
    int a = 0;
    int b = 0;
    switch (r.Function()) {
    case wmf::kEof: return;
    case wmf::kSetWindowOrg:
        // Metafile records store y before x, so here and below a is the vertical value and b the
        // horizontal one.
        if (Point2(r, 6, a, b))
            dc_.SetWindowOrigin(b, a);
        return;
    case wmf::kSetWindowExt:
        if (Point2(r, 6, a, b))
            dc_.SetWindowExtent(b, a);
        return;
    case wmf::kSetMapMode: return; // the caller chose the mapping
    case wmf::kSetBkMode:
        if (auto mode = r.U16(6))
            dc_.SetBackgroundMode(*mode == 1 ? gdi::BackgroundMode::Transparent : gdi::BackgroundMode::Opaque);
        return;
    case wmf::kSetTextAlign:
        if (auto align = r.U16(6))
            dc_.SetTextAlign(*align);
        return;
    case wmf::kSetTextColor:
        if (r.U32(6))
            dc_.SetTextColour(ColourAt(r, 6));
        return;
    case wmf::kSetBkColor:
        if (r.U32(6))
            dc_.SetBackgroundColour(ColourAt(r, 6));
        return;
    case wmf::kCreatePenIndirect: {
        auto style = r.U16(6);
        auto width = r.S16(8);
        // The width is a pair of 16-bit values at 8 and 10, of which only the first is used, so
        // the colour starts at 12. A short record still fills its slot with a default pen.
        if (!style || !width || !r.U32(12))
            return AddObject(gdi::Pen{});
        gdi::Pen pen;
        // The low four bits hold the line style; dashed and dotted styles are drawn solid.
        pen.style = (*style & 0xF) == 5 ? gdi::PenStyle::Null
                    : (*style & 0xF) == 6 ? gdi::PenStyle::InsideFrame
                                          : gdi::PenStyle::Solid;
        pen.width = std::max<int>(*width, 0);
        pen.colour = ColourAt(r, 12);
        return AddObject(pen);
    }
    case wmf::kCreateBrushIndirect: {
        auto style = r.U16(6);
        if (!style || !r.U32(8))
            return AddObject(gdi::Brush{});
        gdi::Brush brush;
        // Style 1 is the hollow brush; other styles, hatched ones included, become a plain fill.
        brush.isNull = *style == 1;
        brush.colour = ColourAt(r, 8);
        return AddObject(brush);
    }
    case wmf::kCreateFontIndirect: {
        // Every create takes a slot, even a malformed one, so later object numbers stay right.
        gdi::Font font;
        font.height = r.S16(6).value_or(0);
        font.weight = r.U16(14).value_or(gdi::kWeightNormal);
        const auto bytes = r.Bytes();
        font.italic = bytes.size() > 16 && bytes[16] != 0;
        font.underline = bytes.size() > 17 && bytes[17] != 0;
        font.face = FontFaceOf(r);
        return AddObject(font);
    }
    case wmf::kSelectObject: {
        auto index = r.U16(6);
        // A number outside the table, or a slot that is empty, leaves the current selection as it
        // is.
        if (!index || *index >= objects_.size())
            return;
        const Object& object = objects_[*index];
        if (auto* pen = std::get_if<gdi::Pen>(&object))
            dc_.SelectPen(*pen);
        else if (auto* brush = std::get_if<gdi::Brush>(&object))
            dc_.SelectBrush(*brush);
        else if (auto* font = std::get_if<gdi::Font>(&object))
            dc_.SelectFont(*font);
        return;
    }
    case wmf::kDeleteObject: {
        auto index = r.U16(6);
        // Emptying the slot frees its number for the next create record.
        if (index && *index < objects_.size())
            objects_[*index] = std::monostate{};
        return;
    }
    case wmf::kMoveTo:
        if (Point2(r, 6, a, b))
            dc_.MoveTo(b, a);
        return;
    case wmf::kLineTo:
        if (Point2(r, 6, a, b))
            dc_.LineTo(b, a);
        return;
    case wmf::kRectangle:
    case wmf::kEllipse: {
        int bottom = 0;
        int right = 0;
        int top = 0;
        int left = 0;
        // The corners are stored in reverse: bottom, right, top, left.
        if (!Point2(r, 6, bottom, right) || !Point2(r, 10, top, left))
            return;
        if (r.Function() == wmf::kRectangle)
            dc_.Rectangle({left, top, right, bottom});
        else
            dc_.Ellipse({left, top, right, bottom});
        return;
    }
    case wmf::kPolygon: {
        auto count = r.U16(6);
        // This check is what makes the unchecked reads in the loop valid: 3 points need 20 bytes.
        if (!count || r.Size() < 8 + static_cast<size_t>(*count) * 4)
            return;
        std::vector<gdi::Point> points;
        for (size_t i = 0; i < *count; ++i)
            points.push_back({*r.S16(8 + i * 4), *r.S16(10 + i * 4)});
        dc_.Polygon(points);
        return;
    }
    case wmf::kTextOut: {
        auto count = r.U16(6);
        if (!count)
            return;
        const size_t padded = (static_cast<size_t>(*count) + 1) & ~size_t{1};
        // The position follows the padded string: 3 characters take 4 bytes, so y is at 12 and x
        // at 14. Reading it also shows that the string before it lies inside the record.
        if (!Point2(r, 8 + padded, a, b))
            return;
        const auto bytes = r.Bytes();
        dc_.TextOut(b, a, std::string_view(reinterpret_cast<const char*>(bytes.data()) + 8, *count));
        return;
    }
    default: return; // a kind of record the form never draws
    }
}

} // namespace pelreg::print
