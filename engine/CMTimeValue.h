// CMTimeValue: a signed duration in hours, minutes, seconds and ticks of 1/1,323,000,000 s, with
// the rate (units per second) in which it was made and in which it turns back into a count.
#pragma once

#include "platform/kernel/windef.h"
#include "platform/mfc/afx.h"

class CMTimeValue : public CObject {
 public:
  static constexpr LONG kTicksPerSecond = 1323000000;
  static constexpr LONG kMaxHours = 208;

  CMTimeValue();
  explicit CMTimeValue(LONG rate);
  CMTimeValue(LONG units, LONG rate);
  // A negative field makes the whole value negative.
  CMTimeValue(LONG hours, LONG minutes, LONG seconds, LONG units, LONG rate);
  CMTimeValue(const CMTimeValue& t);
  ~CMTimeValue() override;

  CMTimeValue& operator=(const CMTimeValue& t);
  CMTimeValue operator+(const CMTimeValue& t) const;
  CMTimeValue operator-(const CMTimeValue& t) const;
  CMTimeValue operator*(LONG n) const;
  // How many units fit in this value; 0 for a zero unit.
  LONG operator/(const CMTimeValue& unit) const;
  // This value divided by n; zero at rate 1 when n is 0.
  CMTimeValue operator/(LONG n) const;
  CMTimeValue& operator+=(const CMTimeValue& t);

  BOOL operator<(const CMTimeValue& t) const;
  BOOL operator<=(const CMTimeValue& t) const;
  BOOL operator>(const CMTimeValue& t) const;
  BOOL operator>=(const CMTimeValue& t) const;
  BOOL operator==(const CMTimeValue& t) const;
  BOOL operator!=(const CMTimeValue& t) const;

  // 0 hours, 1 minutes, 2 seconds, 3 ticks, 4 the fraction in rate units, 5 the negative flag;
  // 0 for any other index.
  LONG GetComponent(int index) const;
  // The value becomes count units at the present rate; the sign is kept. count must not be
  // negative (a negative count is taken as 0).
  void SetUnits(LONG count);
  LONG GetUnits() const;
  // Stores the rate, 1 when it is outside 1..1,323,000,000; the ticks are not touched.
  void SetRate(LONG rate);
  LONG GetRate() const;

  // Appends "<s : f>", "<m : s : f>" or "<h : m : s : f>"; a negative value first sets the text
  // to "-".
  void Format(CString& text) const;
  // Appends "mm : ss : ff".
  void FormatClock(CString& text) const;

 protected:
  void Carry(LONG rate, double hours, double minutes, double seconds, double fraction);
  void Normalize();
  double GetTicks() const;
  static CMTimeValue FromTicks(double ticks);
  static LONG CommonRate(LONG a, LONG b);

 private:
  LONG m_hours;
  LONG m_minutes;
  LONG m_seconds;
  LONG m_ticks;  // the fraction in rate units until Normalize has run
  LONG m_rate;
  WORD m_negative;
};

CMTimeValue operator*(LONG n, const CMTimeValue& t);
