/*
 * Keeps the saved play time plus this run's time and, while reporting is on, turns accumulated
 * seconds into 60-second reports; TakeRemainder settles the run's unreported whole seconds.
 */
#include "game/flow/PlayTimeReport.h"

#include <cmath>

namespace tesk {

void PlayTimeReport::Start(double savedPlayTime) {
  m_playTime = savedPlayTime;
  m_runTime = 0.0;
  m_secondsSinceReport = 0.0;
  m_reportedSeconds = 0;
}

std::vector<int> PlayTimeReport::Advance(double seconds) {
  std::vector<int> reports;
  // The negated test also rejects NaN, and infinities are rejected too.
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return reports;
  m_playTime += seconds;
  m_runTime += seconds;
  if (!m_reporting) return reports;
  m_secondsSinceReport += seconds;
  // The test is strict: 59.5 then 0.5 seconds leaves exactly 60 waiting for the next frame.
  while (m_secondsSinceReport > kReportInterval) {
    m_secondsSinceReport -= kReportInterval;
    m_reportedSeconds += static_cast<long long>(kReportInterval);
    reports.push_back(static_cast<int>(kReportInterval));
  }
  return reports;
}

int PlayTimeReport::TakeRemainder() {
  const long long whole = static_cast<long long>(m_runTime);
  long long remainder = whole - m_reportedSeconds;
  if (remainder < 0) remainder = 0;
  if (remainder > 0x7fffffffLL) remainder = 0x7fffffffLL;
  m_reportedSeconds += remainder;
  return static_cast<int>(remainder);
}

}  // namespace tesk
