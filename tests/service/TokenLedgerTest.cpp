// The used request times: each taken once within the window on either side of the clock, also
// after a restart, however long a parent goes on and wherever the clock moves.
#include "TokenLedger.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kStart = 1'700'000'000;
constexpr std::int64_t kWindow = 60;

TEST(TokenLedgerTest, EachTimeIsTakenOnceAndTheNextFreeOneIsAnswered) {
  TokenLedger ledger(kWindow, kStart);
  const std::int64_t now = kStart + 100;
  struct Case {
    const char* what;
    std::int64_t time;
    std::optional<std::int64_t> answer;
  } cases[] = {
      {"a time at the clock", now, std::nullopt},
      {"the same again", now, now + 1},
      {"the edge behind the window", now - kWindow, std::nullopt},
      {"past it", now - kWindow - 1, now - kWindow + 1},
      {"the edge ahead", now + kWindow, std::nullopt},
      {"ahead again", now + kWindow, now + kWindow + 1},
      {"a time ahead", now + 2, std::nullopt},
      {"the clock's, with two used behind it", now, now + 1},
      {"one behind the service's start", kStart, now - kWindow + 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ledger.claim(1, c.time, now), c.answer) << c.what;
  ASSERT_EQ(ledger.claim(1, now + 1, now), std::nullopt);
  // With the clock's second and the next two used, the next free one is answered.
  EXPECT_EQ(ledger.claim(1, now, now), now + 3);
  // Another parent's times are its own.
  EXPECT_EQ(ledger.claim(2, now, now), std::nullopt);
}

TEST(TokenLedgerTest, AParentGoingOnForMinutesHasEveryTimeOnce) {
  TokenLedger ledger(kWindow, kStart);
  // Several requests a second, each moved on by the answer, as a busy device does, for far
  // longer than the window: no time is ever taken twice, and none is refused while free.
  std::int64_t next = kStart + 1;
  std::int64_t accepted = 0;
  for (std::int64_t clock = kStart + 1; clock < kStart + 600; ++clock) {
    for (int i = 0; i < 3; ++i) {
      std::int64_t tried = std::max(next, clock - kWindow);
      if (tried > clock + kWindow) break;
      auto answer = ledger.claim(9, tried, clock);
      ASSERT_EQ(answer, std::nullopt) << "at " << clock - kStart;
      ++accepted;
      EXPECT_NE(ledger.claim(9, tried, clock), std::nullopt);
      next = tried + 1;
    }
  }
  EXPECT_EQ(accepted, 599 + kWindow);
  // Times used long ago fall behind the window, and stay refused.
  EXPECT_NE(ledger.claim(9, kStart + 200, kStart + 600), std::nullopt);
}

TEST(TokenLedgerTest, AClockSetBackKeepsTheTimesItHadSeen) {
  TokenLedger ledger(kWindow, kStart);
  const std::int64_t now = kStart + 1000;
  ASSERT_EQ(ledger.claim(4, now + 30, now), std::nullopt);
  ASSERT_EQ(ledger.claim(4, now - 50, now), std::nullopt);
  // The service's clock goes back by a minute and a half.
  const std::int64_t back = now - 90;
  EXPECT_NE(ledger.claim(4, now + 30, back), std::nullopt);
  EXPECT_NE(ledger.claim(4, now - 50, back), std::nullopt);
  EXPECT_NE(ledger.claim(4, back, back), std::nullopt);
  // Then forward again, past where it was.
  EXPECT_NE(ledger.claim(4, now + 30, now + 10), std::nullopt);
  EXPECT_EQ(ledger.claim(4, now + 31, now + 10), std::nullopt);
}

TEST(TokenLedgerTest, ReservationsHoldOverARestartAndAWindowTooWideIsRefused) {
  std::vector<TokenLedger::Reservation> written;
  TokenLedger first(kWindow, kStart, {}, [&](std::int64_t vParent, std::int64_t vUntil) {
    written.push_back({vParent, vUntil});
  });
  const std::int64_t now = kStart + 10;
  ASSERT_EQ(first.claim(5, now + 20, now), std::nullopt);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].until, now + kWindow);
  // The service starts again a second later: the times up to the reservation stay used.
  TokenLedger second(kWindow, now + 1, written);
  EXPECT_EQ(second.claim(5, now + 20, now + 1), now + kWindow + 1);
  EXPECT_EQ(second.claim(6, now + 20, now + 1), std::nullopt);

  EXPECT_THROW(TokenLedger(TokenLedger::kMaxWindow + 1, kStart), std::invalid_argument);
}

}  // namespace
