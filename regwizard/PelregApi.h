#pragma once
/* The registration wizard's one exported entry, for host programs (C linkage). */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Host notifications: 1 dialog initialised, 2 destroyed, 3 activated, 4 deactivated (window = the
   dialog, id = its dialog id, data = 0); 5 help requested (window null, id = help command, data =
   help data). The result is ignored. */
typedef void (*RegisterCallback)(int32_t code, void* window, uint32_t id, uint32_t data);

/* parentWindow: owner of every wizard dialog, or null. reserved: ignored.
   configPath: the configuration INI, or null for PELREG.INI beside the library.
   Answers 1 when the owner is recorded as registered, 3 when not, 2 when the run failed. */
int32_t Register(void* parentWindow, uint32_t reserved, const char* configPath, RegisterCallback callback);

typedef int32_t (*RegisterFn)(void* parentWindow, uint32_t reserved, const char* configPath, RegisterCallback callback);

#ifdef __cplusplus
}
#endif
