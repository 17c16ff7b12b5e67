#pragma once
// PlayTimeReport: the installation's play time ("PlayTimer", seconds) and
// its reports to the total-game-time statistic ("AddTotalGameTime" with
// "Seconds"). While reporting is on, every whole minute that passes is
// reported once (60 each, the excess carried to the next minute); at
// shutdown only the whole seconds of this run not yet reported are.
//
//   report.Start(PlayTimer);                       // loading done
//   report.SetReporting(true);                     // loading screen gone
//   for (int s : report.Advance(dt)) Fire(s);      // every frame
//   Fire(report.TakeRemainder());  PlayTimer = report.GetPlayTime();   // shutdown

#include <vector>

namespace tesk {

class PlayTimeReport {
 public:
  static constexpr double kReportInterval = 60.0;

  void Start(double savedPlayTime);
  void SetReporting(bool reporting) { m_reporting = reporting; }
  bool IsReporting() const { return m_reporting; }
  // Adds a frame; the reports due now (each 60).
  std::vector<int> Advance(double seconds);
  // The whole seconds of this run not reported yet (never negative); they
  // count as reported afterwards.
  int TakeRemainder();
  double GetPlayTime() const { return m_playTime; }
  double GetSecondsSinceReport() const { return m_secondsSinceReport; }

 private:
  double m_playTime = 0.0;
  double m_runTime = 0.0;
  double m_secondsSinceReport = 0.0;
  long long m_reportedSeconds = 0;
  bool m_reporting = false;
};

}  // namespace tesk
