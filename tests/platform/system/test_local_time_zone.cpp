#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <cstdlib>
#include <string>

#include "system/local_time_zone.h"

namespace kelmo {
namespace {

// Restores TZ as it was when the test began.
class SavedZone {
 public:
  SavedZone() {
    if (const char* tz = std::getenv("TZ")) saved_ = tz, had_ = true;
  }
  ~SavedZone() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST(LocalTimeZone, NamesTheSystemZoneWhenUnsetAndKeepsTheUsersOwn) {
  SavedZone saved;
  unsetenv("TZ");
  tzset();
  const QDateTime before(QDate(2024, 7, 1), QTime(12, 0));
  PinLocalTimeZone();
  ASSERT_NE(std::getenv("TZ"), nullptr);
  EXPECT_STREQ(std::getenv("TZ"), ":/etc/localtime");
  // The same zone as before: local times keep their offset.
  EXPECT_EQ(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc(), before.offsetFromUtc());

  setenv("TZ", "Europe/Moscow", 1);
  PinLocalTimeZone();
  EXPECT_STREQ(std::getenv("TZ"), "Europe/Moscow");
}

}  // namespace
}  // namespace kelmo
