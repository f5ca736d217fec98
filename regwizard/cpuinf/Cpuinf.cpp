// libcpuinf32.so: processor type from the CPUID family and a measured clock speed.
#include "regwizard/HelperLibraries.h"
#include "regwizard/ProcessorFamily.h"

#include <cstdint>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define PELREG_HAVE_CPUID 1
#endif

namespace {

uint64_t NowMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// A short busy interval against the monotonic clock: the time-stamp counter runs at the nominal
// clock on every processor that has an invariant one.
constexpr uint64_t kMeasureMicroseconds = 10000;

} // namespace

extern "C" {

__attribute__((visibility("default"))) uint16_t wincpuid(void) {
#ifdef PELREG_HAVE_CPUID
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return 4;  // no CPUID leaf 1: a processor older than the Pentium line
    return static_cast<uint16_t>(pelreg::ProcessorTypeForFamily(pelreg::X86FamilyFromSignature(eax)));
#else
    return pelreg::kUnknownProcessorAnswer;
#endif
}

__attribute__((visibility("default"))) CpuSpeedRecord cpuspeed(int32_t) {
    CpuSpeedRecord record{};
#ifdef PELREG_HAVE_CPUID
    const uint64_t startTime = NowMicroseconds();
    const uint64_t startCycles = __rdtsc();
    uint64_t elapsed = 0;
    do {
        elapsed = NowMicroseconds() - startTime;
    } while (elapsed < kMeasureMicroseconds);
    const uint64_t cycles = __rdtsc() - startCycles;
    record.cycles = static_cast<uint32_t>(cycles);
    record.microseconds = static_cast<uint32_t>(elapsed);
    record.rawMhz = static_cast<uint32_t>(cycles / elapsed);
    record.normalisedMhz = static_cast<uint32_t>((cycles + elapsed / 2) / elapsed);
#endif
    return record;
}

} // extern "C"
