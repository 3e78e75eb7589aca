/*
 * Keeps a duration as hour, minute, second and tick magnitudes with a separate sign flag. The
 * public constructors pass their fields through Normalize, which settles the rate and the sign and
 * lets Carry bring the fields into range. Arithmetic turns both operands into one signed tick
 * count with GetTicks, computes in double, splits the result again with FromTicks and only then
 * stores the result's rate. The rate therefore never changes how long a value is, only how its
 * fraction is counted and printed.
 */
#include "engine/CMTimeValue.h"

#include <algorithm>
#include <cmath>

#include "engine/TruncToLong.h"

namespace {

// kTicks and kHourCap are the header's limits as doubles, so products of them cannot overflow a
// LONG. kClamp is the largest LONG; results are cut to it before conversion.
constexpr double kSixty = 60.0;
constexpr double kHourCap = 208.0;
constexpr double kTicks = 1323000000.0;
constexpr double kClamp = 2147483647.0;

}  // namespace

CMTimeValue::CMTimeValue() : CMTimeValue(0, 0, 0, 0, 1) {}

CMTimeValue::CMTimeValue(LONG rate) : CMTimeValue(0, 0, 0, 0, rate) {}

CMTimeValue::CMTimeValue(LONG units, LONG rate) : CMTimeValue(0, 0, 0, units, rate) {}

CMTimeValue::CMTimeValue(LONG hours, LONG minutes, LONG seconds, LONG units, LONG rate)
    : m_hours(hours), m_minutes(minutes), m_seconds(seconds), m_ticks(units), m_rate(rate), m_negative(0) {
  Normalize();
}

// The fields of an existing value are already normalized, so they are copied without another pass.
CMTimeValue::CMTimeValue(const CMTimeValue& t)
    : CObject(),
      m_hours(t.m_hours),
      m_minutes(t.m_minutes),
      m_seconds(t.m_seconds),
      m_ticks(t.m_ticks),
      m_rate(t.m_rate),
      m_negative(t.m_negative) {}

CMTimeValue::~CMTimeValue() = default;

CMTimeValue& CMTimeValue::operator=(const CMTimeValue& t) {
  m_hours = t.m_hours;
  m_minutes = t.m_minutes;
  m_seconds = t.m_seconds;
  m_ticks = t.m_ticks;
  m_rate = t.m_rate;
  m_negative = t.m_negative;
  return *this;
}

// The fields are taken as doubles, so that a field of -2^31 negates to its true magnitude.
void CMTimeValue::Normalize() {
  // Done first, because Carry and the scaling below divide by the rate.
  if (m_rate < 1 || m_rate > kTicksPerSecond) m_rate = 1;
  double fields[4] = {static_cast<double>(m_hours), static_cast<double>(m_minutes), static_cast<double>(m_seconds),
                      static_cast<double>(m_ticks)};
  for (double& field : fields) {
    // One negative field negates the whole: -1 h and 30 min is -(1 h 30 min), not -30 min.
    if (field < 0) {
      field = -field;
      m_negative = 1;
    }
  }
  // Carry leaves the fraction in rate units, and the next line scales it to ticks. 45 units at
  // rate 30 become 1 s and 15 units, then 15 * 44,100,000 = 661,500,000 ticks.
  Carry(m_rate, fields[0], fields[1], fields[2], fields[3]);
  if (m_rate != kTicksPerSecond) m_ticks = TruncToLong(m_ticks * (kTicks / m_rate));
}

// Expects magnitudes. Each floor carries whole units into the next field and each fmod keeps the
// rest. Only the hours are capped, so 300 h 5 min becomes 208 h 5 min.
void CMTimeValue::Carry(LONG rate, double hours, double minutes, double seconds, double fraction) {
  double r = rate;
  double f = std::fabs(fraction);
  double seconds1 = seconds + std::floor(f / r);
  double fraction1 = std::fmod(f, r);
  double minutes1 = minutes + std::floor(seconds1 / kSixty);
  double seconds2 = std::fmod(seconds1, kSixty);
  double hours1 = hours + std::floor(minutes1 / kSixty);
  double minutes2 = std::fmod(minutes1, kSixty);
  double hours2 = std::min(hours1, kHourCap);
  m_hours = TruncToLong(hours2);
  m_minutes = TruncToLong(minutes2);
  m_seconds = TruncToLong(seconds2);
  m_ticks = TruncToLong(fraction1);
}

// At most 209 hours of ticks is below 2^53, so the double holds the sum exactly. A negative zero
// still compares equal to zero.
double CMTimeValue::GetTicks() const {
  double t = ((m_hours * kSixty + m_minutes) * kSixty + m_seconds) * kTicks + m_ticks;
  return m_negative ? -t : t;
}

// The sign goes on the first non-zero field, since the constructor takes it from there:
// -1,984,500,000 ticks become 0, 0, -1 and 661,500,000. Less than one tick gives a plain zero.
CMTimeValue CMTimeValue::FromTicks(double ticks) {
  double a = std::fabs(ticks);
  double t = std::fmod(a, kTicks);
  double s = std::floor(a / kTicks);
  double seconds = std::fmod(s, kSixty);
  double m = std::floor(s / kSixty);
  double minutes = std::fmod(m, kSixty);
  double hours = std::min(std::floor(m / kSixty), kHourCap);
  LONG fields[4] = {TruncToLong(hours), TruncToLong(minutes), TruncToLong(seconds), TruncToLong(t)};
  if (ticks < 0) {
    for (LONG& field : fields) {
      if (field != 0) {
        field = -field;
        break;
      }
    }
  }
  // At this rate the fraction already is in ticks, so Normalize does not scale it. Callers set the
  // real rate afterwards.
  return CMTimeValue(fields[0], fields[1], fields[2], fields[3], kTicksPerSecond);
}

// Looks for a rate in which both operands count whole units: 30 and 15 give 30, 24 and 30 give
// their product 720. Both rates must be at least 1, which Normalize and SetRate ensure.
LONG CMTimeValue::CommonRate(LONG a, LONG b) {
  if (a == b) return a;
  if (a % b == 0) return a;
  if (b % a == 0) return b;
  double p = static_cast<double>(a) * b;
  // Checked in double before the casts, which then always fit. A product that does not divide the
  // tick rate falls back to full ticks.
  if (p > kTicks) return kTicksPerSecond;
  if (static_cast<DWORD>(kTicksPerSecond) % static_cast<DWORD>(p) == 0) return static_cast<LONG>(p);
  return kTicksPerSecond;
}

CMTimeValue CMTimeValue::operator+(const CMTimeValue& t) const {
  CMTimeValue result = FromTicks(GetTicks() + t.GetTicks());
  result.SetRate(CommonRate(m_rate, t.m_rate));
  return result;
}

CMTimeValue CMTimeValue::operator-(const CMTimeValue& t) const {
  CMTimeValue result = FromTicks(GetTicks() - t.GetTicks());
  result.SetRate(CommonRate(m_rate, t.m_rate));
  return result;
}

CMTimeValue& CMTimeValue::operator+=(const CMTimeValue& t) {
  *this = *this + t;
  return *this;
}

CMTimeValue CMTimeValue::operator*(LONG n) const {
  CMTimeValue result = FromTicks(GetTicks() * n);
  result.SetRate(m_rate);
  return result;
}

CMTimeValue operator*(LONG n, const CMTimeValue& t) { return t * n; }

CMTimeValue CMTimeValue::operator/(LONG n) const {
  if (n == 0) return CMTimeValue();
  CMTimeValue result = FromTicks(GetTicks() / n);
  result.SetRate(m_rate);
  return result;
}

// 2 s divided by a unit of 1/30 s gives 60. The magnitude is clamped before the sign returns, so a
// huge quotient ends at plus or minus 2,147,483,647.
LONG CMTimeValue::operator/(const CMTimeValue& unit) const {
  double u = unit.GetTicks();
  if (u == 0) return 0;
  double q = GetTicks() / u;
  double magnitude = std::min(std::fabs(q), kClamp);
  return TruncToLong(q < 0 ? -magnitude : magnitude);
}

// Comparisons ignore the rate: 15 units at 30 equal 30 units at 60.
BOOL CMTimeValue::operator<(const CMTimeValue& t) const { return GetTicks() < t.GetTicks(); }
BOOL CMTimeValue::operator<=(const CMTimeValue& t) const { return GetTicks() <= t.GetTicks(); }
BOOL CMTimeValue::operator>(const CMTimeValue& t) const { return GetTicks() > t.GetTicks(); }
BOOL CMTimeValue::operator>=(const CMTimeValue& t) const { return GetTicks() >= t.GetTicks(); }
BOOL CMTimeValue::operator==(const CMTimeValue& t) const { return GetTicks() == t.GetTicks(); }
BOOL CMTimeValue::operator!=(const CMTimeValue& t) const { return GetTicks() != t.GetTicks(); }

LONG CMTimeValue::GetComponent(int index) const {
  switch (index) {
    case 0:
      return m_hours;
    case 1:
      return m_minutes;
    case 2:
      return m_seconds;
    case 3:
      return m_ticks;
    case 4:
      return TruncToLong(m_ticks * static_cast<double>(m_rate) / kTicks);
    case 5:
      return m_negative;
    default:
      return 0;
  }
}

// 100 units at rate 30 become 3 s and 10 * 44,100,000 = 441,000,000 ticks. The remainder is below
// the rate, so the tick product stays below one second and fits.
void CMTimeValue::SetUnits(LONG count) {
  ASSERT(count >= 0);
  if (count < 0) count = 0;
  DWORD rate = static_cast<DWORD>(m_rate);
  m_ticks = static_cast<LONG>((static_cast<DWORD>(kTicksPerSecond) / rate) * (static_cast<DWORD>(count) % rate));
  LONG s = count / m_rate;
  m_seconds = s % 60;
  m_minutes = (s / 60) % 60;
  m_hours = std::min<LONG>(s / 3600, kMaxHours);
}

// Reverses SetUnits: 3 s and 441,000,000 ticks at rate 30 give 90 + 10 = 100.
LONG CMTimeValue::GetUnits() const {
  double rate = m_rate;
  double units = ((m_hours * kSixty + m_minutes) * kSixty + m_seconds) * rate + m_ticks * rate / kTicks;
  units = std::min(units, kClamp);
  return TruncToLong(m_negative ? -units : units);
}

void CMTimeValue::SetRate(LONG rate) { m_rate = rate < 1 || rate > kTicksPerSecond ? 1 : rate; }

LONG CMTimeValue::GetRate() const { return m_rate; }

void CMTimeValue::Format(CString& text) const {
  // The fraction is shown in rate units: 1 s and 661,500,000 ticks at rate 30 print as "<1 : 15>".
  LONG f = TruncToLong(m_ticks / kTicks * m_rate);
  if (m_negative) text = "-";
  CString part;
  if (m_hours != 0) {
    part.Format("<%ld : %ld : %ld : %ld>", m_hours, m_minutes, m_seconds, f);
  } else if (m_minutes != 0) {
    part.Format("<%ld : %ld : %ld>", m_minutes, m_seconds, f);
  } else {
    part.Format("<%ld : %ld>", m_seconds, f);
  }
  text += part;
}

// Hours and sign are left out, so 1 h 2 min shows as "02 : 00 : 00".
void CMTimeValue::FormatClock(CString& text) const {
  LONG f = TruncToLong(m_ticks / kTicks * m_rate);
  CString part;
  part.Format("%2.2ld : %2.2ld : %2.2ld", m_minutes, m_seconds, f);
  text += part;
}
