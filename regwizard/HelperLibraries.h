#pragma once
// The C interfaces of the wizard's two helper libraries, libnatdat32.so (country data) and
// libcpuinf32.so (processor type and speed), loaded at run time from the wizard's own folder.
//
// Country data: every call that fills a buffer is told its size and never writes more, so a second
// call cannot overrun what the first one announced even if the data changed in between.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Country record (pelreg::CountryData, 2848 bytes): non-zero when filled. recordSize below the
// record's size answers 0 and writes nothing.
typedef int32_t (*NatdatGetInternationalDataFn)(uint32_t country, const char* configPath, void* record,
                                                uint32_t recordSize);
// One call of addCountry per country, in list order; selected is non-zero for the given country.
typedef void (*NatdatAddCountryFn)(void* context, const char* name, uint32_t country, int32_t selected);
typedef int32_t (*NatdatFillCountryComboBoxFn)(NatdatAddCountryFn addCountry, void* context, uint32_t selectCountry);
// Null buffer: the text's length in bytes (0 or less: none). Otherwise at most bufferSize - 1
// bytes and a terminating zero; answers the bytes written without the zero.
typedef int32_t (*NatdatGetCountryNameFn)(uint32_t country, char* buffer, uint32_t bufferSize);
typedef int32_t (*NatdatGetWebSiteFn)(uint32_t selector, const char* configPath, char* buffer, uint32_t bufferSize);

// Processor: family number (bit 15 reserved); speed record whose fourth value is the speed in MHz.
typedef struct CpuSpeedRecord {
    uint32_t cycles;
    uint32_t microseconds;
    uint32_t rawMhz;
    uint32_t normalisedMhz;
} CpuSpeedRecord;
typedef uint16_t (*CpuinfWincpuidFn)(void);
typedef CpuSpeedRecord (*CpuinfCpuspeedFn)(int32_t clocks);

#ifdef __cplusplus
}
#endif

#define PELREG_NATDAT_LIBRARY "libnatdat32.so"
#define PELREG_NATDAT_DATA "natdat32.dat"
#define PELREG_CPUINF_LIBRARY "libcpuinf32.so"
