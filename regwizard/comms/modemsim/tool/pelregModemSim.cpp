// pelreg-modemsim: a scripted Hayes modem on a pseudo-terminal, so the wizard can be tried
// without a modem. Point the wizard's COM port at the printed device (VORN_COM1=...).
//
//   pelreg-modemsim [--answer "CONNECT 2400"|BUSY|"NO CARRIER"|"NO DIALTONE"|""] [--silent]
//                   [--speeds 1200,2400] [--link PATH] [--workdir DIR]
//                   [-- far-end program and arguments, e.g. sh -c 'rz -b -y -q && sz -b -q answer.dat']

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "regwizard/comms/modemsim/ModemSimulator.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

int usage() {
  std::fprintf(stderr,
               "usage: pelreg-modemsim [--answer TEXT] [--silent] [--speeds LIST] [--link PATH] [--workdir DIR] "
               "[-- PROGRAM ARGS...]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  modemsim::Script script;
  std::string link;
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--") {
      ++i;
      break;
    } else if (arg == "--answer") {
      const char* v = value();
      if (!v) return usage();
      script.dialAnswer = v;
    } else if (arg == "--silent") {
      script.silent = true;
    } else if (arg == "--speeds") {
      const char* v = value();
      if (!v) return usage();
      for (const char* p = v; *p;) {
        script.speeds.push_back(std::atoi(p));
        const char* comma = std::strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
      }
    } else if (arg == "--link") {
      const char* v = value();
      if (!v) return usage();
      link = v;
    } else if (arg == "--workdir") {
      const char* v = value();
      if (!v) return usage();
      script.workDir = v;
    } else {
      return usage();
    }
  }
  for (; i < argc; ++i) script.publisher.push_back(argv[i]);

  modemsim::ModemSimulator modem(script);
  modem.SetEcho(STDERR_FILENO);
  std::string error;
  if (!modem.Start(&error)) {
    std::fprintf(stderr, "pelreg-modemsim: %s\n", error.c_str());
    return 1;
  }
  if (!link.empty()) {
    unlink(link.c_str());
    if (symlink(modem.DevicePath().c_str(), link.c_str()) != 0) {
      std::fprintf(stderr, "pelreg-modemsim: cannot link %s\n", link.c_str());
      return 1;
    }
  }
  std::printf("%s\n", modem.DevicePath().c_str());
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) pause();
  modem.Stop();
  if (!link.empty()) unlink(link.c_str());
  return 0;
}
