#pragma once
// A disk with little room left, for one test: while a FullDisk lives, no
// file this process writes grows past `bytes`; a write beyond fails (EFBIG,
// "File too large") as one on a full disk fails, instead of ending the
// process. Programs started meanwhile inherit both the bound and the
// ignored signal, so a game started under it finds its disk full too.
// Header only. Keep it short: the test's own output to a file would be cut
// too.
//
//   {
//     tesk::testing::FullDisk full(8);
//     EXPECT_FALSE(WriteFileAtomically(path, "more than eight bytes"));
//   }

#include <signal.h>
#include <sys/resource.h>

namespace tesk::testing {

class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    ::signal(SIGXFSZ, m_oldHandler);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit m_old{};
  sighandler_t m_oldHandler = SIG_DFL;
};

}  // namespace tesk::testing
