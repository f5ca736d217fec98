#include "regwizard/comms/CRegModem.h"

namespace {
CRegMessagePump* messagePump = nullptr;
}

const GFModemCommands CRegModem::kHayesCompatible = {
    "Hayes compatible",
    "AT",
    '\r',
    "V1 S0=0",
    "DT",
    "DP",
    "~~~+++~~~ATH0",
    "Z",
    "S%d=%d",
    "S%d?",
    "S0=1",
    "S0=0",
    "A",
    "E1",
    "E0",
    "O",
    "H0",
    "H1",
    "V0",
    "V1",
    {"M0", "M1", "M2"},
    {"X0", "X1", "X2", "X3", "X4", "X5", "X6", "X7"},
};

void CRegComPort::SetMessagePump(CRegMessagePump* pump) { messagePump = pump; }
CRegMessagePump* CRegComPort::MessagePump() { return messagePump; }

int CRegComPort::SystemIdle() {
  if (CRegMessagePump* pump = messagePump) {
    int message = 0;
    // A paint ends the pass: a window that repaints all the time must not keep the running
    // command from ever getting back to its line.
    while (pump->PeekMessage(message)) {
      CommTrace("%d\n", message);
      if (!pump->PumpMessage()) {
        pump->PostQuitMessage(0);
        return kCommAborted;
      }
      if (pump->IsPaintMessage(message)) break;
    }
  }
  return GFComWin32::SystemIdle();
}

int CRegSerial::SetBaudRate(long baud) {
  GFDataFormat* format = GetDataFormat();
  return format ? format->BaudRate(baud) : kCommOk;
}

CRegModem::~CRegModem() {
  serialLayer_.reset();
  port_.reset();
}

int CRegModem::OpenPort(int comNumber, long baud) {
  if (opened_) return kCommBadArgument;
  opened_ = true;
  if (GetWindowsVersion() == 4) {
    std::unique_ptr<GFComWin32> port(CreateWin32Port(comNumber - 1, 4096, 2048));
    if (!port) return kCommNoPort;
    if (port->ready == 0) return kCommPortNotReady;
    port_ = std::move(port);
  } else {
    auto port = std::make_unique<CRegComPort>(comNumber - 1, 4096, 2048, 0);
    if (port->ErrorStatus() != kCommOk) return port->ErrorStatus();
    port_ = std::move(port);
  }
  serialLayer_ = std::make_unique<CRegSerial>(port_.get());
  if (int r = serialLayer_->SetBaudRate(baud)) CommTrace("SetBaudRate(%ld): %d\n", baud, r);
  return Install(serialLayer_.get(), &kHayesCompatible);
}

int CRegModem::AbortModemFunction() {
  if (abortRequested_) return kCommAborted;
  return GFModem::AbortModemFunction();
}

void CRegModem::EchoCharacter(int c) { CommTrace("%c", c); }
