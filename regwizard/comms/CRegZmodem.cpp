#include "regwizard/comms/CRegZmodem.h"

#include <cstdio>

void CRegMonitor::Attach(CRegProgressView* bar) {
  bar_ = bar;
  if (bar_) bar_->ShowProgress(false);
}

void CRegMonitor::SetStage(int stage) {
  stage_ = stage;
  if (!bar_) return;
  if (stage == 1) {
    bar_->SetProgressPos(100);
  } else if (stage == 6) {
    bar_->SetProgressPos(0);
    bar_->ShowProgress(true);
  } else if (stage == 7) {
    bar_->SetProgressPos(50);
  }
}

void CRegMonitor::Abort() {
  abortRequested_ = 1;
  if (modem_) modem_->SetAbort(1);
}

int CRegMonitor::UserMonitor(int event) {
  if (event == kMonitorProgress && bar_) {
    long done = bytesTransferred, size = fileSize;
    if (size == 0) {
      done = sessionBytes;
      size = sessionSize;
    }
    if (size > 0) {
      long long share = static_cast<long long>(done) * 50 / size;
      if (share > 50) share = 50;
      if (share < 0) share = 0;
      if (stage_ == 7) share += 50;
      bar_->SetProgressPos(static_cast<int>(share));
    }
  }
  return GFMonitor::UserMonitor(event);
}

int CRegMonitor::TransferMessage(const char* text) {
  CommTrace("Xfer: %s\n", text ? text : "");
  return kCommOk;
}

int CRegMonitor::TransferAbort() { return abortRequested_ ? kCommAborted : kCommOk; }

int CRegZmodem::ReplaceFileEngine(GFWin32FileEngine* engine) {
  int result = GFZmodem::ReplaceFileEngine(engine);
  if (result == 1) SetOwnsFileEngine(false);
  return result;
}

void CRegFileEngine::SetFileName(const std::string& name) {
  fileName_ = name;
  nameGiven_ = 0;
}

int CRegFileEngine::Initialize(const char* name, int mode) {
  if (name && !fileName_.empty()) name = fileName_.c_str();
  return GFWin32FileEngine::Initialize(name, mode);
}

int CRegFileEngine::Open(const char* name, int mode) {
  if (name && !fileName_.empty()) name = fileName_.c_str();
  return GFWin32FileEngine::Open(name, mode);
}

int CRegFileEngine::GetNextName() {
  if (nameGiven_ || fileName_.empty()) return 0;
  std::snprintf(name_, sizeof name_, "%s", fileName_.c_str());
  nameGiven_ = 1;
  return 1;
}
