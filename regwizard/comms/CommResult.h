#pragma once
// Result codes shared by the serial, modem and Zmodem layers and the wizard's classes over
// them: 0 is success, every other value a failure.

#include <functional>
#include <string>

constexpr int kCommOk = 0;
constexpr int kCommAborted = -847;        // the user cancelled, or the application is quitting
constexpr int kCommNoPort = -836;         // the port factory made no port
constexpr int kCommPortNotReady = -801;   // the factory's port did not open
constexpr int kCommLineError = -857;      // the modem reported NO CARRIER, BUSY or NO DIALTONE
constexpr int kCommPortNotFound = -802;   // no such device
constexpr int kCommPortBusy = -803;       // another program holds the line
constexpr int kCommTimeout = -804;
constexpr int kCommModemError = -805;     // the modem answered something other than the reply waited for
constexpr int kCommLineLost = -806;       // the line went away (hang-up, I/O error)
constexpr int kCommProtocol = -807;       // the far end broke the protocol or the line was too noisy
constexpr int kCommFileError = -808;
constexpr int kCommRemoteCancelled = -809;
constexpr int kCommRefused = -810;        // a file or command we do not accept
constexpr int kCommBadArgument = -811;    // for instance a dial string with characters a modem must not get
constexpr int kCommBadSpeed = -812;
constexpr int kCommNotInstalled = -813;   // modem operation before Install

const char* CommResultText(int result);

// The debug trace of the communications layer; the wizard routes it into its own log.
// Without a sink nothing is written.
using CommTraceSink = std::function<void(const std::string&)>;
void SetCommTraceSink(CommTraceSink sink);
void CommTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
