#include "regwizard/comms/CommResult.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex traceMutex;
CommTraceSink& traceSink() {
  static CommTraceSink sink;
  return sink;
}
}  // namespace

const char* CommResultText(int result) {
  switch (result) {
    case kCommOk: return "success";
    case kCommAborted: return "aborted by the user";
    case kCommNoPort: return "no port";
    case kCommPortNotReady: return "port not ready";
    case kCommLineError: return "modem line failure";
    case kCommPortNotFound: return "no such serial device";
    case kCommPortBusy: return "serial device in use";
    case kCommTimeout: return "time-out";
    case kCommModemError: return "modem error";
    case kCommLineLost: return "line lost";
    case kCommProtocol: return "protocol error";
    case kCommFileError: return "file error";
    case kCommRemoteCancelled: return "cancelled by the far end";
    case kCommRefused: return "refused";
    case kCommBadArgument: return "bad argument";
    case kCommBadSpeed: return "unsupported speed";
    case kCommNotInstalled: return "modem not installed";
    default: return "communications error";
  }
}

void SetCommTraceSink(CommTraceSink sink) {
  std::lock_guard<std::mutex> lock(traceMutex);
  traceSink() = std::move(sink);
}

void CommTrace(const char* format, ...) {
  std::lock_guard<std::mutex> lock(traceMutex);
  if (!traceSink()) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  traceSink()(text);
}
