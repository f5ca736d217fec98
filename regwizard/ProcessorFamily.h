#pragma once
// The processor type of the System Information step: the generation of the x86 line the wizard's
// code string counts in (3 the 386, 4 the 486, 5 the Pentium class, 6 the P6 class), worked out
// from the family number that CPUID and /proc/cpuinfo report. Header only, so that the processor
// library, which links nothing of the wizard, uses the same mapping as the wizard's own tests.
#include <cstdint>

namespace pelreg {

// The processor library answers this (a 16-bit -1 with its top bit cleared) when it cannot tell.
inline constexpr uint16_t kUnknownProcessorAnswer = 0x7FFF;

// CPUID leaf 1 EAX: the base family, plus the extended family when the base is 15.
inline constexpr int X86FamilyFromSignature(uint32_t eax) {
    int family = static_cast<int>((eax >> 8) & 0xF);
    if (family == 0xF)
        family += static_cast<int>((eax >> 20) & 0xFF);
    return family;
}

// Every family since the P6 (Intel 6 and 15 and later, AMD 6 from the Athlon on and 15 to 26 and
// later, and the other makers' parts that follow them) runs the P6 instruction set and counts as 6;
// the code string has no higher generation, and the shown name comes from the system instead.
// The K5 and K6 report family 5 and count with the Pentium, as they were sold. -1: not an x86 family.
inline constexpr int ProcessorTypeForFamily(int family) {
    if (family < 0)
        return -1;
    if (family <= 3)
        return 3;
    return family >= 6 ? 6 : family;
}

} // namespace pelreg
