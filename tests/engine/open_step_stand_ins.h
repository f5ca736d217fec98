#pragma once
// Open steps whose parts a test's engine objects do not build: while this lives they succeed
// without doing anything, so that xOpen reaches the steps the test is about. The defaults (no
// loader: the step fails) come back when it goes.
#include "engine/window/xcVorn.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class OpenStepStandIns {
public:
    explicit OpenStepStandIns(std::initializer_list<int32_t> steps) : steps_(steps) {
        for (int32_t step : steps_) xcVorn::xSetOpenStep(step, &succeed);
    }
    ~OpenStepStandIns() {
        for (int32_t step : steps_) xcVorn::xSetOpenStep(step, nullptr);
    }
    OpenStepStandIns(const OpenStepStandIns&) = delete;
    OpenStepStandIns& operator=(const OpenStepStandIns&) = delete;

private:
    static int32_t succeed(xcVorn&, const char*) { return 0; }
    std::vector<int32_t> steps_;
};
