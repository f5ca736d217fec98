#pragma once
// The wizard's modem: a serial port that keeps the wizard's windows alive while the
// communications library waits, and a Hayes modem whose operations the user can cancel.

#include <memory>

#include "regwizard/comms/GFModem.h"
#include "regwizard/comms/GFSerial.h"

// The application's message queue as the port's idle hook sees it. The wizard's window
// layer provides it; without one the port does no pumping.
class CRegMessagePump {
 public:
  virtual ~CRegMessagePump() = default;
  // True when a message is waiting; its number goes to messageNumber. Nothing is removed.
  virtual bool PeekMessage(int& messageNumber) = 0;
  // Takes and dispatches one message; false when that message asked the application to quit.
  virtual bool PumpMessage() = 0;
  virtual void PostQuitMessage(int exitCode) = 0;
  virtual bool IsPaintMessage(int messageNumber) const = 0;
};

class CRegComPort : public GFComWin32 {
 public:
  CRegComPort(int portIndex, int rxBufferSize, int txBufferSize, int flags)
      : GFComWin32(portIndex, rxBufferSize, txBufferSize, flags) {}
  // kCommAborted when the application is quitting (the quit message is posted again, so the
  // main loop still sees it), otherwise the library's own answer.
  int SystemIdle() override;

  // One pump for the process: the wizard runs on one thread.
  static void SetMessagePump(CRegMessagePump* pump);
  static CRegMessagePump* MessagePump();
};

class CRegSerial : public GFSerial {
 public:
  explicit CRegSerial(GFComPort* port) : GFSerial(port) {}
  // Sets the speed when the line has a data format; otherwise does nothing (0).
  int SetBaudRate(long baud);
};

class CRegModem : public GFModem {
 public:
  CRegModem() = default;
  // Serial layer first, then the port, which closes it.
  ~CRegModem() override;

  // COM number from 1. 0, or kCommNoPort / kCommPortNotReady (library-made port), the port's
  // error status (the wizard's own port), or the result of Install. Once per object.
  int OpenPort(int comNumber, long baud);
  void SetAbort(int flag) { abortRequested_ = flag ? 1 : 0; }
  int AbortRequested() const { return abortRequested_; }
  int AbortModemFunction() override;
  void EchoCharacter(int c) override;

  CRegSerial* SerialLayer() const { return serialLayer_.get(); }
  GFComPort* Port() const { return port_.get(); }

  static const GFModemCommands kHayesCompatible;

 private:
  std::unique_ptr<GFComPort> port_;
  std::unique_ptr<CRegSerial> serialLayer_;
  int abortRequested_ = 0;
  bool opened_ = false;
};
