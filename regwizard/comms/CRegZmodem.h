#pragma once
// The wizard's side of a Zmodem transfer: the progress monitor that drives the send dialog's
// bar and carries Cancel into the transfer, the transfer itself, and the file engine that
// writes whatever arrives to the packet file.

#include <string>

#include "regwizard/comms/CRegModem.h"
#include "regwizard/comms/GFZmodem.h"

// The send dialog's progress bar (control 1022), as the monitor drives it.
class CRegProgressView {
 public:
  virtual ~CRegProgressView() = default;
  virtual void SetProgressPos(int position) = 0;  // 0..100
  virtual void ShowProgress(bool show) = 0;
};

class CRegMonitor : public GFMonitor {
 public:
  void SetModem(CRegModem* modem) { modem_ = modem; }
  // Remembers the bar (none is allowed) and hides it.
  void Attach(CRegProgressView* bar);
  // The send dialog's state: 1 done (bar at 100), 6 sending (bar at 0, shown), 7 receiving (50).
  void SetStage(int stage);
  int Stage() const { return stage_; }
  // Cancel: stops the running transfer and the running modem command.
  void Abort();

  int UserMonitor(int event) override;
  int TransferMessage(const char* text) override;
  int TransferAbort() override;

 private:
  CRegModem* modem_ = nullptr;
  CRegProgressView* bar_ = nullptr;
  int abortRequested_ = 0;
  int stage_ = -1;
};

class CRegZmodem : public GFZmodem {
 public:
  CRegZmodem(GFSerial* serial, GFMonitor* monitor) : GFZmodem(serial, monitor) {}
  ~CRegZmodem() override = default;
  // The caller keeps the engine: it destroys it itself, before this object.
  int ReplaceFileEngine(GFWin32FileEngine* engine) override;
};

class CRegFileEngine : public GFWin32FileEngine {
 public:
  ~CRegFileEngine() override = default;
  void SetFileName(const std::string& name);
  int Initialize(const char* name, int mode) override;
  int Open(const char* name, int mode) override;
  // The stored name once; then 0, so a second file gets no name.
  int GetNextName() override;

 private:
  std::string fileName_;
  int nameGiven_ = 0;
};
