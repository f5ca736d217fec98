// The metafile reader on arbitrary bytes: headers, the record walk and every record's accessors.
#include "regwizard/print/wmf/Wmf.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    pelreg::wmf::PlaceableHeader placeable;
    pelreg::wmf::MetaHeader meta;
    (void)pelreg::wmf::ParseHeaders(bytes, &placeable, &meta);
    pelreg::wmf::Metafile metafile;
    if (pelreg::wmf::ParseMetafile(bytes, metafile))
        return 0;
    // The reads land in a volatile so they are not optimised away; a fuzz target always answers 0.
    volatile unsigned sum = 0;
    for (size_t i = 0; i < metafile.records.size(); ++i) {
        const auto record = metafile.Record(i);
        for (size_t offset = 0; offset < record.Size() + 4; offset += 2)
            sum = sum + record.U16(offset).value_or(0) + record.U32(offset).value_or(0);
    }
    return 0;
}
