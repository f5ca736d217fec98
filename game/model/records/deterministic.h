#pragma once
// Rules must give the same result on both machines of a network game and in a replay, so
// the model may not read anything that differs between machines or runs: the C library's
// own random numbers, the calendar clock, the environment, or print where nobody reads it.
// Chance comes from the engine's dice (modelDice.h), time from the engine's clock.
//
// Include this header LAST in a model or computer-opponent source file: once an identifier
// is poisoned, any later declaration of it (even inside a standard header) is an error.

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC poison rand srand random srandom drand48 time clock gettimeofday getenv printf
#endif
