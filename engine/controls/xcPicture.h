#pragma once
// A picture: one image cut shown at a position; its size is the cut's.
#include "engine/controls/xcElement.h"

class xcPicture : public xcElement {
public:
    static constexpr int32_t kType = 17;
    static constexpr int32_t kRecordSize = 20;

    xcPicture() { type_ = kType; }
    void xDraw() override;
    xcReadResult xRead(xcResStream& stream) override;
    int32_t xCutId() const { return cutId_; }

private:
    int32_t cutId_ = 0;
};
