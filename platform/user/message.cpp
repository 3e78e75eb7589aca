// Messages: SendMessage (a direct, re-entrant call), the posted queue in FIFO order, GetMessage
// and PeekMessage with the platform's priorities (posted, quit, input, paint, timers), dispatching,
// timers on the clock, and Yield.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/kernel/clock.h"
#include "platform/screen/presenter/presenter.h"
#include "platform/user/queue.h"
#include "platform/user/wm.h"

namespace kv::user {

Queue& Q() {
  static Queue* q = new Queue;  // lives for the process
  return *q;
}

DWORD Now() { return GetCurrentTime(); }

void PumpBackend(int waitMs) { kv::screen::PumpPresenter(waitMs); }

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Win(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

void PurgeQueueFor(HWND hwnd) {
  Queue& q = Q();
  std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(q.input, [&](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

static POINT CursorNow() {
  POINT pt;
  GetCursorPos(&pt);
  return pt;
}

static bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

static bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  return (!hwnd || m.hwnd == hwnd) && InRange(m.message, lo, hi);
}

static void Remember(const MSG& m) { Q().last = m; }

// One look at the queue in priority order; fills *out and returns true when a message is there.
static bool Retrieve(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  PumpBackend(0);
  CaretBlinkTick();
  Queue& q = Q();

  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(*it, hwnd, lo, hi)) continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    Remember(*out);
    return true;
  }

  if (q.quit && InRange(WM_QUIT, lo, hi)) {
    *out = MSG{nullptr, WM_QUIT, (WPARAM)q.quitCode, 0, Now(), CursorNow()};
    if (remove) q.quit = false;
    Remember(*out);
    return true;
  }

  while (q.input.empty() && ConvertNextInput()) {
  }
  for (auto it = q.input.begin(); it != q.input.end(); ++it) {
    if (!Matches(*it, hwnd, lo, hi)) continue;
    *out = *it;
    if (remove) q.input.erase(it);
    Remember(*out);
    return true;
  }

  if (InRange(WM_PAINT, lo, hi)) {
    PaintPendingFrames(hwnd);
    if (HWND h = FindWindowToPaint(hwnd)) {
      *out = MSG{h, WM_PAINT, 0, 0, Now(), CursorNow()};
      Remember(*out);
      return true;
    }
  }

  if (InRange(WM_TIMER, lo, hi)) {
    DWORD now = Now();
    Timer* best = nullptr;
    for (Timer& t : q.timers) {
      if (hwnd && t.hwnd != hwnd) continue;
      if (!TimeReached(now, t.due)) continue;
      if (!best || (int32_t)(t.due - best->due) < 0) best = &t;
    }
    if (best) {
      *out = MSG{best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc, now, CursorNow()};
      if (remove) best->due = now + best->interval;
      Remember(*out);
      return true;
    }
  }
  return false;
}

// Milliseconds until the next timer is due (0 when one is due now, -1 without timers).
static int NextTimerWait() {
  DWORD now = Now();
  int wait = -1;
  for (const Timer& t : Q().timers) {
    int d = TimeReached(now, t.due) ? 0 : (int)(t.due - now);
    if (wait < 0 || d < wait) wait = d;
  }
  return wait;
}

// Waits a little for something to arrive: the yield hook, then the presenter's events.
static void WaitForWork() {
  InvokeYieldHooks();
  int wait = NextTimerWait();
  if (kv::ClockIsVirtual()) wait = 0;  // the virtual clock only moves when the test moves it
  if (wait < 0 || wait > 50) wait = 50;
  PumpBackend(wait);
}

}  // namespace kv::user

using namespace kv::user;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> tops = Win(Desktop())->children;
    for (HWND h : tops) Send(h, msg, wParam, lParam);
    return 0;
  }
  return Send(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Queue& q = Q();
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : Win(Desktop())->children) PostMessage(h, msg, wParam, lParam);
    return TRUE;
  }
  if (hwnd && !Win(hwnd)) return FALSE;
  if (q.posted.size() >= kMaxPosted) return FALSE;
  q.posted.push_back(MSG{hwnd, msg, wParam, lParam, Now(), CursorNow()});
  return TRUE;
}

void PostQuitMessage(int code) {
  Q().quit = true;
  Q().quitCode = code;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
  if (!msg) return FALSE;
  if (hwnd && !Win(hwnd)) return -1;
  while (!Retrieve(msg, hwnd, lo, hi, true)) WaitForWork();
  return msg->message != WM_QUIT;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  if (!msg) return FALSE;
  if (hwnd && !Win(hwnd)) return FALSE;
  return Retrieve(msg, hwnd, lo, hi, (flags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage(void) {
  MSG m;
  while (!Retrieve(&m, nullptr, 0, 0, false)) WaitForWork();
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if ((msg->message == WM_TIMER || msg->message == WM_SYSTIMER) && msg->lParam) {
    // Only a timer procedure that a live timer names is called: a posted WM_TIMER cannot make
    // the dispatcher jump to an arbitrary address.
    auto& timers = Q().timers;
    bool known = std::any_of(timers.begin(), timers.end(), [&](const Timer& t) {
      return t.hwnd == msg->hwnd && t.id == msg->wParam && (LPARAM)t.proc == msg->lParam;
    });
    if (!known) return 0;
    ((TIMERPROC)msg->lParam)(msg->hwnd, msg->message, (UINT)msg->wParam, Now());
    return 0;
  }
  Window* w = Win(msg->hwnd);
  if (!w || !w->proc) return 0;
  LRESULT r = w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT)
    if (Window* after = Win(msg->hwnd)) after->internalPaint = false;
  return r;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

// Every send here comes from the same task, which the platform does not count.
BOOL InSendMessage(void) { return FALSE; }

DWORD GetMessagePos(void) { return (DWORD)MAKELONG(Q().last.pt.x, Q().last.pt.y); }

LONG GetMessageTime(void) { return (LONG)Q().last.time; }

BOOL GetInputState(void) {
  PumpBackend(0);
  return !Q().raw.empty() || !Q().input.empty();
}

void Yield(void) {
  PumpBackend(0);
  InvokeYieldHooks();
}

UINT SetTimer(HWND hwnd, UINT id, UINT timeout, TIMERPROC proc) {
  if (hwnd && !Win(hwnd)) return 0;
  Queue& q = Q();
  UINT interval = std::max(timeout, kTimerTick);
  if (!hwnd) {
    // A timer without a window gets an id of its own, or re-arms the one it names.
    auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; });
    if (id && it != q.timers.end()) {
      it->interval = interval;
      it->due = Now() + interval;
      it->proc = proc;
      return id;
    }
    UINT newId;
    do {
      newId = q.nextThreadTimerId++;
      if (q.nextThreadTimerId == 0x8000) q.nextThreadTimerId = 1;
    } while (std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == newId; }));
    q.timers.push_back(Timer{nullptr, newId, interval, Now() + interval, proc});
    return newId;
  }
  for (Timer& t : q.timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = interval;
      t.due = Now() + interval;
      t.proc = proc;
      return id ? id : 1;
    }
  }
  q.timers.push_back(Timer{hwnd, id, interval, Now() + interval, proc});
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  Queue& q = Q();
  auto before = q.timers.size();
  std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  // A WM_TIMER already taken from the queue is gone with it; none waits anywhere else.
  return q.timers.size() != before;
}
