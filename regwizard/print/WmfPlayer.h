#pragma once
// Plays metafile records into the wizard's drawing layer: the object table the records create,
// select and delete, and the drawing records the form's templates use. Records that carry too few
// parameters for their kind are skipped; object numbers outside the table are ignored.
#include "regwizard/gdi/Gdi.h"
#include "regwizard/print/wmf/Wmf.h"

#include <variant>

namespace pelreg::print {

class GdiRecordTarget final : public wmf::RecordTarget {
public:
    explicit GdiRecordTarget(gdi::DeviceContext& dc) : dc_(dc) {}
    gdi::DeviceContext& Dc() { return dc_; }

    void BeginPlay(uint16_t objectCount) override;
    void PlayRecord(const wmf::RecordView& record) override;
    void ForceMonochrome() override;
    void EndPlay() override;

private:
    using Object = std::variant<std::monostate, gdi::Pen, gdi::Brush, gdi::Font>;
    void AddObject(Object object);
    bool Point2(const wmf::RecordView& r, size_t offset, int& first, int& second) const;

    gdi::DeviceContext& dc_;
    std::vector<Object> objects_;
    int saved_ = 0;
};

// The face name of a create-font record: at most 32 bytes from offset 24, up to the first zero
// and never past the record's end; empty when the record is too short to hold one.
std::string FontFaceOf(const wmf::RecordView& record);

} // namespace pelreg::print
